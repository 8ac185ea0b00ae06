#!/usr/bin/python3
"""slowmount.py SOURCE MOUNT: SOURCE's files, read-only at MOUNT, each read as slow as over a
network share: DELAY seconds of round trip plus the bytes at RATE bytes a second (environment,
defaults 0.0005 and 12.5e6: a 100 Mbit/s link). Reads bypass the page cache (direct_io), as
reads of a file that another PC keeps open for writing do. GATE (environment): while that
file exists, reads wait, as on a share that has stopped answering, and each read that waits adds
a line to GATE.held. Runs in the foreground until
`fusermount3 -u MOUNT`. Needs python3-fusepy and /dev/fuse.
"""
import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations

DELAY = float(os.environ.get('DELAY', '0.0005'))
RATE = float(os.environ.get('RATE', '12.5e6'))
GATE = os.environ.get('GATE', '')


class SlowShare(Operations):
    def __init__(self, source):
        self.source = source

    def _path(self, path):
        return os.path.join(self.source, path.lstrip('/'))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        return {key: getattr(st, key) for key in
                ('st_mode', 'st_nlink', 'st_size', 'st_uid', 'st_gid', 'st_atime', 'st_mtime', 'st_ctime')}

    def readdir(self, path, fh):
        return ['.', '..'] + os.listdir(self._path(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self._path(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        if GATE and os.path.exists(GATE):
            with open(GATE + '.held', 'a') as held:
                held.write('%d %d\n' % (offset, size))
            while os.path.exists(GATE):
                time.sleep(0.01)
        data = os.pread(fh, size, offset)
        time.sleep(DELAY + len(data) / RATE)
        return data

    def release(self, path, fh):
        os.close(fh)
        return 0


if __name__ == '__main__':
    FUSE(SlowShare(sys.argv[1]), sys.argv[2], foreground=True, ro=True, direct_io=True)
