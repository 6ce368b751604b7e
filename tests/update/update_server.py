#!/usr/bin/env python3
"""A small update server for the web update tests, on the loopback address.

update_server.py ROOT PORTFILE [CERTFILE] serves GET /update/refs/NAME from ROOT/NAME and
writes its port to PORTFILE. It also serves as an HTTP proxy: a request for a
full address ("GET http://host/update/refs/def") is answered the same way.
Every request line is appended to ROOT/requests.log. ROOT/mode, read on each
request, changes how archives (any name but "def") are sent, or all requests
for "hang":
  hang        read the request and never answer
  announce    announce 70000000 bytes for an archive, send a few, then stall
  stream      send an archive of 70 MB without announcing its length
  cut         announce the archive's length, send half, close the connection
"""
import http.server
import os
import sys
import time

ROOT = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def mode(self):
        try:
            with open(os.path.join(ROOT, "mode")) as f:
                return f.read().strip()
        except OSError:
            return ""

    def do_GET(self):
        with open(os.path.join(ROOT, "requests.log"), "a") as log:
            log.write("%s %s %s\n" % (self.path, self.headers.get("Accept", ""),
                                       self.headers.get("User-Agent", "")))
        mode = self.mode()
        if mode == "hang":
            time.sleep(3600)
            return
        path = self.path
        if "://" in path:
            path = "/" + path.split("://", 1)[1].split("/", 1)[1]
        prefix = "/update/refs/"
        name = path[len(prefix):] if path.startswith(prefix) else ""
        file = os.path.join(ROOT, name)
        if not name or "/" in name or not os.path.isfile(file):
            self.send_error(404)
            return
        with open(file, "rb") as f:
            body = f.read()
        archive = name != "def"
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if archive and mode == "announce":
            self.send_header("Content-Length", "70000000")
            self.end_headers()
            self.wfile.write(b"PK" * 100)
            self.wfile.flush()
            time.sleep(30)
            return
        if archive and mode == "stream":
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"\0" * 65536
            try:
                for _ in range(70 * 16):
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
            return
        self.send_header("Content-Length", str(len(body)))
        if archive and mode == "cut":
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.close_connection = True
            return
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
# Clients that give up on purpose (time-outs, limits) are no errors here.
server.handle_error = lambda request, address: None
# A third argument names a PEM file with a certificate and its key: the
# server then speaks https.
if len(sys.argv) > 3:
    import ssl
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
