# SPDX-License-Identifier: GPL-3.0-or-later
"""Contacts from elsewhere under wine: a phone's vCard and a Google CSV
brought in through Ctrl+O, the system's file dialog and the preview, saved
with Alt+Z; the copy of the old dane.dat in %LOCALAPPDATA%\\Programator\\kopie;
"Przywróć kopię…" bringing it back; "Zapisz jako PDF…"; a table opened
from another file and saved as a third one, dane.dat untouched."""

import os
import shutil
import subprocess
import time
from pathlib import Path

from harness import (SOURCE_DIR, Failed, Skip, check, close_box, expect, keys, keys_to, portable,
                     type_text, wait_gone, wait_window, windows_path)
import tables

PORTS = []

FIXTURES = SOURCE_DIR / "tests" / "contacts" / "fixtures"

# What the two files give the empty table (Windows-1250): the phone's cards
# from position 0, the Google rows after them; Piotr's number with an
# extension is not stored.
IMPORTED = tables.table({
    0: (b"G. \xAFu\xB3awska kom.", b"600123456"),
    1: (b"G. \xAFu\xB3awska dom.", b"221234567"),
    2: (b"Wierzbi\xEAta-Ko\xB3od", b"501222333"),
    3: (b"Bank", b"801100200"),
    4: (b"D\xB9browska kom.", b"691111222"),
    5: (b"D\xB9browska kom. 2", b"691111223"),
    6: (b"D\xB9browska dom.", b"124112233"),
    7: (b"Apteka Pod Or\xB3em", b"124220011"),
})


def import_file(h, program, name):
    """Ctrl+O, the file's Windows path typed into the file dialog, the
    preview screenshot, Enter on "Importuj"."""
    keys_to(program.main, "ctrl+o")
    dialog = wait_window("^Importuj kontakty$", 60)
    expect(dialog is not None, 'no file dialog "Importuj kontakty" after Ctrl+O')
    time.sleep(1)
    # The system's own dialog, in the system's language: kept to be looked at.
    h.shot("file-dialog-" + name)
    keys_to(dialog, "End", "shift+Home", "BackSpace")
    type_text(windows_path(program.folder / name), 40)
    keys("Return")
    preview = wait_window("^Importuj kontakty – podgląd$", 60)
    if preview is None:
        h.shot("no-preview-" + name)
        raise Failed("no preview after choosing " + name)
    time.sleep(1)
    h.shot("preview-" + name)
    keys_to(preview, "Return")
    expect(wait_gone(preview, 10), "Enter does not close the preview of " + name)


def copies_folder():
    """The copies of this prefix's user: %LOCALAPPDATA%\\Programator\\kopie."""
    users = Path(os.environ["WINEPREFIX"]) / "drive_c" / "users"
    found = sorted(users.glob("*/AppData/Local/Programator/kopie/*/folder.txt"))
    return found[0].parent if found else None


def imported(h):
    """The program in a folder whose dane.dat is the empty table, both files
    imported and saved (a fixture for Harness.shared; the program stays)."""
    folder = h.folder("contacts")
    (folder / "dane.dat").write_bytes(tables.EMPTY)
    for name in ("android_2.1_qp_utf8.vcf", "google_contacts.csv"):
        shutil.copy(FIXTURES / name, folder / name)
    program = h.start([h.shared(portable)], folder, "contacts.log")
    if program.wait_main() is None:
        raise Failed("no main window")
    time.sleep(1)
    import_file(h, program, "android_2.1_qp_utf8.vcf")
    import_file(h, program, "google_contacts.csv")
    keys_to(program.main, "alt+z")
    expect(close_box("^Information$"), 'no box "Information" after Alt+Z')
    h.shot("imported")
    return program


@check("a phone's vCard and a Google CSV through the preview, saved: dane.dat exactly as expected")
def import_and_save(h):
    program = h.shared(imported)
    saved = (program.folder / "dane.dat").read_bytes()
    expect(saved == IMPORTED, tables.difference(saved, IMPORTED))
    return "%d bytes, 8 slots; screenshots preview-*.png" % len(saved)


@check("the copies folder holds the old dane.dat: 512 bytes of CR LF")
def copy_of_old_file(h):
    h.shared(imported)
    folder = copies_folder()
    expect(folder is not None, "no Programator\\kopie folder in the user's AppData\\Local")
    copies = sorted(folder.glob("*_zapisana.dat"))
    expect(len(copies) == 1, "%d saved copies" % len(copies))
    old = copies[0].read_bytes()
    expect(old == tables.EMPTY, tables.difference(old, tables.EMPTY))
    return "%s: %d bytes" % (copies[0].name, len(old))


