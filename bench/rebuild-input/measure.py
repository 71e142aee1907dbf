#!/usr/bin/env python3
"""Times how soon the window takes input once a scan's work has ended.

measure.py LOG FIFO OFFSET CONTROL_NUMBER: follows the program's log from byte OFFSET (from its
start again when the log is started afresh, as it is when it grows large); when the
line that ends the scan's work appears, sends "sync" to the program's test control FIFO and
waits for its answer, which the program gives once every event queued before it was handled.
Prints the milliseconds from the end line to the answer. The log is read every 2 ms, so the end
is seen up to 2 ms late: the figure can be that much too small.
"""

import sys
import time

END = "mdb::scanDirectories end"
TIMEOUT = 600


def lines_after(path, offset):
    pending = b""
    while True:
        try:
            with open(path, "rb") as log:
                log.seek(0, 2)
                if log.tell() < offset:
                    offset, pending = 0, b""
                log.seek(offset)
                data = log.read()
        except FileNotFoundError:
            data = b""
        offset += len(data)
        pending += data
        *complete, pending = pending.split(b"\n")
        for line in complete:
            yield line.decode("utf-8", "replace")
        yield None


def wait_for(lines, text, deadline):
    for line in lines:
        if line is not None and text in line:
            return time.monotonic()
        if time.monotonic() > deadline:
            sys.exit(f"measure: no '{text}' in the log")
        if line is None:
            time.sleep(0.002)


def main():
    log, fifo, offset, number = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    lines = lines_after(log, offset)
    deadline = time.monotonic() + TIMEOUT
    ended = wait_for(lines, END, deadline)
    with open(fifo, "w") as control:
        control.write("sync\n")
    answered = wait_for(lines, f"TestControl: {number} synced", deadline)
    print(f"{(answered - ended) * 1000:.0f}")


if __name__ == "__main__":
    main()
