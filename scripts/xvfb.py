"""Private X servers for the checks and benchmarks that drive the real game, the Python side of
scripts/common.sh's xvfb_start: a server started on a display it finds free (or on one given)
and waited for until it accepts clients, and the frame buffer of one started with an fbdir,
read as the server draws it.

    sys.path.insert(0, "<repository>/scripts")
    from xvfb import start_xvfb, stop, FrameBuffer
"""
import mmap
import os
import select
import struct
import subprocess
import time

# A loaded machine starts a server slowly.
START_TIMEOUT_S = 60


def start_xvfb(size, fbdir=None, display=None, extra=()):
    """An Xvfb of one screen of `size` (width, height) at 24 bits, its frame buffer a file in
    `fbdir` when given, on `display` (":N") or else on a display the server finds free.
    Returns (display, process) once it accepts clients; raises RuntimeError when it has not
    started within a minute."""
    args = ["Xvfb", "-screen", "0", "%dx%dx24" % tuple(size), "-nolisten", "tcp", *extra]
    if fbdir is not None:
        args += ["-fbdir", fbdir]
    if display is not None:
        return display, _start_on(display, args)
    return _start_free(args)


def _start_on(display, args):
    server = subprocess.Popen([args[0], display, *args[1:]], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    socket = "/tmp/.X11-unix/X%s" % display.lstrip(":")
    end = time.monotonic() + START_TIMEOUT_S
    while time.monotonic() < end and server.poll() is None:
        if os.path.exists(socket):
            return server
        time.sleep(0.05)
    stop(server)
    raise RuntimeError("Xvfb did not start on %s (is the display taken?)" % display)


def _start_free(args):
    # The server writes its display's number, then a newline, once it accepts clients.
    reader, writer = os.pipe()
    server = subprocess.Popen(args + ["-displayfd", str(writer)], pass_fds=(writer,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(writer)
    number = b""
    end = time.monotonic() + START_TIMEOUT_S
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([reader], [], [], max(0.0, end - time.monotonic()))
        got = os.read(reader, 32) if ready else b""
        if not got:
            break
        number += got
    os.close(reader)
    if not number.strip():
        stop(server)
        raise RuntimeError("Xvfb did not start")
    return ":" + number.decode().strip(), server


def stop(process):
    """Ends a server (or any process) and waits for it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class FrameBuffer:
    """The screen of an Xvfb started with an fbdir: its memory-mapped XWD file, read as the
    server draws it."""

    def __init__(self, fbdir):
        self.file = open(os.path.join(fbdir, "Xvfb_screen0"), "rb")
        self.map = mmap.mmap(self.file.fileno(), 0, access=mmap.ACCESS_READ)
        header = struct.unpack(">25I", self.map[:100])
        header_size, ncolors = header[0], header[19]
        self.bytes_per_line = header[12]
        self.height = header[5]
        self.offset = header_size + 12 * ncolors
        self.size = self.bytes_per_line * self.height

    def pixels(self):
        return self.map[self.offset:self.offset + self.size]

    def close(self):
        self.map.close()
        self.file.close()
