"""The real window against the report, on the X display of $DISPLAY.

Each round runs, in turn: the window on the log, the window on the empty log,
the report on the log, the report on the empty log; the window is timed from
its start to its completion box ("Info"), the report from its start to its
exit. Prints the best of each over the rounds, in seconds, on one line, and
the median of the rounds' own ratios (window less the empty log over report
less the empty log), which a busy machine shifts less.

  NETZKAMM_PROGRAMM, NETZKAMM_BERICHT   the commands (split as a shell would)
  NETZKAMM_RUNDEN, NETZKAMM_LOG, NETZKAMM_LEER, NETZKAMM_GRENZE
  NETZKAMM_KERNE                        optional: both run on these cores only
                                        (taskset -c, e.g. "4,5")
"""
import ctypes, ctypes.util, os, select, shlex, statistics, subprocess, sys, time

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
if not anzeige:
    sys.exit("keine X-Anzeige")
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


kerne = ["taskset", "-c", os.environ["NETZKAMM_KERNE"]] if os.environ.get("NETZKAMM_KERNE") else []
programm = kerne + shlex.split(os.environ["NETZKAMM_PROGRAMM"])
bericht_befehl = kerne + shlex.split(os.environ["NETZKAMM_BERICHT"])
umgebung = dict(os.environ, QT_QPA_PLATFORM="xcb")


# seconds from the start to the completion box
def lauf(log):
    x11.XSync(anzeige, False)
    while x11.XPending(anzeige):  # what the runs before left
        x11.XNextEvent(anzeige, ereignis)
    beginn = time.monotonic()
    prozess = subprocess.Popen(programm + [log], env=umgebung, stderr=subprocess.DEVNULL)
    if not warten_auf(b"Info", lambda: prozess.poll() is None, beginn + 600):
        prozess.kill()
        sys.exit("keine Fertigmeldung")
    dauer = time.monotonic() - beginn
    taste = x11.XKeysymToKeycode(anzeige, 0xff0d)  # Return
    xtst.XTestFakeKeyEvent(anzeige, taste, True, 0)
    xtst.XTestFakeKeyEvent(anzeige, taste, False, 0)
    x11.XFlush(anzeige)
    time.sleep(0.2)
    prozess.terminate()
    prozess.wait()
    return dauer


def bericht(log):
    beginn = time.monotonic()
    subprocess.run(bericht_befehl + [log, os.environ["NETZKAMM_GRENZE"]], stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - beginn


leer = os.environ["NETZKAMM_LEER"]
# once each untimed, so that the first round pays no first start
lauf(leer)
bericht(leer)
zeiten = [[], [], [], []]
for _ in range(int(os.environ["NETZKAMM_RUNDEN"])):
    for liste, messen, log in zip(zeiten, (lauf, lauf, bericht, bericht), (os.environ["NETZKAMM_LOG"], leer) * 2):
        liste.append(messen(log))
verhaeltnisse = [(f - fl) / (b - bl) for f, fl, b, bl in zip(*zeiten)]
print(" ".join(f"{min(liste):.3f}" for liste in zeiten), f"{statistics.median(verhaeltnisse):.2f}")
