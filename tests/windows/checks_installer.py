# SPDX-License-Identifier: GPL-3.0-or-later
"""The installer under wine: a silent install into Program Files with its
Start-menu entry and its entry in the list of installed programs, the
program started as the Start menu starts it, and the silent uninstaller."""

import os
import subprocess
import time
from pathlib import Path

from harness import (MAIN_WINDOW, Failed, check, close_box, expect, keys_to, STYLE_PLUGIN,
                     text_has, wait_gone, wait_window, windows_named, windows_path)
import tables

PORTS = []

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Programator"
INSTALLED_FILES = ["programator.exe", "programator-cli.exe", "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll",
                   "Qt6PrintSupport.dll", "platforms/qwindows.dll",
                   "styles/" + STYLE_PLUGIN, "translations/qtbase_pl.qm", "qt.conf", "libstdc++-6.dll", "libgcc_s_seh-1.dll",
                   "libwinpthread-1.dll", "README.txt", "LICENSE.txt", "uninstall.exe",
                   "podrecznik/index.html", "podrecznik/podrecznik.css",
                   "podrecznik/img/okno-start.png"] + [
    "licenses/" + name for name in [
        "GCC-runtime-exception-3.1.txt", "LGPL-3.0.txt", "Qt-third-party.txt", "SOURCES.txt",
        "gcc-mingw-w64-copyright.txt", "mingw-w64-copyright.txt",
        "programator-2.0-source.tar.gz", "qt6-base-copyright.txt",
        "qt6-translations-copyright.txt", "winpthreads.txt", "zlib-copyright.txt"]]
SHORTCUT_NAME = "Programator elektronicznej książki telefonicznej.lnk"


class Places:
    def __init__(self):
        prefix = Path(os.environ["WINEPREFIX"])
        users = [p for p in (prefix / "drive_c" / "users").iterdir() if p.name != "Public"]
        self.user = users[0].name
        self.drive_c = prefix / "drive_c"
        self.install_dir = self.drive_c / "Program Files" / "Programator"
        self.documents = users[0] / "Documents"
        # The entry is in the Start menu of all users.
        self.shortcut = (self.drive_c / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" /
                         "Programs" / SHORTCUT_NAME)


def export_key(h):
    """The uninstall key as text, or None when there is none."""
    exported = h.work / "key.reg"
    exported.unlink(missing_ok=True)
    result = h.wine("reg", "export", UNINSTALL_KEY, windows_path(exported), "/y")
    if result.returncode != 0 or not exported.is_file() or exported.stat().st_size == 0:
        return None
    return exported.read_bytes().decode("utf-16").replace("\r", "")


def installed(h):
    """The program installed with the installer's /S."""
    places = Places()
    result = h.wine(h.setup, "/S", timeout=300)
    (h.results / "setup.log").write_text(result.stdout + result.stderr)
    expect(result.returncode == 0, "the installer ended with status %d" % result.returncode)
    return places


@check('installer\'s pages: the licence, the folder, the finish page with "Uruchom program", '
       'which starts the program')
def installer_pages(h):
    # As a user clicks through them: the licence, the folder, the files, the
    # finish page, whose "Uruchom program" starts the program through its
    # Start-menu entry.
    setup = h.start([h.setup], h.folder("setup-pages"), "setup-pages.log")
    window = wait_window(r"Programator elektronicznej.*2\.0", 120)
    expect(window is not None, "no installer window")
    time.sleep(2)
    licence = h.read_until("installer-1-licence", window, "GNU GENERAL PUBLIC LICENSE")
    keys_to(window, "Return")
    time.sleep(2)
    h.shot("installer-2-folder")
    keys_to(window, "Return")
    # The files page goes on to the finish page by itself.
    time.sleep(8)
    finish = h.read_until("installer-3-finish", window, "Uruchom program")
    keys_to(window, "Return")
    expect(text_has(licence, "GNU GENERAL PUBLIC LICENSE"), "licence page reads: " + licence)
    expect(text_has(finish, "Uruchom program"), "finish page reads: " + finish)
    # The program that the finish page started: none of the windows there
    # were before the installer.
    started = wait_window(MAIN_WINDOW, 120, setup.others + [window])
    expect(started is not None, "the finish page starts no program")
    h.shot("installer-4-started")
    close_box("^programator$")
    keys_to(started, "alt+F4")
    expect(wait_gone(started, 15), "the started program does not close")
    return "screenshots installer-*.png"


