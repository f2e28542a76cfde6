# SPDX-License-Identifier: GPL-3.0-or-later
"""The programming run of the program from the zip under wine: the record
stream into COM1, its line settings and its pace; a port that cannot be
opened; a second copy of the program on a port that the first one holds;
COM10, chosen in the port chooser, which Windows opens only as \\.\COM10;
the window's closes during a run, and the task-bar entry's."""

import os
import re
import subprocess
import time
from pathlib import Path

from harness import (MAIN_WINDOW, Failed, check, close_box, expect, keys, keys_to, line_settings,
                     portable, text_has, wait_gone, wait_window, window_exists)
import tables

# COM1, COM2 and COM10 lead to pseudo terminals whose far ends the checks
# hold, COM3 to a name where there is no port.
PORTS = ["--com1=pty-pair", "--com2=pty-pair", "--com3=none", "--com10=pty-pair"]

STREAM_BYTES = 128 * 33
# Where the window shows the run's status and progress (Label5, Label4).
STATUS_PART = (500, 420, 290, 70)
END_TEXT = "Koniec zapisywania pami"
PORT_ERROR = ("nazwa portu", "otwarty przez inny program")



def program_with(h, name, data):
    """programator.exe started in a folder of its own that holds dane.dat."""
    folder = h.folder(name)
    (folder / "dane.dat").write_bytes(data)
    program = h.start([h.shared(portable)], folder, name + ".log")
    if program.wait_main() is None:
        h.shot(name + "-no-window")
        raise Failed("no window named '%s' within 120 s" % MAIN_WINDOW)
    time.sleep(1)
    return program


def choose_port(program, number):
    """Checks the radio button COM<number> by keys: from the grid, where the
    focus is at the start, Shift+Tab three times goes back past "&Zapis na
    dysk" and "Wyczyść" to the checked radio button (COM1), and the arrow
    keys move the check within the group."""
    keys_to(program.main, "shift+Tab", "shift+Tab", "shift+Tab")
    if number > 1:
        keys(*["Down"] * (number - 1))
    time.sleep(0.3)


def line_flags(port):
    return line_settings(port).replace("\n", " ")


def expected_stream(h):
    """The record stream that the Linux build makes of the run's dane.dat."""
    data = h.work / "lodz-dane.dat"
    data.write_bytes(tables.LODZ)
    stream = h.results / "expected-stream.bin"
    made = subprocess.run([str(h.tool("programator_record_stream")), str(data), str(stream)],
                          capture_output=True, text=True)
    expect(made.returncode == 0, "programator_record_stream: " + made.stderr.strip())
    return stream.read_bytes()


class Run:
    """What one programming run on COM1 showed: the bytes and the pace at
    the far end, the line's settings, the boxes and the window."""


def programming_run(h):
    run = Run()
    port, far = os.environ["PROGRAMATOR_WINE_COM1"], os.environ["PROGRAMATOR_WINE_COM1_FAR"]
    program = program_with(h, "run", tables.LODZ)
    run.folder = program.folder
    # The port gets settings the device must not have; the run must set its own.
    subprocess.run(["stty", "-F", port, "9600", "-cstopb", "parenb", "cs7", "crtscts", "ixon"],
                   capture_output=True)
    run.flags_before = line_flags(port)
    received, times = h.results / "received.bin", h.results / "received-times.txt"
    reader = subprocess.Popen(
        [str(h.tool("programator_line_reader")), far, str(received), str(times),
         str(STREAM_BYTES), "90"], stdout=subprocess.PIPE,
        stderr=open(h.results / "pace-per-record.txt", "w"), text=True)
    expect(reader.stdout.readline().strip() == "ready", "the line reader does not listen")

    h.guard()
    keys_to(program.main, "alt+p")
    started = time.monotonic()
    # The run starts, then the table is saved, with its box.
    run.saved_box = close_box("^Information$")
    if not run.saved_box:
        h.shot("run-no-box")
    # A few records in: the line's settings.
    until = time.monotonic() + 10
    while time.monotonic() < until and (not received.exists() or received.stat().st_size < 99):
        time.sleep(0.1)
    run.flags_during = line_flags(port)
    (h.results / "stty-port-during.txt").write_text(run.flags_during)
    h.shot("run-running")

    try:
        output, _ = reader.communicate(timeout=100)
    except subprocess.TimeoutExpired:
        reader.kill()
        output, _ = reader.communicate()
    run.reader_status = reader.returncode
    run.pace = output.strip()
    run.seconds = time.monotonic() - started
    run.received = received.read_bytes() if received.exists() else b""
    # The end text comes once the port has sent the last record.
    run.end_text = h.read_until("run-finished", program.main, END_TEXT, part=STATUS_PART)
    run.saved = (program.folder / "dane.dat").read_bytes()
    return run


