# SPDX-License-Identifier: GPL-3.0-or-later
"""COM1's line as the Linux side reads it after the cross-built serial
layer's test has set it up through wine: the port is first given a line the
device must not have, and must then read 4800 baud, 8 data bits, 2 stop
bits, no parity, no flow control."""

import os
import subprocess

from harness import Skip, check, expect, line_settings, windows_path

PORTS = ["--com1=capture", "--com2=pty-pair", "--com3=pty-pair"]
DISPLAY = False


def line_summary(port):
    """The speed and the flags that matter, as stty names them."""
    words = line_settings(port).replace(";", " ").split()
    speed = next((words[i + 1] for i, w in enumerate(words[:-1]) if w == "speed"), "?")
    flags = [w for w in words if w.lstrip("-") in ("cs5", "cs6", "cs7", "cs8", "cstopb", "parenb",
                                                   "parodd", "crtscts", "ixon", "ixoff")]
    return speed, set(flags)


@check("COM1's line settings, read on the Linux side after the run's set-up under wine")
def com1_line_settings(h):
    if h.test_programs is None:
        raise Skip("no --test-programs folder")
    program = h.test_programs / "serial_layer_win32_test.exe"
    if not program.is_file():
        raise Skip("no %s" % program)
    port = os.environ["PROGRAMATOR_WINE_COM1"]
    subprocess.run(["stty", "-F", port, "9600", "-cstopb", "crtscts", "ixon", "ixoff"],
                   capture_output=True)
    before = line_summary(port)
    os.environ["PROGRAMATOR_TEST_COM1_RECEIVED"] = windows_path(
        os.environ["PROGRAMATOR_WINE_COM1_RECEIVED"])
    os.environ["PROGRAMATOR_TEST_COM2_STALLED"] = "1"
    result = h.wine(program, "--gtest_filter=*TheRunSetsTheLineUp*")
    (h.results / "set-up-test.log").write_text(result.stdout + result.stderr)
    expect(result.returncode == 0, "the set-up test failed (set-up-test.log)")
    speed, flags = line_summary(port)
    wanted = {"cs8", "cstopb", "-parenb", "-crtscts", "-ixon", "-ixoff"}
    expect(speed == "4800" and wanted <= flags,
           "speed %s, missing %s" % (speed, " ".join(sorted(wanted - flags))))
    return "before: %s baud %s; after: %s baud %s" % (before[0], " ".join(sorted(before[1])),
                                                      speed, " ".join(sorted(flags)))
