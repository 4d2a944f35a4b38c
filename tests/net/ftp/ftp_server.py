# A loopback FTP server for the FTP client's tests: serves ROOT to USER/PASSWORD on a free
# port of 127.0.0.1 and prints the port on its first line. Optional further arguments: a
# number slows downloads to that many bytes a second (0: full speed); "stock" answers
# "NLST -al" and "NLST -a" as pyftpdlib does (550: no such file), like servers that take no
# options to NLST; "nonames" refuses "NLST -a" alone; "refuse=PATH" answers a download of
# PATH (relative to ROOT) with 550; "die=PATH" ends the server without a word once 1 MiB of
# PATH went out (what was sent before stays sent), as a server that is killed; "short=PATH" (one
# or more) sends the first half of PATH and then says 226 as for a whole file (its listing and
# SIZE give the whole size), as a server or proxy that cuts a transfer short and reports success;
# "shortonce=PATH" does so only for the first download of PATH; "storecap=N" keeps only the
# first N bytes of every upload and says 226; "nosize" and "nomdtm" refuse SIZE and MDTM with
# 550, as servers that do not tell a file's size or time; "nolist" refuses every listing (LIST,
# NLST) with 550; "changeonrest=PATH" gives PATH new contents of the same size and a new time
# when a download of it is resumed (REST), as a file replaced while it is fetched;
# "longonce=PATH" sends half as much again after the end of PATH on its first download (its
# listing and SIZE give the true size) and serves it right after; "biglist=N" lists the folder
# "big" as N made-up plain files (f0000000, ...), as a server with a huge folder;
# "endless" lists the folder "endless" as made-up plain files without end, as a server whose
# listing never ends; "listsize=PATH=N" lists PATH at N bytes, whatever its size; "stall=PATH" sends the first
# 1000 bytes of PATH and then nothing more on any connection, as a server that hangs; "mute"
# takes connections and never says a word; "pasvhost=ADDR" names ADDR in its passive replies, as
# a server that sends the data connection to another host. Otherwise
# "NLST -al" is answered like LIST, as servers that pass options to ls do.
import itertools
import os
import socket
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class DyingFile:
    """A file that ends the whole server when its reader asks past the first MiB."""
    limit = 1 << 20

    def __init__(self, f):
        self.f = f
        self.name = f.name
        self.sent = 0

    def read(self, n=-1):
        if self.sent >= self.limit:
            os._exit(0)
        data = self.f.read(min(n, self.limit - self.sent) if n > 0 else self.limit - self.sent)
        self.sent += len(data)
        return data

    def close(self):
        self.f.close()

    @property
    def closed(self):
        return self.f.closed


class ShortFile(DyingFile):
    """A file that reads as ended after its first half."""

    def __init__(self, f):
        super().__init__(f)
        self.limit = os.fstat(f.fileno()).st_size // 2

    def read(self, n=-1):
        left = self.limit - self.sent
        if left <= 0:
            return b''
        data = self.f.read(min(n, left) if n > 0 else left)
        self.sent += len(data)
        return data

    def seek(self, offset, whence=0):
        # A resumed download starts there: past the half, it ends at once.
        self.sent = self.f.seek(offset, whence)
        return self.sent