@check("expected stream: 4224 bytes, records 0 and 5 as laid out")
def expected_stream_layout(h):
    stream = h.shared(expected_stream)
    expect(len(stream) == STREAM_BYTES, "%d bytes" % len(stream))
    # Two records by hand from the record's layout: 16 bytes of description
    # padded with blanks, 16 digit values padded with 0xFF, the position.
    expect(stream[0:33] == b" " * 16 + b"\xff" * 16 + b"\x00", "record 0: " + stream[:33].hex())
    record5 = stream[5 * 33:6 * 33]
    expect(record5 == b"\xa3\xf3\x64\x9f" + b" " * 12 + b"\x00\x01\x02\x03" + b"\xff" * 12 +
           b"\x05", "record 5: " + record5.hex())


@check('Alt+P starts the run and saves, with the box "Information"')
def run_starts_and_saves(h):
    expect(h.shared(programming_run).saved_box, 'no box "Information"')


@check("COM1 set to 4800 baud 8N2, no flow control")
def run_line_settings(h):
    run = h.shared(programming_run)
    flags = " %s " % run.flags_during
    missing = [want for want in ("speed 4800 baud", " cs8 ", " cstopb ", " -parenb ",
                                 " -crtscts ", " -ixon ", " -ixoff ") if want not in flags]
    expect(not missing, "missing %s; %s" % (missing, run.flags_during))
    return "%s (before: %s)" % (run.flags_during.split(";")[0], run.flags_before.split(";")[0])


@check("Alt+P sends the Linux build's 4224-byte stream of dane.dat")
def run_sends_stream(h):
    run = h.shared(programming_run)
    stream = h.shared(expected_stream)
    expect(run.reader_status == 0, "%d bytes, line reader status %d" % (len(run.received),
                                                                       run.reader_status))
    if run.received != stream:
        first = next(i for i, (a, b) in enumerate(zip(run.received + b"\0", stream)) if a != b)
        raise Failed("%d bytes; the first difference at byte %d" % (len(run.received), first))
    return "%d bytes, %.0f s" % (len(run.received), run.seconds)


@check('the window shows "Koniec zapisywania pamięci" at the end')
def run_end_text(h):
    run = h.shared(programming_run)
    expect(text_has(run.end_text, END_TEXT), "read: " + run.end_text)
    return "read: " + run.end_text


@check("the run's save keeps dane.dat")
def run_keeps_data(h):
    run = h.shared(programming_run)
    expect(run.saved == tables.LODZ, tables.difference(run.saved, tables.LODZ))


@check("one record every 500 ms (each within 250 ms of the first record + p x 500 ms)")
def run_pace(h):
    run = h.shared(programming_run)
    found = re.search(r"worst ([-+][0-9.]+) ms", run.pace)
    expect(found is not None, "no pace from the line reader: %r" % run.pace)
    expect(abs(float(found.group(1))) <= 250, run.pace)
    return run.pace


@check('a port that cannot be opened: box "Error" Niewłaściwa nazwa portu / lub port jest '
       'już otwarty przez inny program')
def no_port_here(h):
    program = program_with(h, "com3", tables.EMPTY)
    choose_port(program, 3)
    h.shot("com3-chosen")
    h.guard()
    keys_to(program.main, "alt+p")
    box = wait_window("^Error$", 60)
    if box is None:
        h.shot("com3-no-box")
        raise Failed('no window titled Error within 60 s')
    text = h.read_until("com3-error", box, *PORT_ERROR)
    keys_to(box, "Return")
    # Then the table is saved, as with every Programowanie.
    close_box("^Information$")
    expect(text_has(text, *PORT_ERROR), "read: " + text)
    return "read: " + text


@check('second copy on a held port: box "Error"')
def second_copy(h):
    # The first copy runs on COM2 (nobody reads it: a few records go out);
    # a second one, started meanwhile, asks for COM2 as well. On Windows the
    # port driver refuses a second open. Wine does not (its opens of serial
    # devices take no notice of the share mode): there the port's claim, a
    # named mutex that the first copy holds with the port, refuses it.
    first = program_with(h, "com2-first", tables.EMPTY)
    choose_port(first, 2)
    h.guard()
    keys_to(first.main, "alt+p")
    close_box("^Information$")
    second = program_with(h, "com2-second", tables.EMPTY)
    choose_port(second, 2)
    h.guard()
    keys_to(second.main, "alt+p")
    box = wait_window("^Error$", 30)
    if box is None:
        time.sleep(1)
        text = h.read_text(h.shot("com2-second-runs"), second.main, STATUS_PART)
        raise Failed("no box (read: %s)" % text)
    text = h.read_until("com2-second-error", box, *PORT_ERROR)
    keys_to(box, "Return")
    close_box("^Information$", 30)
    expect(text_has(text, *PORT_ERROR), "read: " + text)
    return "read: " + text


class Com10:
    """COM10 chosen in the port chooser by keys, and a run on it."""


COM10_RECORDS = 10


