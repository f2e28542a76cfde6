# SPDX-License-Identifier: GPL-3.0-or-later
"""How the Windows build looks under wine: the frame of a message box and the
grid's fixed row and column.

  box frame    the box's window style as the system keeps it (window_styles.exe,
               built from window_styles.c, prints it): the fixed dialog frame,
               a close box, no sizeable frame and no maximise or minimise box;
               the X size hints that wine gives the window manager for it: a
               least size equal to its greatest, and no resizing among the
               functions of _MOTIF_WM_HINTS; the frame's middle at the centre
               of the screen
  fixed cells  on a screenshot of the window with an empty table: the label
               column and the header row are in the window's button colour,
               with the lines of the slots' cells between them and under the
               header row, and the label "0" of slot 0 is as high as the "0"
               of the counter beside "Opis numeru" (in the same font), that
               is, not cut at the top

Each check returns a short description of what it saw and raises LookFailed
with what was wrong. As a program:

  look.py box WINDOW_STYLES_OUTPUT TITLE XPROP_OUTPUT
  look.py cells SCREENSHOT CLIENT_X CLIENT_Y

prints PASS or FAIL with the details, and exits with 1 on FAIL.
"""

import re
import subprocess
import sys

WS_MAXIMIZEBOX = 0x00010000
WS_MINIMIZEBOX = 0x00020000
WS_THICKFRAME = 0x00040000
WS_SYSMENU = 0x00080000
WS_DLGFRAME = 0x00400000
WS_BORDER = 0x00800000
WS_EX_DLGMODALFRAME = 0x00000001

MWM_FUNC_ALL = 0x01
MWM_FUNC_RESIZE = 0x02


class LookFailed(Exception):
    pass


# --- Message boxes ---------------------------------------------------------------


def parse_window_styles(text):
    """The screen's size and the windows that window_styles.exe printed."""
    screen = None
    windows = []
    for line in text.splitlines():
        line = line.strip()
        match = re.match(r"screen=(\d+),(\d+)$", line)
        if match:
            screen = (int(match.group(1)), int(match.group(2)))
            continue
        match = re.match(
            r"style=0x([0-9A-Fa-f]+) exstyle=0x([0-9A-Fa-f]+) "
            r"frame=(-?\d+),(-?\d+),(\d+),(\d+) client=(-?\d+),(-?\d+),(\d+),(\d+) title=(.*)$",
            line)
        if match:
            numbers = [int(value) for value in match.groups()[2:10]]
            windows.append({
                "style": int(match.group(1), 16),
                "exstyle": int(match.group(2), 16),
                "frame": tuple(numbers[0:4]),
                "client": tuple(numbers[4:8]),
                "title": match.group(11),
            })
    return screen, windows


def check_box_style(styles_text, title):
    """The box titled `title`: a fixed dialog frame with a close box, centred."""
    screen, windows = parse_window_styles(styles_text)
    boxes = [window for window in windows if window["title"] == title]
    if not boxes:
        raise LookFailed("no window titled %r among %d" % (title, len(windows)))
    box = boxes[0]
    style = box["style"]
    wrong = []
    if style & WS_THICKFRAME:
        wrong.append("a sizeable frame (WS_THICKFRAME)")
    if style & WS_MAXIMIZEBOX:
        wrong.append("a maximise box")
    if style & WS_MINIMIZEBOX:
        wrong.append("a minimise box")
    if not style & WS_DLGFRAME:
        wrong.append("no dialog frame (WS_DLGFRAME)")
    if not style & WS_SYSMENU:
        wrong.append("no close box (WS_SYSMENU)")
    x, y, width, height = box["frame"]
    offset = None
    if screen is not None:
        # Both middles in whole pixels, as the program reckons them.
        offset = (x + (width - 1) // 2 - (screen[0] - 1) // 2,
                  y + (height - 1) // 2 - (screen[1] - 1) // 2)
        # Wine's frame of a window managed by the window manager is its
        # own estimate, a pixel or two away from where the program reckoned
        # it; a box centred by its client area would be ten pixels off.
        if abs(offset[0]) > 3 or abs(offset[1]) > 3:
            wrong.append("its frame's middle is %+d,%+d pixels from the screen's centre" % offset)
    seen = "style 0x%08X, extended 0x%08X, frame %dx%d at %d,%d" % (style, box["exstyle"], width,
                                                                   height, x, y)
    if offset is not None:
        seen += ", %+d,%+d from the centre" % offset
    if wrong:
        raise LookFailed("%s: %s" % (seen, "; ".join(wrong)))
    return seen


def check_box_size_hints(xprop_text):
    """What wine tells the window manager: a fixed size and no resizing."""
    least = re.search(r"minimum size: (\d+) by (\d+)", xprop_text)
    greatest = re.search(r"maximum size: (\d+) by (\d+)", xprop_text)
    motif = re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (0x[0-9a-f]+), (0x[0-9a-f]+)",
                      xprop_text)
    wrong = []
    if least is None or greatest is None:
        wrong.append("no least and greatest size in WM_NORMAL_HINTS")
    elif least.groups() != greatest.groups():
        wrong.append("least size %sx%s, greatest %sx%s" % (least.groups() + greatest.groups()))
    functions = None
    if motif is not None and int(motif.group(1), 16) & 1:
        functions = int(motif.group(2), 16)
        # MWM_FUNC_ALL turns the meaning of the other bits around.
        resizable = bool(functions & MWM_FUNC_RESIZE) != bool(functions & MWM_FUNC_ALL)
        if resizable:
            wrong.append("_MOTIF_WM_HINTS functions 0x%x allow resizing" % functions)
    seen = "size %sx%s fixed" % least.groups() if least else "no size hints"
    if functions is not None:
        seen += ", _MOTIF_WM_HINTS functions 0x%x" % functions
    if wrong:
        raise LookFailed("%s: %s" % (seen, "; ".join(wrong)))
    return seen


