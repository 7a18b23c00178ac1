#!/usr/bin/env python3
"""Writes a synthetic proxy access log for benchmarks and manual trials.

Usage: mklog.py LINES OUTFILE [--seed N] [--big-share F] [--line TEXT] [--query-bytes N] [--squid]
                 [--clients N]

Lines look like a proxy's combined log: client, ident, user, [time],
"METHOD address PROTOCOL", status, size, referer, agent; ended by CR LF.
Sizes follow a long-tailed distribution; about --big-share of the lines
(default 0.002) are downloads above 1000000 bytes. A few lines of other
shapes (no quotes, '-' as size, query strings) are mixed in, as real logs
have them. The same seed always gives the same file.

With --query-bytes, every address carries a signed download query of about
N bytes, as storage services hand them out.

Clients are random addresses of 10.0.0.0/8, so nearly every line has a client
of its own. With --clients, they come from N addresses only, as in an office
behind a proxy; everything else stays as without it.

With --squid, the lines are those of Squid's native log instead: time,
elapsed, client, result/status, size, method, address, user, hierarchy,
type; ended by LF.

With --line, every line is TEXT instead (written in large blocks, so a file
of gigabytes with figures known in advance takes seconds).
"""
import argparse
import random

HOSTS = ["www.example.com", "cdn.example.net", "downloads.example.org",
         "news.example.de", "static.example.com", "mirror.example.edu",
         "img.example.net", "api.example.io"]
PATHS = ["/", "/index.html", "/images/logo.gif", "/css/site.css",
         "/js/app.js", "/news/2026/12/15/artikel.html", "/favicon.ico",
         "/files/setup.exe", "/iso/debian-12.iso", "/video/clip.mp4",
         "/docs/handbuch.pdf", "/search", "/pub/archive.tar.gz"]
AGENTS = ['"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"',
          '"Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/120.0"',
          '"Wget/1.21"', '"-"']


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("lines", type=int)
    ap.add_argument("out")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--big-share", type=float, default=0.002)
    ap.add_argument("--line")
    ap.add_argument("--query-bytes", type=int, default=0,
                    help="every address carries a signed query of about this many bytes")
    ap.add_argument("--squid", action="store_true", help="lines of Squid's native log")
    ap.add_argument("--clients", type=int, default=0, help="clients from this many addresses only")
    a = ap.parse_args()
    if a.line is not None:
        write_same_line(a.out, a.line.encode("latin-1") + b"\r\n", a.lines)
        return
    rnd = random.Random(a.seed)
    ende = "\n" if a.squid else "\r\n"
    with open(a.out, "wb", buffering=1 << 20) as f:
        buf = []
        for i in range(a.lines):
            r = rnd.random()
            if r < a.big_share:
                size = rnd.randint(1_000_001, 700_000_000)
            else:
                size = int(rnd.lognormvariate(8.0, 1.6)) % 1_000_000
            host = rnd.choice(HOSTS)
            path = rnd.choice(PATHS)
            if a.query_bytes:
                path += "?X-Ablauf=1765800000&X-Signatur=" + rnd.randbytes(a.query_bytes // 2).hex()
            elif rnd.random() < 0.15:
                path += "?q=%d&lang=de" % rnd.randint(1, 99999)
            t = "[15/Dec/2026:%02d:%02d:%02d +0100]" % (
                (i // 3600) % 24, (i // 60) % 60, i % 60)
            teile = (rnd.randint(0, 255), rnd.randint(0, 255), rnd.randint(1, 254))
            if a.clients:
                n = ((teile[0] * 256 + teile[1]) * 254 + teile[2] - 1) % a.clients
                teile = (n // (254 * 254) % 256, n // 254 % 254, n % 254 + 1)
            client = "10.%d.%d.%d" % teile
            s = rnd.random()
            if a.squid:
                line = "%.3f %6d %s %s %d %s %s - HIER_DIRECT/192.0.2.%d text/html" % (
                    1765792800 + i / 50, rnd.randint(0, 5000), client,
                    rnd.choice(("TCP_MISS/200", "TCP_MISS/200", "TCP_HIT/200", "TCP_REFRESH_UNMODIFIED/304")),
                    size, "CONNECT" if s < 0.01 else "GET",
                    "%s:443" % host if s < 0.01 else "http://%s%s" % (host, path), rnd.randint(1, 254))
            elif s < 0.001:
                line = "%s - - %s kaputte Zeile ohne Anfuehrungszeichen" % (client, t)
            elif s < 0.01:
                line = '%s - - %s "CONNECT %s:443 HTTP/1.1" 200 -' % (client, t, host)
            else:
                line = '%s - - %s "GET http://%s%s HTTP/1.1" %d %d "-" %s' % (
                    client, t, host, path, rnd.choice((200, 200, 200, 304, 404)),
                    size, rnd.choice(AGENTS))
            buf.append(line)
            if len(buf) >= 10000:
                f.write((ende.join(buf) + ende).encode("latin-1"))
                buf = []
        if buf:
            f.write((ende.join(buf) + ende).encode("latin-1"))


def write_same_line(out, line, count):
    block_lines = max(1, (1 << 20) // len(line))
    block = line * block_lines
    with open(out, "wb") as f:
        for _ in range(count // block_lines):
            f.write(block)
        f.write(line * (count % block_lines))


if __name__ == "__main__":
    main()
