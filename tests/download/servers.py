#!/usr/bin/env python3
"""HTTP, HTTPS and FTP servers on 127.0.0.1 for the download tests.

Usage: servers.py WWW_DIR [CERT KEY]
Prints one JSON line with the ports ({"http": n, "https": n, "ftp": n}) and
serves until standard input closes. Files come from WWW_DIR; the first path
segment of an HTTP request chooses how the reply behaves:

  /sized/NAME     the file with its Content-Length
  /agent/NAME     the same, but 403 for any agent but "Quillow1.2"
  /nosize/NAME    the file without a size, ended by closing the connection
  /half/NAME      announces the whole size, sends half, waits and closes
  /stall/NAME     announces the size, sends 100 bytes and stops sending
  /slow/NAME      the file in eight pieces, 150 ms apart
  /zero/NAME      Content-Length: 0
  /large/NAME     announces 300 MiB
  /endless/NAME   zeros without a size, without end
  /redirect/NAME  302 to file:///etc/passwd
  /moved/NAME     302 to /sized/NAME
  /loop/NAME      302 to itself
  anything else   404 when the name is missing.xml, otherwise default.xml
"""
import json
import os
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

WWW = sys.argv[1]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def body(self, name):
        path = os.path.join(WWW, os.path.basename(urllib.parse.unquote(name)))
        with open(path, "rb") as f:
            return f.read()

    def head(self, length=None, code=200):
        self.send_response(code)
        self.send_header("Content-Type", "application/xml")
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.end_headers()

    def do_GET(self):
        try:
            self.route()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def route(self):
        parts = self.path.split("?")[0].lstrip("/").split("/", 1)
        mode, name = (parts[0], parts[1]) if len(parts) == 2 else ("", parts[0])
        if mode == "agent" and self.headers.get("User-Agent") != "Quillow1.2":
            self.send_error(403)
        elif mode in ("sized", "agent"):
            data = self.body(name)
            self.head(len(data))
            self.wfile.write(data)
        elif mode == "nosize":
            self.head()
            self.wfile.write(self.body(name))
        elif mode == "half":
            data = self.body(name)
            self.head(len(data))
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            time.sleep(0.5)  # the client has started the transfer by now
        elif mode == "stall":
            data = self.body(name)
            self.head(len(data))
            self.wfile.write(data[:100])
            self.wfile.flush()
            time.sleep(60)
        elif mode == "slow":
            data = self.body(name)
            self.head(len(data))
            step = max(1, len(data) // 8)
            for i in range(0, len(data), step):
                self.wfile.write(data[i:i + step])
                self.wfile.flush()
                time.sleep(0.15)
        elif mode == "zero":
            self.head(0)
        elif mode == "large":
            self.head(300 << 20)
            self.wfile.write(b"<schedule/>")
            self.wfile.flush()
            time.sleep(0.5)
        elif mode == "endless":
            self.head()
            chunk = b"\0" * (1 << 20)
            while True:
                self.wfile.write(chunk)
        elif mode == "redirect":
            self.send_response(302)
            self.send_header("Location", "file:///etc/passwd")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif mode in ("moved", "loop"):
            self.send_response(302)
            self.send_header("Location", ("/sized/" if mode == "moved" else "/loop/") + name)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif urllib.parse.unquote(name) == "missing.xml":
            self.send_error(404)
        else:
            data = self.body("default.xml")
            self.head(len(data))
            self.wfile.write(data)


def serve_http(context=None):
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if context is not None:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def serve_ftp():
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    logging.getLogger("pyftpdlib").addHandler(logging.NullHandler())
    logging.getLogger("pyftpdlib").propagate = False

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(WWW, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.address[1]


def main():
    ports = {"http": serve_http(), "ftp": serve_ftp()}
    if len(sys.argv) >= 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        ports["https"] = serve_http(context)
    print(json.dumps(ports), flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
