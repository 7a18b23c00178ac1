#!/usr/bin/env bash
# The real window as a user meets it: netzkamm-auswertung started on a log on
# a virtual X display (Xvfb), timed from its start to its completion box, less
# the same on an empty log; against the console report on the same log in the
# same run. Best of a few rounds, page cache warm.
#   bash bench/fenster_echt.sh [RUNDEN] [ZEILEN]   (defaults 3 and 5000000; the window's limit 1000000)
# NETZKAMM_BAU names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/hilfen.sh
runden=${1:-3}
zeilen=${2:-5000000}
grenze=1000000
bau=${NETZKAMM_BAU:-build}

bash tools/abhaengigkeiten.sh --bench
[ -f "$bau/CMakeCache.txt" ] || cmake -S . -B "$bau" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$bau" -j2 --target netzkamm-bericht netzkamm-auswertung >/dev/null
log=$(generierter_log "$zeilen")
leer=$logs/leer.log
: > "$leer"
cat "$log" >/dev/null

export NETZKAMM_PROGRAMM=$bau/window/netzkamm-auswertung NETZKAMM_RUNDEN=$runden NETZKAMM_LOG=$log \
  NETZKAMM_LEER=$leer
fenster=$(xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" python3 - <<'PY'
import ctypes, ctypes.util, os, subprocess, sys, time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
anzeige = x11.XOpenDisplay(None)
wurzel = x11.XDefaultRootWindow(anzeige)

def titel_da(gesucht):
    def durchgehen(fenster):
        a, b = ctypes.c_ulong(), ctypes.c_ulong()
        kinder, anzahl = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x11.XQueryTree(anzeige, fenster, ctypes.byref(a), ctypes.byref(b), ctypes.byref(kinder), ctypes.byref(anzahl)):
            return False
        for i in range(anzahl.value):
            name = ctypes.c_char_p()
            if x11.XFetchName(anzeige, kinder[i], ctypes.byref(name)) and name.value == gesucht:
                return True
            if durchgehen(kinder[i]):
                return True
        return False
    return durchgehen(wurzel)

# seconds from the start to the completion box
def lauf(log):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    beginn = time.monotonic()
    programm = subprocess.Popen([os.environ["NETZKAMM_PROGRAMM"], log], env=env, stderr=subprocess.DEVNULL)
    while not titel_da(b"Info"):
        if programm.poll() is not None or time.monotonic() - beginn > 600:
            programm.kill()
            sys.exit("keine Fertigmeldung")
        time.sleep(0.002)
    dauer = time.monotonic() - beginn
    taste = x11.XKeysymToKeycode(anzeige, 0xff0d)  # Return
    xtst.XTestFakeKeyEvent(anzeige, taste, True, 0)
    xtst.XTestFakeKeyEvent(anzeige, taste, False, 0)
    x11.XFlush(anzeige)
    time.sleep(0.2)
    programm.terminate()
    programm.wait()
    return dauer

runden = int(os.environ["NETZKAMM_RUNDEN"])
voll = min(lauf(os.environ["NETZKAMM_LOG"]) for _ in range(runden))
leer = min(lauf(os.environ["NETZKAMM_LEER"]) for _ in range(runden))
print(f"{voll:.3f} {leer:.3f}")
PY
)
read -r t_voll t_leer <<<"$fenster"
t_bericht=$(bestzeit "$bau/bericht/netzkamm-bericht" "$log" "$grenze")
t_bericht_leer=$(bestzeit "$bau/bericht/netzkamm-bericht" "$leer" "$grenze")
echo "Log: $log ($(du -m "$log" | cut -f1) MB), Grenzwert $grenze, $runden Runden"
echo "Fenster bis Fertig!: $t_voll s, auf leerem Log: $t_leer s"
echo "netzkamm-bericht: $t_bericht s, auf leerem Log: $t_bericht_leer s"
awk -v f="$t_voll" -v fl="$t_leer" -v b="$t_bericht" -v bl="$t_bericht_leer" \
  'BEGIN { printf "Zeit echtes Fenster/Bericht (je weniger leeres Log): %.2f (Ziel <= 1.3)\n", (f - fl) / (b - bl) }'
