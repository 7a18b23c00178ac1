#!/usr/bin/env bash
# Starts the window under Xvfb on a log, confirms the completion box "Fertig!"
# as a user would (Return), and saves a PNG of the filled window.
#
#   tools/bildschirmfoto.sh [LOGDATEI] [BILD.png] [PROGRAMM]
#
# Without LOGDATEI a small demo log is written. Needs xvfb-run, ImageMagick's
# import and libX11/libXtst (reached from python3 through ctypes).
set -euo pipefail

wurzel=$(cd "$(dirname "$0")/.." && pwd)
log=${1:-}
bild=${2:-bildschirmfoto.png}
programm=${3:-}
if [[ -z $programm ]]; then
  for ordner in build build-fenster; do
    programm=$wurzel/$ordner/window/netzkamm-auswertung
    [[ -x $programm ]] && break
  done
fi
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT

if [[ -z $log ]]; then
  log=$arbeit/demo.log
  python3 - "$log" <<'PY'
import random, sys
r = random.Random(7)
seiten = ["/", "/index.html", "/bilder/kopf.png", "/css/stil.css", "/pub/archiv.tar.gz",
          "/iso/installation.iso", "/video/vortrag.mp4", "/handbuch.pdf"]
with open(sys.argv[1], "wb") as f:
    for i in range(25000):
        seite = r.choice(seiten)
        groesse = r.randint(200, 90000)
        if i % 700 == 3:
            groesse = r.choice([r.randint(1000001, 9999999), r.randint(10000000, 99999999), r.randint(100000, 999999)])
        f.write(f'10.0.0.{i % 250} - - [15/Dec/2026:10:{i // 600 % 60:02d}:{i % 60:02d} +0100] '
                f'"GET http://www{i % 9}.example.com{seite}?sitzung={i} HTTP/1.0" 200 {groesse} "-" "-"\r\n'.encode())
PY
fi

bild=$(realpath -m "$bild")
export NETZKAMM_PROGRAMM=$programm NETZKAMM_LOG=$log NETZKAMM_BILD=$bild
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" python3 - <<'PY'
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

programm = subprocess.Popen([os.environ["NETZKAMM_PROGRAMM"], os.environ["NETZKAMM_LOG"]])
anzeige = x11.XOpenDisplay(None)
wurzel = x11.XDefaultRootWindow(anzeige)

def fenstertitel():
    titel = []
    def durchgehen(fenster):
        a, b = ctypes.c_ulong(), ctypes.c_ulong()
        kinder, anzahl = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x11.XQueryTree(anzeige, fenster, ctypes.byref(a), ctypes.byref(b), ctypes.byref(kinder), ctypes.byref(anzahl)):
            return
        for i in range(anzahl.value):
            name = ctypes.c_char_p()
            if x11.XFetchName(anzeige, kinder[i], ctypes.byref(name)) and name.value:
                titel.append(name.value.decode("utf-8", "replace"))
            durchgehen(kinder[i])
    durchgehen(wurzel)
    return titel

def warten(bedingung, was):
    for _ in range(600):
        if programm.poll() is not None:
            sys.exit(f"Programm endete vorzeitig ({was})")
        if bedingung():
            return
        time.sleep(0.1)
    programm.kill()
    sys.exit(f"Zeitüberschreitung: {was}")

warten(lambda: "Info" in fenstertitel(), "Fertigmeldung")
time.sleep(0.5)
taste = x11.XKeysymToKeycode(anzeige, 0xff0d)  # Return
xtst.XTestFakeKeyEvent(anzeige, taste, True, 0)
xtst.XTestFakeKeyEvent(anzeige, taste, False, 0)
x11.XFlush(anzeige)
warten(lambda: "Info" not in fenstertitel(), "Fertigmeldung bestätigen")
time.sleep(0.5)
subprocess.run(["import", "-window", "root", "-crop", "673x456+259+125", "+repage",
                os.environ["NETZKAMM_BILD"]], check=True)
programm.terminate()
programm.wait()
PY
echo "$bild"