def com10_run(h):
    com10 = Com10()
    received = h.results / "received-com10.bin"
    reader = subprocess.Popen(
        [str(h.tool("programator_line_reader")), os.environ["PROGRAMATOR_WINE_COM10_FAR"],
         str(received), str(h.results / "received-com10-times.txt"),
         str(COM10_RECORDS * 33), "90"], stdout=subprocess.PIPE,
        stderr=open(h.results / "reader-com10.log", "w"), text=True)
    expect(reader.stdout.readline().strip() == "ready", "the line reader does not listen")
    program = program_with(h, "com10", tables.LODZ)
    # From the grid, seven Tabs reach COM1, the checked port, and Down goes
    # on to COM2, COM3 and the fourth choice, which opens the chooser.
    keys_to(program.main, *["Tab"] * 7, "Down", "Down", "Down")
    chooser = wait_window("^Wybór portu$", 60)
    if chooser is None:
        h.shot("com10-no-chooser")
        reader.kill()
        raise Failed("the fourth choice opens no window titled Wybór portu")
    com10.listed = h.read_until("com10-chooser", chooser, "COM10")
    keys_to(chooser, "ctrl+a", "C", "O", "M", "1", "0", "Return")
    com10.chooser_closed = wait_gone(chooser, 10)
    time.sleep(0.5)
    com10.choice = h.read_until("com10-chosen", program.main, "COM10", part=(680, 330, 90, 30))
    h.guard()
    keys_to(program.main, "alt+p")
    close_box("^Information$")
    try:
        reader.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        reader.kill()
        reader.communicate()
    com10.received = received.read_bytes() if received.exists() else b""
    return com10


@check("the port chooser lists COM10")
def chooser_lists_com10(h):
    com10 = h.shared(com10_run)
    expect(text_has(com10.listed, "COM10"), "read: " + com10.listed)
    return "read: " + com10.listed


@check("the fourth choice shows COM10")
def fourth_choice_shows_com10(h):
    com10 = h.shared(com10_run)
    expect(com10.chooser_closed, "the port chooser stays open after COM10 and Enter")
    expect(text_has(com10.choice, "COM10"), "read: " + com10.choice)
    return "read: " + com10.choice


@check("the run on COM10 sends the records into it")
def run_on_com10(h):
    com10 = h.shared(com10_run)
    wanted = h.shared(expected_stream)[:COM10_RECORDS * 33]
    expect(com10.received == wanted,
           "received %d of %d bytes" % (len(com10.received), len(wanted)))
    return "the first %d records, byte for byte" % COM10_RECORDS


def close_window_tool(h):
    """tests/windows/close_window.c built for Windows: gives a window the
    close command of its menu."""
    return h.windows_tool("close_window.c")


CLOSE_RECORDS = 12


@check("during a run Alt+F4 and the window menu's Close do nothing and the records go on; "
       "the task-bar entry's Close ends the program and keeps the interrupted copy")
def closes_during_run(h):
    tool = h.shared(close_window_tool)
    received = h.results / "received-close.bin"
    reader = subprocess.Popen(
        [str(h.tool("programator_line_reader")), os.environ["PROGRAMATOR_WINE_COM1_FAR"],
         str(received), str(h.results / "received-close-times.txt"),
         str(CLOSE_RECORDS * 33), "90"], stdout=subprocess.PIPE,
        stderr=open(h.results / "reader-close.log", "w"), text=True)
    expect(reader.stdout.readline().strip() == "ready", "the line reader does not listen")
    program = program_with(h, "close", tables.LODZ)
    h.guard()
    keys_to(program.main, "alt+p")
    close_box("^Information$")
    until = time.monotonic() + 10
    while time.monotonic() < until and (not received.exists() or received.stat().st_size < 66):
        time.sleep(0.1)
    keys_to(program.main, "alt+F4")
    time.sleep(1)
    closed = h.wine(tool, "title", "   Programator")
    time.sleep(1)
    h.shot("close-during-run")
    expect(closed.returncode == 0, "no main window to close: " + closed.stdout.strip())
    expect(program.process.poll() is None and window_exists(program.main),
           "a close during the run ended the program")
    try:
        reader.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        reader.kill()
        reader.communicate()
    sent = received.read_bytes() if received.exists() else b""
    wanted = h.shared(expected_stream)[:CLOSE_RECORDS * 33]
    expect(sent == wanted, "after the closes %d of %d bytes" % (len(sent), len(wanted)))

    entry = h.wine(tool, "class", "ProgramatorTaskbarEntry")
    expect(entry.returncode == 0, "no task-bar entry: " + entry.stdout.strip())
    try:
        status = program.process.wait(15)
    except subprocess.TimeoutExpired:
        h.shot("close-entry-stays")
        raise Failed("the task-bar entry's Close does not end the program")
    expect(status == 0, "the program ended with status %d" % status)
    users = Path(os.environ["WINEPREFIX"]) / "drive_c" / "users"
    copies = sorted(users.glob("*/AppData/Local/Programator/kopie/*/*_przerwana-*.dat"))
    expect(len(copies) == 1, "%d interrupted copies" % len(copies))
    kept = copies[0].read_bytes()
    expect(kept == tables.LODZ, tables.difference(kept, tables.LODZ))
    return "%d records past the closes; ended by the entry, %s kept" % (CLOSE_RECORDS,
                                                                         copies[0].name)
