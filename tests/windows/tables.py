# SPDX-License-Identifier: GPL-3.0-or-later
"""The data files that the checks expect, byte for byte."""

# 128 empty slots: 256 empty lines.
EMPTY = b"\r\n" * 256


def table(slots):
    """dane.dat holding {position: (description bytes, number bytes)}."""
    lines = []
    for position in range(128):
        description, number = slots.get(position, (b"", b""))
        lines += [description, number]
    return b"".join(line + b"\r\n" for line in lines)


# Slot 5: "Łódź" in Windows-1250, number 0123.
LODZ = table({5: (b"\xA3\xF3\x64\x9F", b"0123")})


def difference(got, wanted):
    """Where a data file differs from the expected one, for a failure's text."""
    if len(got) != len(wanted):
        return "%d bytes, not %d" % (len(got), len(wanted))
    got_lines, wanted_lines = got.split(b"\r\n"), wanted.split(b"\r\n")
    for number, (a, b) in enumerate(zip(got_lines, wanted_lines), 1):
        if a != b:
            return "line %d is %r, not %r" % (number, a, b)
    return "differs in its line ends"
