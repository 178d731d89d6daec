#!/usr/bin/env python3
# A tablet on a pseudo-terminal for the digitizer scenarios: writes FOLDER/tablet.dtf
# naming the terminal, sends the reports given (one a line), and leaves a process that
# holds the terminal open for a minute or until it is killed (its id in FOLDER/tablet.pid).
import os, pty, sys, time, tty

folder, reports = sys.argv[1], sys.argv[2:]
master, slave = pty.openpty()
tty.setraw(slave)
with open(os.path.join(folder, "tablet.dtf"), "w") as f:
    f.write("KRDTF 1\n"
            f"port {os.ttyname(slave)}\n"
            "drawing 0 0 10000 10000 0 0 1000 1000\n"
            "menu 0 10500 10000 11500 1 2\n"
            f"square 1 1 macro {os.path.join(folder, 'square.zml')}\n"
            "square 1 2 keys Walls\n")
os.write(master, "".join(r + "\r\n" for r in reports).encode())
pid = os.fork()
if pid == 0:
    os.setsid()
    null = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(null, fd)
    time.sleep(60)
    os._exit(0)
with open(os.path.join(folder, "tablet.pid"), "w") as f:
    f.write(str(pid))
