# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows packages' files, as scripts/build-windows.sh writes them: the
zip and the program in it. Needs neither wine nor a display."""

import subprocess
import zipfile

from harness import check, expect

WINE = False
DISPLAY = False

EXPECTED_ZIP = [
    "Programator/LICENSE.txt",
    "Programator/Qt6Core.dll",
    "Programator/Qt6Gui.dll",
    "Programator/Qt6Widgets.dll",
    "Programator/README.txt",
    "Programator/libgcc_s_seh-1.dll",
    "Programator/libstdc++-6.dll",
    "Programator/libwinpthread-1.dll",
    "Programator/platforms/qwindows.dll",
    "Programator/programator.exe",
    "Programator/styles/qwindowsvistastyle.dll",
]


def member(h, name):
    with zipfile.ZipFile(h.zip_file) as package:
        return package.read(name)


@check("zip holds programator.exe, the Qt and runtime DLLs, the plugins, README.txt and "
       "LICENSE.txt")
def zip_files(h):
    with zipfile.ZipFile(h.zip_file) as package:
        files = sorted((i for i in package.infolist() if not i.is_dir()),
                       key=lambda i: i.filename.encode())
    names = [i.filename for i in files]
    expect(names == EXPECTED_ZIP, "holds %s" % " ".join(names))
    return "%d bytes, %d unpacked" % (h.zip_file.stat().st_size, sum(i.file_size for i in files))


@check("README.txt has CR LF line ends")
def readme_line_ends(h):
    text = member(h, "Programator/README.txt")
    lines = text.split(b"\n")
    if lines[-1] == b"":
        lines.pop()
    bare = [n + 1 for n, line in enumerate(lines) if not line.endswith(b"\r")]
    expect(not bare, "lines without CR: %s" % bare[:10])
    expect("Programator elektronicznej".encode() in text, "not the program's README")
    return "%d lines" % len(lines)


@check("programator.exe: window subsystem (no console), icon, version 2.0 with the Polish "
       "description, manifest")
def program_resources(h):
    exe = h.work / "programator.exe"
    exe.write_bytes(member(h, "Programator/programator.exe"))
    resources = subprocess.run(["x86_64-w64-mingw32-windres", "-i", str(exe), "-O", "rc"],
                               capture_output=True, text=True).stdout
    headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)],
                             capture_output=True, text=True).stdout
    subsystem = next((line.split(None, 1)[1] for line in headers.splitlines()
                      if line.startswith("Subsystem")), "")
    wanted = {
        "icon": "Type: group icon",
        "FILEVERSION 2.0": "FILEVERSION 2, 0, 0, 0",
        "FileDescription": 'VALUE "FileDescription", L"Programator elektronicznej '
                           'ksi\\x0105\\x017cki telefonicznej"',
        "ProductVersion": 'VALUE "ProductVersion", "2.0"',
        "manifest": "Type: 24",
    }
    missing = [name for name, text in wanted.items() if text not in resources]
    if "(Windows GUI)" not in subsystem:
        missing.append("GUI subsystem: " + subsystem)
    expect(not missing, "missing: " + ", ".join(missing))
