#!/usr/bin/env python3
"""A loopback HTTP server for the version-check check: it answers every POST with REPLY and
every other method with 405, and appends one line per request to LOG (method, path, body
length, body as Python bytes). The port it listens on is written to PORT_FILE.

    scripts/version-check-server.py PORT_FILE LOG REPLY
"""

import sys
from http.server import BaseHTTPRequestHandler, HTTPServer


class Handler(BaseHTTPRequestHandler):
    def record(self, body):
        with open(sys.argv[2], "a", encoding="utf-8") as log:
            log.write(f"{self.command} {self.path} {len(body)} {body!r}\n")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.record(body)
        reply = sys.argv[3].encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def do_GET(self):
        self.record(b"")
        self.send_error(405)

    def log_message(self, *args):
        pass


server = HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w", encoding="utf-8") as port_file:
    port_file.write(f"{server.server_address[1]}\n")
server.serve_forever()
