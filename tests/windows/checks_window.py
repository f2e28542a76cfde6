# SPDX-License-Identifier: GPL-3.0-or-later
"""The program from the zip under wine: its first start, its save, Polish
letters typed into its editor, and its look where wine tells it that it runs
on Windows 11. Each check unpacks nothing twice but starts a program of its
own in an empty folder."""

import contextlib
import re
import subprocess
import time

from harness import (MAIN_WINDOW, Failed, activate, check, close_box, expect, keys, keys_to,
                     portable, text_has, type_text, wait_gone, wait_window, window_area,
                     window_name, windows_named, windows_path)
import look
import tables

PORTS = []



def first_start(h, name):
    """programator.exe started in an empty folder, its window up."""
    program = h.start([h.shared(portable)], h.folder(name), name + ".log")
    if program.wait_main() is None:
        h.shot(name + "-no-window")
        raise Failed("no window named '%s' within 120 s" % MAIN_WINDOW)
    return program


def started(h, name):
    """A program started in an empty folder, past its box "File not found."."""
    program = first_start(h, name)
    expect(close_box("^programator$"), "no box \"File not found.\" at the start")
    return program


@check("window comes up")
def window_comes_up(h):
    program = first_start(h, "window")
    name = window_name(program.main)
    close_box("^programator$")
    return '"%s"' % name


@check('box "File not found." titled "programator"')
def file_not_found_box(h):
    first_start(h, "file-not-found")
    box = wait_window("^programator$", 60)
    if box is None:
        h.shot("file-not-found-no-box")
        raise Failed("no window titled programator")
    text = h.read_until("file-not-found", box, "File not found.")
    keys_to(box, "Return")
    expect(text_has(text, "File not found."), "read: " + text)
    return "read: " + text


@check("Enter closes it, and no other box follows")
def no_second_box(h):
    first_start(h, "one-box")
    box = wait_window("^programator$", 60)
    expect(box is not None, "no box at the start")
    keys_to(box, "Return")
    expect(wait_gone(box, 10), "Enter does not close the box")
    time.sleep(1.5)
    others = windows_named("^programator$")
    if others:
        h.shot("one-box-second-box")
    expect(not others, "%d more boxes" % len(others))


def task_bar_on_top_tool(h):
    return h.windows_tool("task_bar_on_top.c")


def window_styles(h):
    """tests/windows/window_styles.c built for Windows: prints the window
    styles of the visible windows."""
    return h.windows_tool("window_styles.c")


def box_look(h, name, box, title):
    """The box's frame as the system keeps it and as the window manager is
    told (tests/windows/look.py)."""
    styles = h.wine(h.shared(window_styles)).stdout
    hints = subprocess.run(["xprop", "-id", box, "WM_NORMAL_HINTS", "_MOTIF_WM_HINTS"],
                           capture_output=True, text=True).stdout
    (h.results / (name + "-styles.txt")).write_text(styles)
    (h.results / (name + "-hints.txt")).write_text(hints)
    try:
        return look.check_box_style(styles, title) + "; " + look.check_box_size_hints(hints)
    except look.LookFailed as failure:
        raise Failed(str(failure))


@check('box "programator": a fixed dialog frame with a close box, a fixed size, centred')
def file_not_found_box_look(h):
    first_start(h, "file-not-found-look")
    box = wait_window("^programator$", 60)
    expect(box is not None, "no box at the start")
    time.sleep(0.5)
    seen = box_look(h, "file-not-found", box, "programator")
    keys_to(box, "Return")
    return seen


@check("grid: fixed cells in the button colour, with grid lines, texts whole")
def grid_fixed_cells(h):
    program = started(h, "grid")
    # The grid with the empty table, nothing over it.
    time.sleep(0.5)
    shot = h.shot("window")
    x, y, _, _ = window_area(program.main)
    try:
        return look.check_fixed_cells(str(shot), x, y)
    except look.LookFailed as failure:
        raise Failed(str(failure))


@check('box "Information": a fixed dialog frame with a close box, a fixed size, centred')
def saved_box_look(h):
    program = started(h, "saved-look")
    keys_to(program.main, "alt+z")
    box = wait_window("^Information$", 60)
    expect(box is not None, 'no box "Information" after Alt+Z')
    time.sleep(0.5)
    seen = box_look(h, "saved", box, "Information")
    keys_to(box, "Return")
    return seen


