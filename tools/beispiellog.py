#!/usr/bin/env python3
"""Writes a small, realistic proxy log: one request a line, CR LF ends.

Usage: beispiellog.py ZEILEN AUSGABE [--seed N]

Mostly pages, pictures and scripts of a few kilobytes; now and then a
download of megabytes; a few lines of other shapes (a tunnel with "-" as
size, a line without quotes, an address with a query), as real logs hold.
"""
import argparse
import random

RECHNER = ["www.beispiel-verlag.de", "cdn.example.net", "downloads.example.org",
           "nachrichten.example.de", "wetter.example.com", "spiegel-server.example.edu"]
SEITEN = ["/", "/index.html", "/bilder/kopf.gif", "/stil/haupt.css", "/js/menue.js",
          "/artikel/2026/12/15/bericht.html", "/favicon.ico", "/suche"]
DOWNLOADS = ["/treiber/drucker-setup.exe", "/iso/netinst.iso", "/video/vortrag.mp4",
             "/handbuch/bedienung.pdf", "/archiv/quellen.tar.gz", "/updates/patch-3.zip"]
PROGRAMME = ['"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"',
             '"Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0"',
             '"Wget/1.21"']


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("zeilen", type=int)
    ap.add_argument("ausgabe")
    ap.add_argument("--seed", type=int, default=15)
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    zeilen = []
    for i in range(a.zeilen):
        zeit = "[15/Dec/2026:%02d:%02d:%02d +0100]" % (8 + i // 3600 % 10, i // 60 % 60, i % 60)
        rechner_ip = "192.168.%d.%d" % (rnd.randint(0, 3), rnd.randint(2, 250))
        host = rnd.choice(RECHNER)
        art = rnd.random()
        if art < 0.002:
            zeilen.append("%s - - %s Verbindung abgebrochen" % (rechner_ip, zeit))
            continue
        if art < 0.02:
            zeilen.append('%s - - %s "CONNECT %s:443 HTTP/1.0" 200 -' % (rechner_ip, zeit, host))
            continue
        if art < 0.03:
            pfad, groesse = rnd.choice(DOWNLOADS), rnd.randint(1_000_001, 750_000_000)
        else:
            pfad, groesse = rnd.choice(SEITEN), int(rnd.lognormvariate(8.5, 1.3)) % 900_000
        if pfad == "/suche" or rnd.random() < 0.05:
            pfad += "?q=%d&sprache=de" % rnd.randint(1, 9999)
        status = 304 if rnd.random() < 0.1 else 200
        if status == 304:
            groesse = 0
        zeilen.append('%s - - %s "GET http://%s%s HTTP/1.0" %d %d "-" %s' % (
            rechner_ip, zeit, host, pfad, status, groesse, rnd.choice(PROGRAMME)))
    with open(a.ausgabe, "wb") as f:
        f.write(("\r\n".join(zeilen) + "\r\n").encode("latin-1"))


if __name__ == "__main__":
    main()
