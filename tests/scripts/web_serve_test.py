#!/usr/bin/env python3
"""scripts/web-serve.py run as the page meets it: a small site in a temporary folder, the real
server on a free port of 127.0.0.1, and requests as a browser (or a prober) sends them."""
import gzip
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "web-serve.py")
WASM = b"\0asm\1\0\0\0" + bytes(range(256)) * 40
HASHED_WASM = "cashfall.0123456789ab.wasm"


class WebServe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        root = cls.tmp.name
        site = os.path.join(root, "site")
        os.mkdir(site)
        outside = os.path.join(root, "secret.txt")
        with open(outside, "w") as f:
            f.write("not for the web\n")
        cls.index = b"<!doctype html><title>game</title>" + b" " * 2000
        files = {
            "index.html": cls.index,
            "index.html.gz": gzip.compress(cls.index),
            "index.html.br": b"pretend-brotli",
            HASHED_WASM: WASM,
            HASHED_WASM + ".br": b"wasm-brotli",
            "sw.js": b"self.x = 1;",
            "plain.png": b"\x89PNG....",
        }
        for name, data in files.items():
            with open(os.path.join(site, name), "wb") as f:
                f.write(data)
        os.symlink(outside, os.path.join(site, "escape.txt"))
        os.symlink(os.path.join(site, "sw.js"), os.path.join(site, "inside.js"))
        # A compressed copy that leads out of the site is never sent in the file's place.
        os.symlink(outside, os.path.join(site, "sw.js.gz"))
        os.symlink(root, os.path.join(site, "up"))
        cls.proc = subprocess.Popen([sys.executable, SERVER, site, "--port", "0", "--idle-timeout", "0.5"],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = cls.proc.stdout.readline()
        cls.port = int(line.split("http://127.0.0.1:")[1].split("/")[0])

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        _, err = cls.proc.communicate(timeout=10)
        cls.tmp.cleanup()
        # No request of the suite, however bad, may print a traceback.
        assert "Traceback" not in err, err

    def get(self, path, method="GET", headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        # skip_host and the raw path: the request goes out exactly as written.
        conn.putrequest(method, path, skip_accept_encoding=True)
        for k, v in (headers or {}).items():
            conn.putheader(k, v)
        conn.endheaders()
        r = conn.getresponse()
        body = r.read()
        conn.close()
        return r.status, {k.lower(): v for k, v in r.getheaders()}, body

    def test_encoding_follows_accept_encoding(self):
        cases = [
            # Accept-Encoding, encoding sent, body
            (None, None, self.index),
            ("gzip, deflate", "gzip", gzip.compress(self.index)),
            ("gzip, deflate, br", "br", b"pretend-brotli"),
            ("br;q=0, gzip", "gzip", gzip.compress(self.index)),
            ("br;q=0, gzip;q=0", None, self.index),
            ("*", "br", b"pretend-brotli"),
            ("*, br;q=0", "gzip", gzip.compress(self.index)),
            ("identity", None, self.index),
        ]
        for accept, encoding, body in cases:
            with self.subTest(accept=accept):
                status, headers, got = self.get("/", headers={"Accept-Encoding": accept} if accept else None)
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("content-encoding"), encoding)
                self.assertEqual(headers["content-type"], "text/html; charset=utf-8")
                self.assertEqual(headers["vary"], "Accept-Encoding")
                self.assertEqual(int(headers["content-length"]), len(got))
                if encoding == "gzip":
                    self.assertEqual(gzip.decompress(got), self.index)
                else:
                    self.assertEqual(got, body)

    def test_types_and_caching(self):
        cases = [
            # path, Accept-Encoding, status, type, cache, encoding
            ("/" + HASHED_WASM, "br", 200, "application/wasm", "public, max-age=31536000, immutable", "br"),
            ("/" + HASHED_WASM, None, 200, "application/wasm", "public, max-age=31536000, immutable", None),
            ("/index.html", "br", 200, "text/html; charset=utf-8", "no-cache", "br"),
            ("/sw.js", "gzip", 200, "text/javascript; charset=utf-8", "no-cache", None),
            ("/plain.png", "br, gzip", 200, "image/png", "no-cache", None),
            ("/inside.js", None, 200, "text/javascript; charset=utf-8", "no-cache", None),
        ]
        for path, accept, status, ctype, cache, encoding in cases:
            with self.subTest(path=path, accept=accept):
                code, headers, body = self.get(path, headers={"Accept-Encoding": accept} if accept else None)
                self.assertEqual(code, status)
                self.assertEqual(headers["content-type"], ctype)
                self.assertEqual(headers["cache-control"], cache)
                self.assertEqual(headers.get("content-encoding"), encoding)
        _, headers, body = self.get("/" + HASHED_WASM)
        self.assertEqual(body, WASM)
        # A revalidation of an unchanged file is answered without its body.
        _, headers, _ = self.get("/index.html")
        code, _, body = self.get("/index.html", headers={"If-None-Match": headers["etag"]})
        self.assertEqual((code, body), (304, b""))
        code, headers, body = self.get("/index.html", method="HEAD")
        self.assertEqual((code, body, int(headers["content-length"])), (200, b"", len(self.index)))

    def test_only_files_inside_the_site_are_served(self):
        cases = [
            ("/escape.txt", 404),        # a link out of the site
            ("/up/secret.txt", 404),     # a linked folder out of the site
            ("/up/site/index.html", 200),  # ... whose way back in lands inside again
            ("/../secret.txt", 400),
            ("/%2e%2e/secret.txt", 400),
            ("/a/%2E%2E/%2E%2E/secret.txt", 400),
            ("/%00/index.html", 400),
            ("/index.html%00", 400),
            ("/%ff%fe", 400),
            ("/..%5csecret.txt", 400),
            ("relative", 400),
            ("/missing.js", 404),
            ("/up", 404),                # a folder is no file
            ("/" + "a" * 5000, 404),
        ]
        for path, status in cases:
            with self.subTest(path=path):
                code, _, body = self.get(path)
                self.assertEqual(code, status)
                self.assertNotIn(b"not for the web", body)
        # The compressed copy that leads out of the site is ignored; the file itself is sent.
        code, headers, body = self.get("/sw.js", headers={"Accept-Encoding": "gzip"})
        self.assertEqual((code, headers.get("content-encoding"), body), (200, None, b"self.x = 1;"))

    def test_idle_connections_are_closed(self):
        conns = []
        for partial in (b"", b"GET / HTTP/1.1\r\nHost: x\r\n"):
            s = socket.create_connection(("127.0.0.1", self.port), timeout=10)
            s.sendall(partial)
            conns.append(s)
        start = time.monotonic()
        for s in conns:
            # The server closes the silent connection: the read ends instead of waiting on.
            self.assertEqual(s.recv(4096), b"")
            s.close()
        self.assertLess(time.monotonic() - start, 8)
        # And it still serves.
        self.assertEqual(self.get("/")[0], 200)


if __name__ == "__main__":
    unittest.main()