# --- The grid's fixed cells ---------------------------------------------------------


def read_pixels(png, x, y, width, height):
    """The pixels of a part of a screenshot, as rows of (r, g, b)."""
    raw = subprocess.run(
        ["convert", png, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage", "-depth", "8",
         "rgb:-"], check=True, stdout=subprocess.PIPE).stdout
    if len(raw) != width * height * 3:
        raise LookFailed("could not read %dx%d pixels at %d,%d of %s" % (width, height, x, y, png))
    return [[tuple(raw[(row * width + column) * 3:(row * width + column) * 3 + 3])
             for column in range(width)] for row in range(height)]


def ink_rows(pixels, background, besides=()):
    """The first and last row holding a pixel far from the background."""
    rows = [index for index, row in enumerate(pixels)
            if any(max(abs(a - b) for a, b in zip(pixel, background)) > 48 and pixel not in besides
                   for pixel in row)]
    return (rows[0], rows[-1]) if rows else None


def check_fixed_cells(png, client_x, client_y):
    """The label column and the header row of the window on the screenshot,
    whose client area begins at client_x, client_y; the table empty, the
    layout at 96 dots per inch (grid at 8,8 with 150 x 15 pixel cells)."""
    pixels = read_pixels(png, client_x, client_y, 500, 300)
    at = lambda x, y: pixels[y][x]
    button = at(492, 292)  # the window between the grid and the frames
    # A column down the middle of the "Opis" column (no text in an empty
    # table) and one down the right end of the label column.
    body_x, label_x = 8 + 1 + 150 + 75, 8 + 1 + 140
    white = at(body_x, 100)
    body = [at(body_x, y) for y in range(220)]
    lines = [y for y in range(60, 200) if body[y] != white]
    if len(lines) < 5:
        raise LookFailed("no grid lines in the slots' cells (%s)" % (body[60:200:15],))
    line = body[lines[0]]
    period = lines[1] - lines[0]
    first = min(y for y in range(8, 200) if body[y] == line)  # under the header row
    wrong = []
    if first - 8 > period + 2:
        wrong.append("no line under the header row (the first at %d)" % first)
    if body[first - period // 2] != button:
        wrong.append("the header row is %s, not the button colour %s" % (body[first - period // 2],
                                                                         button))
    label_lines = [y for y in lines if at(label_x, y) != line]
    if label_lines:
        wrong.append("the label column has no line where the slots have theirs (%d of %d rows)"
                     % (len(label_lines), len(lines)))
    label_fill = {at(label_x, y - period // 2) for y in lines}
    if label_fill != {button}:
        wrong.append("the label column is %s, not the button colour %s" % (sorted(label_fill),
                                                                          button))
    if at(label_x, first - period // 2) != button:
        wrong.append("the corner is %s, not the button colour" % (at(label_x, first - period // 2),))
    # The vertical line between the label column and the slots, down the
    # header row too.
    vertical = [x for x in range(100, 200) if at(x, lines[2] - period // 2) == line]
    if not vertical:
        wrong.append("no line between the label column and the slots")
    elif at(vertical[0], first - period // 2) != line:
        wrong.append("the header row has no line where the columns meet")
    # The label "0" of slot 0 against the "0" of the counter Label6 (744, 152).
    label = ink_rows([row[9:70] for row in pixels[first + 1:first + period]], button, (line,))
    counter_pixels = read_pixels(png, client_x + 740, client_y + 148, 16, 22)
    counter = ink_rows(counter_pixels, counter_pixels[0][0])
    if label is None or counter is None:
        wrong.append("no text in the label of slot 0 or in the counter")
    elif label[1] - label[0] != counter[1] - counter[0]:
        wrong.append("the label \"0\" is %d pixels high, the counter's \"0\" %d (cut)"
                     % (label[1] - label[0] + 1, counter[1] - counter[0] + 1))
    seen = "button colour %s, line %s every %d pixels, the first under the header row at %d" % (
        button, line, period, first)
    if wrong:
        raise LookFailed("%s: %s" % (seen, "; ".join(wrong)))
    return seen


def main(arguments):
    try:
        if len(arguments) == 4 and arguments[0] == "box":
            with open(arguments[1], encoding="utf-8", errors="replace") as styles:
                seen = check_box_style(styles.read(), arguments[2])
            with open(arguments[3], encoding="utf-8", errors="replace") as hints:
                seen += "; " + check_box_size_hints(hints.read())
        elif len(arguments) == 4 and arguments[0] == "cells":
            seen = check_fixed_cells(arguments[1], int(arguments[2]), int(arguments[3]))
        else:
            print(__doc__.split("As a program:")[1].strip(), file=sys.stderr)
            return 2
    except LookFailed as failure:
        print("FAIL %s" % failure)
        return 1
    print("PASS %s" % seen)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