@check("installer /S installs into Program Files\\Programator")
def installs_files(h):
    places = h.shared(installed)
    missing = [f for f in INSTALLED_FILES if not (places.install_dir / f).is_file()]
    expect(not missing, "missing: " + " ".join(missing))
    files = sorted(str(p.relative_to(places.install_dir))
                   for p in places.install_dir.rglob("*") if p.is_file())
    (h.results / "installed-files.txt").write_text("\n".join(files) + "\n")
    return "%d files" % len(files)


@check("programator-cli.exe: a console program beside programator.exe, --help in Polish")
def command_line_program(h):
    places = h.shared(installed)
    cli = places.install_dir / "programator-cli.exe"
    result = h.wine(cli, "--help", timeout=60, cwd=h.folder("cli"))
    (h.results / "cli-help.log").write_text(result.stdout + result.stderr)
    headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(cli)], capture_output=True,
                             text=True).stdout
    subsystem = next((line.split(None, 1)[1] for line in headers.splitlines()
                      if line.startswith("Subsystem")), "")
    expect(result.returncode == 0 and "Użycie: programator-cli POLECENIE" in result.stdout and
           "(Windows CUI)" in subsystem,
           "status %d, subsystem %s" % (result.returncode, subsystem))


@check("Start-menu entry of all users exists, runs programator.exe in %USERPROFILE%\\Documents")
def start_menu_entry(h):
    places = h.shared(installed)
    if not places.shortcut.is_file():
        links = [str(p) for p in places.shortcut.parents[4].rglob("*.lnk")]
        raise Failed("no %s; links: %s" % (places.shortcut, " ".join(links)))
    # The working folder is one of the link's UTF-16 strings.
    strings = subprocess.run(["strings", "-e", "l", str(places.shortcut)], capture_output=True,
                             text=True).stdout.splitlines()
    (h.results / "shortcut-strings.txt").write_text("\n".join(strings) + "\n")
    expect("%USERPROFILE%\\Documents" in strings, "strings: " + "|".join(strings))
    expect(any("C:\\Program Files\\Programator\\programator.exe" in s for s in strings),
           "strings: " + "|".join(strings))


@check("list of installed programs: Uninstall\\Programator with name, version 2.0, publisher, "
       "uninstaller, icon")
def uninstall_key(h):
    h.shared(installed)
    key = export_key(h)
    expect(key is not None, "no key " + UNINSTALL_KEY)
    (h.results / "uninstall-key.txt").write_text(key)
    values = key.splitlines()
    wanted = ['"DisplayName"="Programator elektronicznej książki telefonicznej"',
              '"DisplayVersion"="2.0"', '"Publisher"="Programator developers"',
              '"UninstallString"="\\"C:\\\\Program Files\\\\Programator\\\\uninstall.exe\\""',
              '"DisplayIcon"="C:\\\\Program Files\\\\Programator\\\\programator.exe,0"']
    missing = [value for value in wanted if value not in values]
    expect(not missing, "missing " + " ".join(missing))


@check("installed again over itself: one Start-menu entry, one entry in the list of programs")
def installed_again(h):
    places = h.shared(installed)
    result = h.wine(h.setup, "/S", timeout=300)
    (h.results / "setup-again.log").write_text(result.stdout + result.stderr)
    entries = list(places.drive_c.rglob("Programator elektronicznej*.lnk"))
    listed = h.wine("reg", "query", r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                    "/s").stdout
    keys = [line for line in listed.splitlines()
            if "DisplayName" in line and "Programator elektronicznej" in line]
    expect(len(entries) == 1 and len(keys) == 1,
           "%d Start-menu entries, %d uninstall keys" % (len(entries), len(keys)))


