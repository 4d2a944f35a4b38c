# A loopback HTTP server for the web tests: serves FOLDER on a free port of 127.0.0.1 and says
# "port N" on its first line, then one line "GET /path" for each request. MODE "notime" sends
# no Last-Modified and answers every request whole (no 304), as a server that gives no time.
# Paths beginning "/slow/" are answered with a body that never ends, a byte every 20 ms; those
# beginning "/endless/" with one that never ends at full speed; those beginning "/silent/" with
# nothing at all, the connection held open; those beginning "/picture/" with the bytes "a
# picture", whatever name follows; those beginning "/inflating/" with a gzip body told at 250 kB
# (below the tests' limit, so that a stop past it always shows the body unpacked to more) that
# unpacks 1000 times over, a MB of zeros every 20 ms; those beginning "/bigheader/" with a
# header of 1 MB; those beginning "/headless/" with header lines that never end; those beginning
# "/cut/" with 50,000 of the 100,000 bytes their length tells, the connection then closed; those
# beginning "/bomb/" with a whole gzip body of 2 MB, its length told, that unpacks to 2,000 MiB of
# zeros. Each of the first ones says "gone /path" once its client has gone. Paths beginning
# "/chunked/" are answered with "hello world" in chunks; "/chunked-bad/" with a chunk whose size
# is no number, "/chunked-cut/" with one cut off by the end of the connection.
import functools
import struct
import http.server
import sys
import threading
import time
import zlib


_said = threading.Lock()


def say(line):
    # One write a line, under a lock: print's text and its line end are two writes, and the
    # threads' lines ran into each other ("GET /aGET /b" then two line ends).
    with _said:
        sys.stdout.write(line + '\n')
        sys.stdout.flush()


class Handler(http.server.SimpleHTTPRequestHandler):
    mode = ''

    def log_message(self, format, *args):
        pass

    def send_header(self, keyword, value):
        if self.mode == 'notime' and keyword == 'Last-Modified':
            return
        super().send_header(keyword, value)

    def endless(self, chunk, pause):
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.end_headers()
        try:
            while True:
                self.wfile.write(chunk)
                self.wfile.flush()
                if pause:
                    time.sleep(pause)
        except OSError:
            say('gone ' + self.path)

    def inflating(self):
        self.send_response(200)
        self.send_header('Content-Type', 'text/html')
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(250 * 1000))
        self.end_headers()
        packer = zlib.compressobj(9, zlib.DEFLATED, 31)
        megabyte = bytes(1 << 20)
        try:
            while True:
                self.wfile.write(packer.compress(megabyte) + packer.flush(zlib.Z_SYNC_FLUSH))
                self.wfile.flush()
                time.sleep(0.02)
        except OSError:
            say('gone ' + self.path)

    bomb_body = None

    def bomb(self):
        if Handler.bomb_body is None:
            # A full flush starts each megabyte afresh, so every one after the first packs to the
            # same bytes: the body is made in a moment, where packing 2,000 MiB took seconds.
            packer = zlib.compressobj(6, zlib.DEFLATED, 31)
            megabyte = bytes(1 << 20)
            first = packer.compress(megabyte) + packer.flush(zlib.Z_FULL_FLUSH)
            each = packer.compress(megabyte) + packer.flush(zlib.Z_FULL_FLUSH)
            crc = 0
            for _ in range(2000):
                crc = zlib.crc32(megabyte, crc)
            # An empty last block, then the gzip trailer: the CRC and the size modulo 2^32.
            Handler.bomb_body = (first + each * 1999 + b'\x03\x00' +
                                 struct.pack('<II', crc, (2000 << 20) & 0xffffffff))
        body = Handler.bomb_body
        self.send_response(200)
        self.send_header('Content-Type', 'text/html')
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
            self.wfile.flush()
        except OSError:
            say('gone ' + self.path)

    def big_header(self):
        self.send_response(200)
        self.send_header('Content-Type', 'text/plain')
        self.send_header('X-Padding', 'x' * (1 << 20))
        self.send_header('Content-Length', '2')
        self.end_headers()
        self.wfile.write(b'ok')

    def headless(self):
        self.send_response(200)
        try:
            for i in range(10 ** 9):
                self.wfile.write(b'X-Line-%d: more\r\n' % i)
                self.wfile.flush()
        except OSError:
            say('gone ' + self.path)

    def cut(self):
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Content-Length', '100000')
        self.end_headers()
        self.wfile.write(b'x' * 50000)
        self.wfile.flush()
        self.close_connection = True

    def silent(self):
        # Waits for the client to go: a read that ends is its end.
        try:
            while self.rfile.read(1):
                pass
        except OSError:
            pass
        say('gone ' + self.path)

    def chunked(self, body):
        self.send_response(200)
        self.send_header('Content-Type', 'text/plain')
        self.send_header('Transfer-Encoding', 'chunked')
        self.send_header('Connection', 'close')
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        self.close_connection = True

    def do_GET(self):
        say('GET ' + self.path)
        if self.path.startswith('/chunked/'):
            return self.chunked(b'6\r\nhello \r\n5\r\nworld\r\n0\r\n\r\n')
        if self.path.startswith('/chunked-bad/'):
            return self.chunked(b'6\r\nhello \r\nzz\r\nworld\r\n0\r\n\r\n')
        if self.path.startswith('/chunked-cut/'):
            return self.chunked(b'6\r\nhello \r\n10\r\nworld')
        if self.path.startswith('/slow/'):
            return self.endless(b'x', 0.02)
        if self.path.startswith('/endless/'):
            return self.endless(b'x' * 65536, 0)
        if self.path.startswith('/inflating/'):
            return self.inflating()
        if self.path.startswith('/silent/'):
            return self.silent()
        if self.path.startswith('/bomb/'):
            return self.bomb()
        if self.path.startswith('/bigheader/'):
            return self.big_header()
        if self.path.startswith('/headless/'):
            return self.headless()
        if self.path.startswith('/cut/'):
            return self.cut()
        if self.path.startswith('/picture/'):
            self.send_response(200)
            self.send_header('Content-Type', 'image/jpeg')
            self.send_header('Content-Length', '9')
            self.end_headers()
            self.wfile.write(b'a picture')
            return
        if self.mode == 'notime':
            del self.headers['If-Modified-Since']
        super().do_GET()


def main():
    folder, mode = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else '')
    Handler.mode = mode
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=folder))
    print('port %d' % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
