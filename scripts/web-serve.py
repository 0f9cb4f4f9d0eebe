#!/usr/bin/env python3
"""Serves a built browser site (scripts/web-build.sh) over HTTP.
Usage: web-serve.py SITE [--host ADDR] [--port N] [--idle-timeout SECONDS]. Prints the address
once it listens.

Only regular files whose real path lies inside SITE are served, so a link in the site never
reaches out of it. A file with a brotli (.br) or gzip (.gz) copy beside it is sent as that copy
when the request accepts its encoding. Names that carry a content hash (cashfall.1a2b3c4d5e6f.wasm)
are cached for a year; every other file is revalidated on each use, so a new build reaches the
page and its service worker at once."""
import argparse
import email.utils
import http.server
import os
import re
import socket
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
    ".woff2": "font/woff2",
    ".ttf": "font/ttf",
}
# The encodings the site may carry beside a file, in the order they are preferred.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
# A content hash in the name: a dot, 12 or more hex digits, the extension.
HASHED = re.compile(r"\.[0-9a-f]{12,}\.[A-Za-z0-9]+$")
YEAR = 365 * 24 * 3600


def accepted(header):
    """The content codings an Accept-Encoding header allows (q > 0), lower case."""
    allowed, refused, star = set(), set(), False
    for part in (header or "").split(","):
        fields = part.strip().split(";")
        name = fields[0].strip().lower()
        if not name:
            continue
        q = 1.0
        for param in fields[1:]:
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name == "*":
            star = q > 0
        elif q > 0:
            allowed.add(name)
        else:
            refused.add(name)
    if star:
        allowed |= {name for name, _ in ENCODINGS if name not in refused}
    return allowed


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "cashfall-web"
    sys_version = ""
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def resolve(self):
        """(status, real path of the file to send) for the request's path."""
        raw = urllib.parse.urlsplit(self.path).path
        if not raw.startswith("/"):
            return 400, None
        try:
            path = urllib.parse.unquote(raw, errors="strict")
        except UnicodeDecodeError:
            return 400, None
        if "\x00" in path or "\\" in path:
            return 400, None
        parts = [p for p in path.split("/") if p]
        if any(p in (".", "..") for p in parts):
            return 400, None
        if not parts or path.endswith("/"):
            parts.append("index.html")
        return self.server.locate(parts)

    def answer(self, send_body):
        status, file = self.resolve()
        if file is None:
            self.send_error(status)
            return
        name = os.path.basename(file)
        ext = os.path.splitext(name)[1].lower()
        send, encoding = file, None
        allowed = accepted(self.headers.get("Accept-Encoding"))
        compressible = False
        for coding, suffix in ENCODINGS:
            _, copy = self.server.locate_real(file + suffix)
            if copy is None:
                continue
            compressible = True
            if coding in allowed:
                send, encoding = copy, coding
                break
        try:
            f = open(send, "rb")
        except OSError:
            self.send_error(404)
            return
        with f:
            st = os.fstat(f.fileno())
            etag = '"%x-%x%s"' % (st.st_mtime_ns, st.st_size, "-" + encoding if encoding else "")
            if self.headers.get("If-None-Match") == etag:
                self.send_response(304)
                self.send_common(name, compressible, etag)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.send_header("Content-Length", str(st.st_size))
            self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
            self.send_common(name, compressible, etag)
            self.end_headers()
            if send_body:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)

    def send_common(self, name, compressible, etag):
        if HASHED.search(name):
            self.send_header("Cache-Control", f"public, max-age={YEAR}, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        if compressible:
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("ETag", etag)
        self.send_header("X-Content-Type-Options", "nosniff")

    def send_error(self, code, message=None, explain=None):
        # Short plain answers, and the connection closed: a bad request is not worth keeping.
        self.close_connection = True
        body = f"{code} {self.responses.get(code, ('',))[0]}\n".encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def log_message(self, fmt, *args):
        if os.environ.get("CASHFALL_WEB_LOG"):
            super().log_message(fmt, *args)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, site, address, idle_timeout):
        self.site = os.path.realpath(site)
        self.idle_timeout = idle_timeout
        family = socket.AF_INET6 if ":" in address[0] else socket.AF_INET
        self.address_family = family
        super().__init__(address, Handler)

    def get_request(self):
        conn, addr = super().get_request()
        # A connection that sends nothing for this long is closed, so idle or half-open
        # connections cannot hold their threads.
        conn.settimeout(self.idle_timeout)
        return conn, addr

    def locate_real(self, path):
        """(status, real path) of a regular file inside the site, or (404, None)."""
        real = os.path.realpath(path)
        if os.path.commonpath([real, self.site]) != self.site or not os.path.isfile(real):
            return 404, None
        return 200, real

    def locate(self, parts):
        try:
            return self.locate_real(os.path.join(self.site, *parts))
        except (OSError, ValueError):
            return 400, None

    def handle_error(self, request, client_address):
        # A client that went away or timed out is ordinary traffic, not a traceback.
        err = sys.exc_info()[1]
        if isinstance(err, (OSError, TimeoutError)):
            return
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("site")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--idle-timeout", type=float, default=15.0,
                        help="seconds a connection may stay silent before it is closed (default 15)")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"web-serve: {args.site} holds no built site (no index.html)")
    if not 0 <= args.port <= 65535:
        sys.exit(f"web-serve: --port {args.port}: not a port number")
    if not args.idle_timeout > 0:
        sys.exit(f"web-serve: --idle-timeout {args.idle_timeout}: must be more than 0 seconds")
    try:
        server = Server(args.site, (args.host, args.port), args.idle_timeout)
    except OSError as e:
        sys.exit(f"web-serve: cannot listen on {args.host}:{args.port}: {e.strerror}")
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"Cashfall is served at http://{shown}:{port}/ (Ctrl+C stops)", flush=True)
    if host in ("0.0.0.0", "::"):
        print(f"On a phone in the same network open http://<this machine's address>:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