@check('box "Information": Dane zostały zapamiętane w pliku dane.dat')
def saved_box(h):
    program = started(h, "saved-box")
    keys_to(program.main, "alt+z")
    box = wait_window("^Information$", 60)
    if box is None:
        h.shot("saved-no-box")
        raise Failed('no box "Information" after Alt+Z')
    wanted = ("Dane zosta", "w pliku dane.dat")
    text = h.read_until("saved", box, *wanted)
    expect(text_has(text, *wanted), "read: " + text)
    keys_to(box, "Return")
    expect(wait_gone(box, 10), 'Enter does not close the box "Information"')
    return "read: " + text


@check("Alt+Z saves dane.dat: 512 bytes of CR LF")
def saves_empty_table(h):
    program = started(h, "save")
    keys_to(program.main, "alt+z")
    close_box("^Information$")
    data = program.folder / "dane.dat"
    expect(data.is_file(), "no dane.dat")
    saved = data.read_bytes()
    expect(saved == tables.EMPTY, tables.difference(saved, tables.EMPTY))
    return "%d bytes" % len(saved)


@check("typed Łódź stored as Windows-1250")
def polish_letters(h):
    program = started(h, "polish")
    # From the grid, Tab goes to Edit1, Edit2 and Edit3 in turn; Enter stores.
    keys_to(program.main, "Tab")
    type_text("5")
    keys("Tab")
    type_text("Łódź", 200)
    keys("Tab")
    type_text("0123")
    time.sleep(0.3)
    h.shot("polish-typed")
    keys("Return")
    time.sleep(0.8)
    keys_to(program.main, "alt+z")
    close_box("^Information$")
    h.shot("polish-stored")
    saved = (program.folder / "dane.dat").read_bytes()
    expect(saved == tables.LODZ, tables.difference(saved, tables.LODZ))
    lines = saved.split(b"\r\n")
    return "line 11 %s, line 12 %s" % (lines[10].hex(" "), lines[11].decode("ascii"))


@check("an edit box's own menu is Polish: Qt's texts from translations/qtbase_pl.qm")
def polish_edit_menu(h):
    program = started(h, "edit-menu")
    # A text in "Opis numeru" (Edit2, at 585, 145 in the window, 153 by 21),
    # so that the menu's entries are not greyed, then a right click on it:
    # the edit box's own menu, which Qt draws, opens at the pointer.
    x, y, _, _ = window_area(program.main)
    activate(program.main)
    subprocess.run(["xdotool", "mousemove", str(x + 660), str(y + 155), "click", "1"], check=True)
    type_text("Dom")
    subprocess.run(["xdotool", "click", "3"], check=True)
    # The menu opens below and to the right of the pointer.
    text = h.read_until("edit-menu", program.main, "Zaznacz wszystko",
                        part=(660, 155, 360, 220))
    keys("Escape")
    expect(text_has(text, "Zaznacz wszystko"), "read: " + text)
    expect(not text_has(text, "Select All") and not text_has(text, "Undo"), "read: " + text)
    return "read: " + text


@check('task bar entry reads the application title "programator", the window keeps its '
       'caption; started maximised (start /max) the window opens maximised')