class LongFile(DyingFile):
    """A file that reads on past its end: its first half again."""

    def __init__(self, f):
        super().__init__(f)
        size = os.fstat(f.fileno()).st_size
        self.extra = f.read(size // 2)
        f.seek(0)

    def read(self, n=-1):
        data = self.f.read(n)
        if not data and self.extra:
            data, self.extra = self.extra, b''
        return data

    def seek(self, offset, whence=0):
        return self.f.seek(offset, whence)


class StallingFile(DyingFile):
    """A file whose first 1000 bytes go out, after which the whole server hangs."""
    limit = 1000

    def read(self, n=-1):
        if self.sent >= self.limit:
            while True:
                time.sleep(60)
        return super().read(n)


class CappedFile:
    """An upload that keeps only its first `cap` bytes, as a server whose disk is full."""
    cap = 0

    def __init__(self, f):
        self.f = f
        self.name = f.name
        self.kept = 0

    def write(self, data):
        keep = data[:max(0, self.cap - self.kept)]
        self.f.write(keep)
        self.kept += len(keep)
        return len(data)

    def close(self):
        self.f.close()

    @property
    def closed(self):
        return self.f.closed


class Files(AbstractedFS):
    dying = None
    stalling = None
    short = []
    short_once = None
    long_once = None
    big_list = 0
    endless = False
    listed_sizes = {}

    def relative(self, path):
        return os.path.relpath(os.path.realpath(path), os.path.realpath(self.root))

    def made_up(self, path):
        folder = self.relative(path)
        return (Files.big_list and folder == 'big') or (Files.endless and folder == 'endless')

    def listdir(self, path):
        if Files.big_list and self.relative(path) == 'big':
            return ['f%07d' % i for i in range(Files.big_list)]
        if Files.endless and self.relative(path) == 'endless':
            return ('f%09d' % i for i in itertools.count())  # not a list: never sorted
        return super().listdir(path)

    def format_list(self, basedir, listing, ignore_err=True):
        if self.made_up(basedir):
            for name in listing:
                yield ('-rw-r--r--   1 owner    group          12 Jan 01 00:00 %s\r\n' % name).encode()
            return
        for name, line in zip(listing, super().format_list(basedir, listing, ignore_err)):
            size = Files.listed_sizes.get(self.relative(os.path.join(basedir, name)))
            if size is not None:
                words = line.decode().split(None, 8)
                words[4] = str(size)
                line = (' '.join(words[:8]) + ' ' + words[8]).encode()
            yield line

    def open(self, filename, mode):
        f = super().open(filename, mode)
        if 'r' in mode and self.dying and self.relative(filename) == self.dying:
            return DyingFile(f)
        if 'r' in mode and self.stalling and self.relative(filename) == self.stalling:
            return StallingFile(f)
        if 'r' in mode and self.relative(filename) in self.short:
            return ShortFile(f)
        if 'r' in mode and Files.short_once and self.relative(filename) == Files.short_once:
            Files.short_once = None
            return ShortFile(f)
        if 'r' in mode and Files.long_once and self.relative(filename) == Files.long_once:
            Files.long_once = None
            return LongFile(f)
        if 'w' in mode and CappedFile.cap > 0:
            return CappedFile(f)
        return f


class Handler(FTPHandler):
    stock = False
    nonames = False
    refused = None
    refused_commands = set()
    change_on_rest = None
    abstracted_fs = Files
    use_sendfile = False  # the dying file must be read through Python

    def ftp_RETR(self, file):
        if self.refused and self.fs.relative(file) == self.refused:
            self.respond('550 No such file or directory.')
            return
        return super().ftp_RETR(file)

    def ftp_REST(self, line):
        if self.change_on_rest:
            path = os.path.join(self.fs.root, self.change_on_rest)
            with open(path, 'r+b') as f:
                data = f.read()
                f.seek(0)
                f.write(bytes(255 - b for b in data))
            st = os.stat(path)
            os.utime(path, (st.st_atime, st.st_mtime + 100))
        return super().ftp_REST(line)

    def pre_process_command(self, line, cmd, arg):
        if cmd in self.refused_commands:
            self.respond('550 %s is not available here.' % cmd)
            return
        if cmd == 'NLST' and arg.lower() == '-a' and self.nonames:
            self.respond('550 Names are not available.')
            return
        if not self.stock and cmd == 'NLST' and arg.lower() in ('-al', '-la', '-l'):
            return super().pre_process_command('LIST -al', 'LIST', '-al')
        if not self.stock and cmd == 'NLST' and arg.lower() == '-a':
            return super().pre_process_command('NLST', 'NLST', '')
        return super().pre_process_command(line, cmd, arg)


def mute():
    listener = socket.socket()
    listener.bind(('127.0.0.1', 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        held.append(listener.accept()[0])


def main():
    root, user, password = sys.argv[1:4]
    for option in sys.argv[4:]:
        if option == 'stock':
            Handler.stock = True
        elif option == 'nonames':
            Handler.nonames = True
        elif option.startswith('refuse='):
            Handler.refused = option[len('refuse='):]
        elif option.startswith('die='):
            Files.dying = option[len('die='):]
        elif option.startswith('stall='):
            Files.stalling = option[len('stall='):]
        elif option == 'mute':
            return mute()
        elif option.startswith('short='):
            Files.short.append(option[len('short='):])
        elif option.startswith('shortonce='):
            Files.short_once = option[len('shortonce='):]
        elif option.startswith('longonce='):
            Files.long_once = option[len('longonce='):]
        elif option.startswith('biglist='):
            Files.big_list = int(option[len('biglist='):])
        elif option == 'endless':
            Files.endless = True
        elif option.startswith('listsize='):
            path, size = option[len('listsize='):].rsplit('=', 1)
            Files.listed_sizes[path] = int(size)
        elif option == 'nosize':
            Handler.refused_commands.add('SIZE')
        elif option == 'nomdtm':
            Handler.refused_commands.add('MDTM')
        elif option == 'nolist':
            Handler.refused_commands.update(('LIST', 'NLST'))
        elif option.startswith('changeonrest='):
            Handler.change_on_rest = option[len('changeonrest='):]
        elif option.startswith('storecap='):
            CappedFile.cap = int(option[len('storecap='):])
        elif option.startswith('pasvhost='):
            # The passive reply names this address for the data, as a server behind a NAT
            # that names its outer address, or one that sends the client elsewhere.
            # EPSV, which names no address, is refused so that the client asks PASV.
            Handler.masquerade_address = option[len('pasvhost='):]
            Handler.refused_commands.add('EPSV')
        elif int(option) > 0:  # bytes a second sent to the client, to make transfers slow
            ThrottledDTPHandler.write_limit = int(option)
            Handler.dtp_handler = ThrottledDTPHandler
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm='elradfmwMT')
    Handler.authorizer = authorizer
    Handler.passive_ports = None
    server = FTPServer(('127.0.0.1', 0), Handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    import logging
    logging.basicConfig(level=logging.CRITICAL)
    main()
