#!/usr/bin/env python3
"""Serves a built browser site (scripts/web-build.sh) over HTTP.
Usage: web-serve.py SITE [--host ADDR] [--port N]. Prints the address once it listens."""
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
    }

    def end_headers(self):
        # Always ask: a new build must reach the page (and its service worker) at once.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("CASHFALL_WEB_LOG"):
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("site")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"web-serve: {args.site} holds no built site (no index.html)")
    if not 0 <= args.port <= 65535:
        sys.exit(f"web-serve: --port {args.port}: not a port number")
    handler = functools.partial(Handler, directory=args.site)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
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