def task_bar_and_maximised(h):
    # Wine's own desktop, which has a task bar like Windows' at its bottom
    # when it is named "shell"; the program in it started as a shortcut set
    # to run maximised starts it. (Wine 10 gives the desktop the nearest
    # display mode's size, here the whole 1024 x 768 screen.)
    desktop_name = "/desktop=shell,1000x740"
    program = h.start(["explorer", desktop_name, "cmd", "/c", "start", "/max",
                       windows_path(h.shared(portable))], h.folder("task-bar"), "task-bar.log")
    desktop = wait_window("^shell - Wine", 120)
    if desktop is None:
        h.shot("task-bar-no-desktop")
        raise Failed("no wine desktop window")
    program.main = desktop
    # The first start's box, then the window alone.
    time.sleep(10)
    keys_to(desktop, "Return")
    time.sleep(5)
    x, y, width, height = window_area(desktop)
    window_shot = h.shot("task-bar-window")
    caption = ""
    for top, part_height in ((1, 18), (0, 18), (2, 16), (0, 24)):
        caption = h.read_text(window_shot, desktop, (0, top, 400, part_height))
        if text_has(caption, "Programator elektronicznej"):
            break
    # Maximised, the window covers the desktop down to the task bar, and its
    # light grey shows just above the bar; at its designed size the
    # desktop's dark background shows there.
    pixel = subprocess.run(["convert", str(window_shot), "-crop",
                            "1x1+%d+%d" % (x + 20, y + height - 60), "-format",
                            "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:"],
                           capture_output=True, text=True).stdout.split()
    brightness = sum(int(value) for value in pixel) / 3 if len(pixel) == 3 else 0
    # Where wine's task bar is not kept on top, as Windows' is, the
    # maximised window hides it (wine 10): tests/windows/task_bar_on_top.c
    # puts it there. Its start takes the activation from the window, which
    # is why the caption is read before.
    report = (h.results / "task-bar-on-top.txt").resolve()
    h.wine("explorer", desktop_name, h.shared(task_bar_on_top_tool), windows_path(report))
    raised = " ".join(report.read_text().split()) if report.is_file() else "no report"
    expect(raised.startswith("task bar "), "task_bar_on_top: " + raised)
    time.sleep(2)
    shot = h.shot("task-bar")
    # The task bar is some 20 pixels high at the desktop's bottom; OCR reads
    # its small light text on some crops only, so a few are tried.
    bar = ""
    for top in (22, 21, 27, 24, 19):
        bar = h.read_text(shot, desktop, (0, height - top, 400, 24 if top >= 24 else top + 2))
        if text_has(bar, "programator"):
            break
    expect(text_has(bar, "programator") and not text_has(bar, "elektronicz"),
           "task bar reads: %s (desktop at %d,%d %dx%d)" % (bar, x, y, width, height))
    expect(text_has(caption, "Programator elektronicznej"), "caption reads: " + caption)
    expect(brightness > 180, "not maximised: the desktop above the task bar is %s" % pixel)
    return "task bar: %s; the window's colour above the task bar: %s; %s" % (
        bar, " ".join(pixel), raised)


# Where wine keeps the Windows version that it reports to the programs it starts.
WINDOWS_VERSION_KEY = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion"


@contextlib.contextmanager
def windows_version(h, version, build):
    """Programs started inside are told that this is Windows `version` (as
    "10.0") of the build `build` (Windows 11 is 10.0 from build 22000 on);
    the prefix's own version afterwards."""
    names = ("CurrentVersion", "CurrentBuildNumber")
    listed = h.wine("reg", "query", WINDOWS_VERSION_KEY).stdout
    before = {}
    for name in names:
        found = re.search(r"^\s*%s\s+REG_SZ\s+(\S+)\s*$" % name, listed, re.M)
        expect(found is not None, "no %s in %s" % (name, WINDOWS_VERSION_KEY))
        before[name] = found.group(1)

    def put(values):
        for name in names:
            h.wine("reg", "add", WINDOWS_VERSION_KEY, "/v", name, "/t", "REG_SZ", "/d",
                   values[name], "/f")

    put({"CurrentVersion": version, "CurrentBuildNumber": build})
    try:
        yield
    finally:
        put(before)


@check("told it is Windows 11, the program draws its window as on the older Windows: "
       "the classic controls, not Qt's Windows 11 look")
def classic_style_on_windows_11(h):
    pictures = {}
    for name, version in (("windows-prefix", None), ("windows-11", ("10.0", "22000"))):
        with windows_version(h, *version) if version else contextlib.nullcontext():
            program = started(h, name)
            # The grid with the empty table, nothing over it.
            time.sleep(0.5)
            shot = h.shot(name)
            x, y, width, height = window_area(program.main)
            try:
                pictures[name] = look.read_pixels(str(shot), x, y, width, height)
            except look.LookFailed as failure:
                raise Failed(str(failure))
        # One program at a time.
        h.end_check()
    older, newer = pictures["windows-prefix"], pictures["windows-11"]
    expect(len(older) == len(newer) and len(older[0]) == len(newer[0]),
           "the window is %dx%d, told it is Windows 11 %dx%d"
           % (len(older[0]), len(older), len(newer[0]), len(newer)))
    differing = sum(1 for row_a, row_b in zip(older, newer)
                    for a, b in zip(row_a, row_b) if a != b)
    expect(differing == 0, "told it is Windows 11, %d of the window's %d pixels differ"
           % (differing, len(older) * len(older[0])))
    return "%dx%d pixels alike" % (len(older[0]), len(older))
