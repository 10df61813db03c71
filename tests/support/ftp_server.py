"""A real FTP server for the integration tests, with switches for the faults
the client has to survive.

Serves ROOT to one user on 127.0.0.1 at an ephemeral port (or --port), prints
"PORT <n>" once listening and exits when its standard input closes, so a
test process that dies never leaves a server behind. Every command and
reply is logged to standard error, where tests can check what was sent.
"""

import argparse
import logging
import os
import signal
import sys
import tempfile
import threading

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("root")
    p.add_argument("--port", type=int, default=0,
                   help="listen on this port (default: an ephemeral one)")
    p.add_argument("--user", default="varnok")
    p.add_argument("--password", default="secret")
    p.add_argument("--refuse-login", action="store_true",
                   help="reject every login")
    p.add_argument("--cut-after", type=int, default=-1, metavar="BYTES",
                   help="close the data connection of a download after BYTES")
    p.add_argument("--cut-upload-after", type=int, default=-1,
                   metavar="BYTES",
                   help="close the data connection of an upload after BYTES, "
                        "keeping what arrived, and answer 426")
    p.add_argument("--no-rename-over", action="store_true",
                   help="refuse RNTO onto an existing file, like servers on "
                        "Windows")
    p.add_argument("--no-rename", action="store_true",
                   help="answer 500 to RNFR/RNTO")
    p.add_argument("--no-mkd", action="store_true",
                   help="refuse MKD, like an account without the right to "
                        "make folders")
    p.add_argument("--no-mlsd", action="store_true",
                   help="answer 500 to MLSD/MLST, like older servers")
    p.add_argument("--no-epsv", action="store_true",
                   help="answer 500 to EPSV, so clients fall back to PASV")
    p.add_argument("--delay", type=int, default=0, metavar="MS",
                   help="hold every command this long before handling it")
    p.add_argument("--tls", metavar="CERT_OUT",
                   help="explicit FTPS, required on control and data, with a "
                        "self-signed certificate made now and written to "
                        "CERT_OUT for the client to trust")
    p.add_argument("--max-cons-per-ip", type=int, default=0, metavar="N")
    p.add_argument("--drop-on", default="", metavar="NAME",
                   help="close the control connection, without a reply, on "
                        "any command whose argument names the file NAME")
    p.add_argument("--lose-upload-tail", type=int, default=0, metavar="BYTES",
                   help="the first upload is confirmed but stored without its "
                        "last BYTES, as servers losing a reset TLS stream do")
    p.add_argument("--short-file", action="append", default=[],
                   metavar="NAME=BYTES",
                   help="send only the first BYTES of every file named NAME "
                        "and answer 226 as if it were whole")
    p.add_argument("--long-file", action="append", default=[],
                   metavar="NAME=BYTES",
                   help="send BYTES of filler after every file named NAME, "
                        "more than SIZE and listings say, and answer 226")
    p.add_argument("--pad-listing", type=int, default=0, metavar="N",
                   help="add N generated file entries to every listing")
    return p.parse_args()


def name_sizes(pairs):
    result = {}
    for pair in pairs:
        name, _, size = pair.rpartition("=")
        result[name] = int(size)
    return result


FILLER = b"x" * 65536


class ShapedFile:
    """A served file cut short or followed by filler, as a faulty or hostile
    server sends it."""

    def __init__(self, real, limit=None, extra=0):
        self._real = real
        self._left = limit
        self._extra = extra
        self.name = real.name
        self.closed = False

    def read(self, n=-1):
        if n < 0:
            n = 1 << 30
        if self._left is not None:
            n = min(n, self._left)
        data = self._real.read(n) if n else b""
        if self._left is not None:
            self._left -= len(data)
        if not data and self._extra > 0:
            data = FILLER[:min(len(FILLER), self._extra)]
            self._extra -= len(data)
        return data

    def close(self):
        self.closed = True
        self._real.close()


def make_filesystem(args):
    short = name_sizes(args.short_file)
    long_ = name_sizes(args.long_file)
    pad = args.pad_listing

    class FaultyFS(AbstractedFS):
        def open(self, filename, mode):
            real = super().open(filename, mode)
            name = os.path.basename(filename)
            if "r" in mode and name in short:
                return ShapedFile(real, limit=short[name])
            if "r" in mode and name in long_:
                return ShapedFile(real, extra=long_[name])
            return real

        def format_list(self, basedir, listing, ignore_err=True):
            yield from super().format_list(basedir, listing, ignore_err)
            for i in range(pad):
                yield ("-rw-r--r--   1 owner group        1 Jan 01  2020 "
                       "pad%09d.bin\r\n" % i).encode()

        def format_mlsx(self, basedir, listing, perms, facts,
                        ignore_err=True):
            yield from super().format_mlsx(basedir, listing, perms, facts,
                                           ignore_err)
            for i in range(pad):
                yield ("type=file;size=1;modify=20200101000000; "
                       "pad%09d.bin\r\n" % i).encode()

    return FaultyFS


