#!/usr/bin/env python3
"""An HTTP server on the loopback address that answers the way a broken or
hostile one does, for the tests of the HTTP clients.

hostile_server.py PORTFILE writes its port to PORTFILE and answers every GET
by the first component of its path ("/short/update/refs/def" is "short"):
  whole         200 with Content-Length 1000 and 1000 bytes
  chunked       200 chunked, 1000 bytes in three chunks and the last chunk
  short         Content-Length 1000, 500 bytes, then the connection closes
  chunked-cut   two chunks, then the connection closes without the last one
  drip          Content-Length 400, four bytes a second
  drip-headers  the status line and headers at four bytes a second
  redirect      302 to /whole
  huge-headers  200 after 8 MiB of header lines
  long-header   200 after one header line of 8 MiB
Every answer ends after two minutes at most, and the server stops by itself
after ten minutes.
"""
import os
import socket
import socketserver
import sys
import threading
import time

BODY = bytes((i * 7) % 251 for i in range(1000))


def drip(sock, data, deadline):
    for at in range(0, len(data), 4):
        if time.monotonic() > deadline:
            return
        sock.sendall(data[at:at + 4])
        time.sleep(1)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        sock.settimeout(30)
        request = b""
        while b"\r\n\r\n" not in request and len(request) < 65536:
            piece = sock.recv(4096)
            if not piece:
                return
            request += piece
        parts = request.split(b" ")
        path = parts[1].decode("latin-1") if len(parts) > 1 else "/"
        if "://" in path:
            path = "/" + path.split("://", 1)[1].partition("/")[2]
        case = path.lstrip("/").split("/")[0]
        deadline = time.monotonic() + 120
        ok = b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        try:
            if case == "whole":
                sock.sendall(ok + b"Content-Length: 1000\r\n\r\n" + BODY)
            elif case in ("chunked", "chunked-cut"):
                out = ok + b"Transfer-Encoding: chunked\r\n\r\n"
                for piece in (BODY[:300], BODY[300:700]):
                    out += b"%x\r\n%s\r\n" % (len(piece), piece)
                if case == "chunked":
                    out += b"%x\r\n%s\r\n0\r\n\r\n" % (300, BODY[700:])
                sock.sendall(out)
            elif case == "short":
                sock.sendall(ok + b"Content-Length: 1000\r\nConnection: close\r\n\r\n" + BODY[:500])
            elif case == "drip":
                sock.sendall(ok + b"Content-Length: 400\r\n\r\n")
                drip(sock, BODY[:400], deadline)
            elif case == "drip-headers":
                drip(sock, ok + b"X-Slow: " + b"s" * 400 + b"\r\nContent-Length: 4\r\n\r\nbody", deadline)
            elif case == "redirect":
                sock.sendall(b"HTTP/1.1 302 Found\r\nLocation: /whole\r\nContent-Length: 0\r\n\r\n")
            elif case == "huge-headers":
                sock.sendall(ok)
                line = b"X-Filler: " + b"f" * 1000 + b"\r\n"
                for _ in range(8 * 1024):
                    sock.sendall(line * 1)
                sock.sendall(b"Content-Length: 1000\r\n\r\n" + BODY)
            elif case == "long-header":
                sock.sendall(ok + b"X-Long: ")
                for _ in range(8 * 1024):
                    sock.sendall(b"l" * 1024)
                sock.sendall(b"\r\nContent-Length: 1000\r\n\r\n" + BODY)
            else:
                sock.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
        except OSError:
            pass  # the client gave up, as it should
        try:
            sock.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, address):
        pass


server = Server(("127.0.0.1", 0), Handler)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
threading.Timer(600, server.shutdown).start()
server.serve_forever()
