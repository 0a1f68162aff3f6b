#!/usr/bin/python3
"""The series progress bar and Ctrl-C on a terminal (a pseudo-terminal), and silence when stderr is a file.

Usage: series_pty_test.py OREVAL_BATCH SOURCE_DIR
"""
import os
import pty
import re
import subprocess
import sys
import tempfile
import time

batch, source = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def make_stack(path, frames):
    subprocess.run(["/usr/bin/python3", os.path.join(source, "tests/data/hdf5/make_stack.py"), path, str(frames),
                    "--points", "201"], check=True)


with tempfile.TemporaryDirectory() as work:
    os.chdir(work)
    make_stack("long.h5", 5000)
    make_stack("short.h5", 20)
    subprocess.run([batch, "fit", "short.h5", "--block", "1", "--range", "27", "30", "--peak", "28"],
                   check=True, stdout=subprocess.DEVNULL)

    # Not a terminal: no bar, the rows only.
    quiet = subprocess.run([batch, "series", "--from", "short.fit", "--sequential", "short.h5"],
                           capture_output=True, text=True)
    check(quiet.returncode == 0, "the short series ends with 0, not %d" % quiet.returncode)
    check("frames" not in quiet.stderr, "no progress text on a file: %r" % quiet.stderr)
    check(quiet.stdout.count("\n") == 20, "twenty rows")

    # A terminal: the bar shows, Ctrl-C ends the run with the rows so far and a note.
    pid, master = pty.fork()
    if pid == 0:
        os.execv(batch, [batch, "series", "--from", "short.fit", "--sequential", "-o", "table.tsv", "long.h5"])
    seen = b""
    deadline = time.time() + 120
    interrupted = False
    while time.time() < deadline:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
        # Once the bar has counted some frames, press Ctrl-C.
        if not interrupted and re.search(rb"\] [1-9][0-9]*/5000 frames", seen):
            os.write(master, b"\x03")
            interrupted = True
    _, status = os.waitpid(pid, 0)
    text = seen.decode("utf-8", "replace")
    check(interrupted, "the bar appeared: %r" % text[-300:])
    check(re.search(r"/5000 frames  [0-9.]+/s  [0-9]+:[0-9]{2} left", text) is not None,
          "the bar shows the rate and the time left: %r" % text[-300:])
    check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 130, "exit 130 after Ctrl-C, not %r" % status)
    note = re.search(r"interrupted after ([0-9]+) of 5000 frames; the table holds the frames done so far", text)
    check(note is not None, "the note on stderr: %r" % text[-300:])
    with open("table.tsv") as table:
        lines = table.read().splitlines()
    if note:
        done = int(note.group(1))
        check(0 < done < 5000, "stopped inside the run (%d frames)" % done)
        check(len(lines) == done + 1, "%d rows and the last line, not %d lines" % (done, len(lines)))
        check(lines[-1] == "# oreval-batch series interrupted after %d of 5000 frames" % done, lines[-1])
        check(all(line.endswith("\tok") for line in lines[:-1]), "every row written is whole")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