@check("installer and uninstaller refuse while the program runs")
def refused_while_running(h):
    places = h.shared(installed)
    program = h.start([r"C:\Program Files\Programator\programator.exe"], places.install_dir,
                      "running-copy.log")
    expect(program.wait_main() is not None, "the installed program has no window")
    setup = h.wine(h.setup, "/S", timeout=300)
    (h.results / "setup-while-running.log").write_text(setup.stdout + setup.stderr)
    # _?= makes the uninstaller wait for its end; it must stand unquoted at
    # the end of the command line, which a batch file keeps as written.
    batch = h.work / "uninstall-wait.bat"
    batch.write_bytes(b'@"C:\\Program Files\\Programator\\uninstall.exe" /S _?=C:\\Program '
                      b'Files\\Programator\r\nexit /b %errorlevel%\r\n')
    uninstall = h.wine("cmd", "/c", windows_path(batch), timeout=300)
    (h.results / "uninstall-while-running.log").write_text(uninstall.stdout + uninstall.stderr)
    still_there = (places.install_dir / "Qt6Core.dll").is_file()
    running = program.main in windows_named(MAIN_WINDOW)
    expect(setup.returncode == 2 and uninstall.returncode == 2 and still_there and running,
           "exit codes %d and %d, files %s, program %s" % (
               setup.returncode, uninstall.returncode, "kept" if still_there else "gone",
               "running" if running else "gone"))
    close_box("^programator$")
    return "exit codes %d and %d" % (setup.returncode, uninstall.returncode)


@check("Start-menu entry starts the program in Documents")
def start_menu_run(h):
    places = h.shared(installed)
    saved = places.documents / "dane.dat"
    saved.unlink(missing_ok=True)
    program = h.start(["start", "/unix", places.shortcut], h.folder("shortcut"),
                      "shortcut-run.log")
    expect(program.wait_main() is not None, "no window")
    close_box("^programator$")
    keys_to(program.main, "alt+z")
    close_box("^Information$")
    program.close()
    expect(saved.is_file() and saved.read_bytes() == tables.EMPTY,
           "Documents: %s" % " ".join(p.name for p in places.documents.iterdir()))
    return "dane.dat saved there"


def uninstalled(h):
    """The installed program removed with the uninstaller's /S, a dane.dat
    in Documents from before."""
    places = h.shared(installed)
    (places.documents / "dane.dat").write_bytes(tables.LODZ)
    result = h.wine(places.install_dir / "uninstall.exe", "/S", timeout=120)
    (h.results / "uninstall.log").write_text(result.stdout + result.stderr)
    # The uninstaller runs from a copy of itself in the temporary folder and
    # removes the program after the first one has ended.
    until = time.monotonic() + 90
    while places.install_dir.exists() and time.monotonic() < until:
        time.sleep(0.2)
    return places


@check("uninstaller /S removes files, Start-menu entry and Uninstall key")
def uninstall_removes(h):
    places = h.shared(uninstalled)
    left = []
    if places.install_dir.exists():
        left += [str(p.relative_to(places.install_dir)) for p in places.install_dir.rglob("*")]
    if places.shortcut.exists():
        left.append("the Start-menu entry")
    if export_key(h) is not None:
        left.append("the key " + UNINSTALL_KEY)
    expect(not left, "left: " + " ".join(left))


@check("uninstaller keeps dane.dat in Documents")
def uninstall_keeps_data(h):
    places = h.shared(uninstalled)
    data = places.documents / "dane.dat"
    expect(data.is_file() and data.read_bytes() == tables.LODZ, "dane.dat is gone or changed")
