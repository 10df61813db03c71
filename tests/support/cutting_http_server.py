#!/usr/bin/env python3
"""A static HTTP/1.1 server on a free loopback port that breaks transfers off midway, as a mirror
behind a flaky link does: each response sends at most --cut-after bytes of its body and closes the
connection; with --once only the first response of each file is cut. Range requests ("bytes=N-")
are answered with 206. Prints "PORT <n>" when ready; every request goes to standard error as
"GET <path> range=<Range header or ->"; ends when standard input closes."""
import argparse
import http.server
import os
import sys
import threading


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--cut-after", type=int, required=True)
    parser.add_argument("--once", action="store_true")
    args = parser.parse_args()
    cut_already = set()
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def do_GET(self):
            rng = self.headers.get("Range")
            sys.stderr.write("GET %s range=%s\n" % (self.path, rng or "-"))
            sys.stderr.flush()
            path = os.path.realpath(os.path.join(args.root, self.path.lstrip("/")))
            if not path.startswith(os.path.realpath(args.root) + os.sep) or not os.path.isfile(path):
                self.send_error(404)
                return
            with open(path, "rb") as f:
                data = f.read()
            start = 0
            if rng and rng.startswith("bytes=") and rng.endswith("-"):
                start = int(rng[len("bytes="):-1])
                self.send_response(206)
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
            else:
                self.send_response(200)
            body = data[start:]
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            with lock:
                cut = not (args.once and self.path in cut_already)
                cut_already.add(self.path)
            if cut and len(body) > args.cut_after:
                self.wfile.write(body[: args.cut_after])
                self.wfile.flush()
                self.close_connection = True
                return
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