@check('"Przywróć kopię…" from Shift+F10 brings the old table back; Alt+Z saves it')
def restore_copy(h):
    program = h.shared(imported)
    keys_to(program.main, "shift+F10")
    time.sleep(1)
    # The entry before the last ("Pomoc").
    keys("Up", "Up", "Return")
    dialog = wait_window("^Przywróć kopię$", 60)
    expect(dialog is not None, 'no dialog "Przywróć kopię"')
    time.sleep(1)
    h.shot("restore")
    keys_to(dialog, "Return")
    expect(wait_gone(dialog, 10), "Enter does not close the dialog")
    keys_to(program.main, "alt+z")
    expect(close_box("^Information$"), 'no box "Information" after Alt+Z')
    saved = (program.folder / "dane.dat").read_bytes()
    expect(saved == tables.EMPTY, tables.difference(saved, tables.EMPTY))
    return "%d bytes; screenshot restore.png" % len(saved)


@check('"Zapisz jako PDF…": one A4 page with the imported slots (pdftotext)')
def save_pdf(h):
    if shutil.which("pdftotext") is None or shutil.which("pdfinfo") is None:
        raise Skip("no pdftotext and pdfinfo (poppler-utils)")
    program = h.shared(imported)
    # Back to the imported table: "Cofnij" takes the restore back.
    keys_to(program.main, "ctrl+z")
    keys_to(program.main, "shift+F10")
    time.sleep(1)
    # "Zapisz jako PDF…" is the sixth entry from the end, before the index's
    # tick, the submenu of the table files, the two entries of the copies
    # and "Pomoc".
    keys("Up", "Up", "Up", "Up", "Up", "Up", "Return")
    dialog = wait_window("^Zapisz jako PDF$", 60)
    expect(dialog is not None, 'no dialog "Zapisz jako PDF"')
    time.sleep(1)
    pdf = program.folder / "lista.pdf"
    keys_to(dialog, "End", "shift+Home", "BackSpace")
    type_text(windows_path(pdf), 40)
    keys("Return")
    until = time.monotonic() + 30
    while not pdf.is_file() and time.monotonic() < until:
        time.sleep(0.5)
    expect(pdf.is_file(), "no lista.pdf")
    time.sleep(1)
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True).stdout
    text = subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True,
                          text=True).stdout
    expect("Pages:           1" in info and "(A4)" in info, "pdfinfo: " + info)
    for wanted in ("Programator elektronicznej książki telefonicznej", "G. Żuławska kom.",
                   "Apteka Pod Orłem", "124220011", "Strona 1 z 1"):
        expect(wanted in text, "no %r in the PDF's text" % wanted)
    return "%d bytes, 1 page A4" % pdf.stat().st_size


# Another PC's table, on a USB stick say.
OTHER_TABLE = tables.table({
    0: (b"Druga tabela", b"111222333"),
    5: (b"Z pendrive", b"0048600700800"),
    9: (b"\xA3\xF3d\x9F Kaliska", b"426661111"),
})


def table_file_entry(h, program, letter, title, path):
    """Shift+F10, the submenu of the table files ("Pliki tabeli i XLSX", X)
    and its entry by its letter; the file's Windows path into the system's
    file dialog."""
    keys_to(program.main, "shift+F10")
    time.sleep(1)
    keys("x")
    time.sleep(0.5)
    keys(letter)
    dialog = wait_window("^%s$" % title, 60)
    expect(dialog is not None, 'no dialog "%s"' % title)
    time.sleep(1)
    keys_to(dialog, "End", "shift+Home", "BackSpace")
    type_text(windows_path(path), 40)
    keys("Return")
    expect(wait_gone(dialog, 30), 'Enter does not close the dialog "%s"' % title)
    time.sleep(1)


@check('"Otwórz tabelę z pliku…" and "Zapisz tabelę jako…": the other file\'s bytes saved '
       'as a third file, dane.dat untouched')
def open_and_save_table_file(h):
    program = h.shared(imported)
    other = program.folder / "inny.dat"
    other.write_bytes(OTHER_TABLE)
    before = (program.folder / "dane.dat").read_bytes()
    table_file_entry(h, program, "o", "Otwórz tabelę z pliku", other)
    h.shot("table-file-opened")
    saved = program.folder / "zapis.dat"
    table_file_entry(h, program, "z", "Zapisz tabelę jako", saved)
    until = time.monotonic() + 10
    while not saved.is_file() and time.monotonic() < until:
        time.sleep(0.5)
    expect(saved.is_file(), "no zapis.dat")
    written = saved.read_bytes()
    expect(written == OTHER_TABLE, tables.difference(written, OTHER_TABLE))
    after = (program.folder / "dane.dat").read_bytes()
    expect(after == before, "dane.dat changed: " + tables.difference(after, before))
    # "Cofnij" takes the opened table back whole.
    keys_to(program.main, "ctrl+z")
    return "zapis.dat: %d bytes; screenshot table-file-opened.png" % len(written)
