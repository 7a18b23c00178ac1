#!/usr/bin/env bash
# The real window as a user meets it: netzkamm-auswertung started on a log on
# a virtual X display (Xvfb), timed from its start to its completion box, less
# the same on an empty log; against the console report on the same log in the
# same run. The rounds take turns (window, window on the empty log, report,
# report on the empty log), so that a busy machine weighs on all alike; best
# of each over the rounds, page cache warm.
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

export NETZKAMM_PROGRAMM=$bau/window/netzkamm-auswertung NETZKAMM_BERICHT=$bau/bericht/netzkamm-bericht \
  NETZKAMM_RUNDEN=$runden NETZKAMM_LOG=$log NETZKAMM_LEER=$leer NETZKAMM_GRENZE=$grenze
zeiten=$(xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" python3 - <<'PY'
import ctypes, ctypes.util, os, select, subprocess, sys, time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
for name, argumente in [("XSelectInput", [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]),
                        ("XConnectionNumber", [ctypes.c_void_p]), ("XPending", [ctypes.c_void_p]),
                        ("XNextEvent", [ctypes.c_void_p, ctypes.c_void_p]), ("XSync", [ctypes.c_void_p, ctypes.c_int]),
                        ("XSetErrorHandler", [ctypes.c_void_p])]:
    getattr(x11, name).argtypes = argumente
anzeige = x11.XOpenDisplay(None)
wurzel = x11.XDefaultRootWindow(anzeige)

# The box is found by the X server's events, not by asking it over and over:
# asking every few milliseconds cost the server and this script a tenth of a
# core, which the window's run paid for and the report's did not.
MapNotify, PropertyNotify = 19, 28
SubstructureNotifyMask, PropertyChangeMask = 1 << 19, 1 << 22
ereignis = (ctypes.c_ulong * 24)()  # an XEvent
# a window of an ended run may be gone by the time its events are read
fehler_uebergehen = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda a, e: 0)
x11.XSetErrorHandler(ctypes.cast(fehler_uebergehen, ctypes.c_void_p))
x11.XSelectInput(anzeige, wurzel, SubstructureNotifyMask)

def heisst(fenster, gesucht):
    name = ctypes.c_char_p()
    return bool(x11.XFetchName(anzeige, fenster, ctypes.byref(name))) and name.value == gesucht

def warten_auf(gesucht, laeuft, frist):
    while True:
        while x11.XPending(anzeige):
            x11.XNextEvent(anzeige, ereignis)
            art = ereignis[0] & 0xffffffff
            if art == MapNotify:
                fenster = ereignis[5]
                # its title may come after it is mapped
                x11.XSelectInput(anzeige, fenster, PropertyChangeMask)
                if heisst(fenster, gesucht):
                    return True
            elif art == PropertyNotify and heisst(ereignis[4], gesucht):
                return True
        if not laeuft() or time.monotonic() > frist:
            return False
        select.select([x11.XConnectionNumber(anzeige)], [], [], 0.05)

# seconds from the start to the completion box
def lauf(log):
    x11.XSync(anzeige, False)
    while x11.XPending(anzeige):  # what the runs before left
        x11.XNextEvent(anzeige, ereignis)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    beginn = time.monotonic()
    programm = subprocess.Popen([os.environ["NETZKAMM_PROGRAMM"], log], env=env, stderr=subprocess.DEVNULL)
    if not warten_auf(b"Info", lambda: programm.poll() is None, beginn + 600):
        programm.kill()
        sys.exit("keine Fertigmeldung")
    dauer = time.monotonic() - beginn
    taste = x11.XKeysymToKeycode(anzeige, 0xff0d)  # Return
    xtst.XTestFakeKeyEvent(anzeige, taste, True, 0)
    xtst.XTestFakeKeyEvent(anzeige, taste, False, 0)
    x11.XFlush(anzeige)
    time.sleep(0.2)
    programm.terminate()
    programm.wait()
    return dauer

def bericht(log):
    beginn = time.monotonic()
    subprocess.run([os.environ["NETZKAMM_BERICHT"], log, os.environ["NETZKAMM_GRENZE"]], stdout=subprocess.DEVNULL,
                   check=True)
    return time.monotonic() - beginn

zeiten = [[], [], [], []]
for _ in range(int(os.environ["NETZKAMM_RUNDEN"])):
    for liste, messen, log in zip(zeiten, (lauf, lauf, bericht, bericht),
                                  (os.environ["NETZKAMM_LOG"], os.environ["NETZKAMM_LEER"]) * 2):
        liste.append(messen(log))
print(" ".join(f"{min(liste):.3f}" for liste in zeiten))
PY
)
read -r t_voll t_leer t_bericht t_bericht_leer <<<"$zeiten"
echo "Log: $log ($(du -m "$log" | cut -f1) MB), Grenzwert $grenze, $runden Runden"
echo "Fenster bis Fertig!: $t_voll s, auf leerem Log: $t_leer s"
echo "netzkamm-bericht: $t_bericht s, auf leerem Log: $t_bericht_leer s"
awk -v f="$t_voll" -v fl="$t_leer" -v b="$t_bericht" -v bl="$t_bericht_leer" \
  'BEGIN { printf "Zeit echtes Fenster/Bericht (je weniger leeres Log): %.2f (Ziel <= 1.15)\n", (f - fl) / (b - bl) }'