class RefusingAuthorizer(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        raise AuthenticationFailed("Authentication failed.")


def make_certificate(folder, cert_out):
    """A self-signed certificate for 127.0.0.1 made now, so none is kept in
    the tree."""
    from OpenSSL import crypto

    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_issuer(cert.get_subject())
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(0)
    cert.gmtime_adj_notAfter(2 * 24 * 3600)
    cert.add_extensions([crypto.X509Extension(
        b"subjectAltName", False, b"IP:127.0.0.1")])
    cert.set_pubkey(key)
    cert.sign(key, "sha256")
    pem = os.path.join(folder, "server.pem")
    with open(pem, "wb") as out:
        out.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
        out.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    with open(cert_out, "wb") as out:
        out.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    return pem


def make_handler(args, cert_folder):
    base_handler = FTPHandler
    base_dtp = DTPHandler
    if args.tls:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class FixedTlsDtp(TLS_DTPHandler):
            # pyftpdlib 1.5.7 stops polling the data socket for reads while
            # its TLS handshake still needs them, and curl's handshake stalls.
            def readable(self):
                return self._ssl_accepting or super().readable()

        base_handler = TLS_FTPHandler
        base_dtp = FixedTlsDtp

    dtp = base_dtp
    if args.cut_after >= 0:
        limit = args.cut_after

        class CuttingDtp(base_dtp):
            def send(self, data):
                if self.file_obj is None:  # listings are never cut
                    return super().send(data)
                room = limit - self.tot_bytes_sent
                if room <= 0:
                    self._resp = ("426 Connection closed; transfer aborted.",
                                  logging.info)
                    self.close()
                    return 0
                return super().send(data[:room])

        dtp = CuttingDtp

    if args.cut_upload_after >= 0:
        upload_limit = args.cut_upload_after

        class CuttingUploadDtp(dtp):
            def handle_read(self):
                if not self.receive or self.file_obj is None:
                    return super().handle_read()
                try:
                    chunk = self.recv(self.ac_in_buffer_size)
                except Exception:
                    return super().handle_error()
                room = upload_limit - self.tot_bytes_received
                self.tot_bytes_received += min(len(chunk), max(room, 0))
                if not chunk:
                    self.transfer_finished = True
                    return
                if room > 0:
                    self.file_obj.write(chunk[:room])
                if room < len(chunk):
                    self._resp = ("426 Connection closed; transfer aborted.",
                                  logging.info)
                    self.close()

            handle_read_event = handle_read

        dtp = CuttingUploadDtp

    if args.lose_upload_tail > 0:
        lose = args.lose_upload_tail
        uploads_left_to_cut = [1]

        class TailLosingDtp(dtp):
            def close(self):
                stored = self.file_obj
                if not self._closed and self.receive and \
                        self.transfer_finished and stored is not None and \
                        not stored.closed and uploads_left_to_cut[0] > 0:
                    uploads_left_to_cut[0] -= 1
                    stored.flush()
                    stored.truncate(max(0, stored.tell() - lose))
                super().close()

        dtp = TailLosingDtp

    commands = base_handler.proto_cmds.copy()
    if args.no_mlsd:
        del commands["MLSD"], commands["MLST"]
    if args.no_epsv:
        del commands["EPSV"]
    if args.no_rename:
        del commands["RNFR"], commands["RNTO"]

    class Handler(base_handler):
        dtp_handler = dtp
        proto_cmds = commands
        auth_failed_timeout = 0.1
        abstracted_fs = make_filesystem(args)
        # sendfile() would bypass send() and so the cut, and cannot send a
        # shaped file
        use_sendfile = base_handler.use_sendfile and args.cut_after < 0 \
            and not args.short_file and not args.long_file

        def ftp_RNTO(self, path):
            if args.no_rename_over and self._rnfr and \
                    self.fs.lexists(path):
                self._rnfr = None
                self.respond("550 File exists.")
                return
            return super().ftp_RNTO(path)

        def pre_process_command(self, line, cmd, arg):
            if args.drop_on and arg and \
                    os.path.basename(arg.rstrip("/")) == args.drop_on:
                self.log("dropping the control connection on " + cmd)
                self.close()
            elif args.delay:
                # call_later keeps the server serving other connections
                # and transfers while this reply is held back.
                self.call_later(args.delay / 1000.0,
                                super().pre_process_command, line, cmd, arg)
            else:
                super().pre_process_command(line, cmd, arg)

    if args.tls:
        Handler.certfile = make_certificate(cert_folder, args.tls)
        Handler.tls_control_required = True
        Handler.tls_data_required = True

    authorizer = RefusingAuthorizer() if args.refuse_login else DummyAuthorizer()
    perm = "elradfwMT" if args.no_mkd else "elradfmwMT"
    authorizer.add_user(args.user, args.password, args.root, perm=perm)
    Handler.authorizer = authorizer
    return Handler


def wake_for_held_commands(ioloop):
    """epoll turns a wait below one millisecond into 0, and pyftpdlib turns
    0 into "wait forever": a held command falling due then waits for the
    next network event. Waiting at least a millisecond avoids that."""
    poll = ioloop.poll

    def poll_at_least_1ms(timeout):
        poll(None if timeout is None else max(timeout, 0.001))

    ioloop.poll = poll_at_least_1ms


def stop_when_stdin_closes():
    while sys.stdin.buffer.read(4096):
        pass
    os.kill(os.getpid(), signal.SIGTERM)


def main():
    args = parse_args()
    logging.basicConfig(level=logging.DEBUG, stream=sys.stderr,
                        format="%(message)s")
    with tempfile.TemporaryDirectory() as cert_folder:
        server = FTPServer(("127.0.0.1", args.port), make_handler(args, cert_folder))
        if args.max_cons_per_ip:
            server.max_cons_per_ip = args.max_cons_per_ip
        if args.delay:
            wake_for_held_commands(server.ioloop)
        # serve_forever() ends cleanly on SystemExit, so the certificate
        # folder goes too.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
        print("PORT %d" % server.address[1], flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
