# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows packages' files, as scripts/build-windows.sh writes them: the
zip and the program in it. Needs neither wine nor a display."""

import io
import re
import subprocess
import tarfile
import zipfile
from pathlib import Path

from harness import check, expect, STYLE_PLUGIN

WINE = False
DISPLAY = False

LICENSE_FILES = [
    "GCC-runtime-exception-3.1.txt",
    "LGPL-3.0.txt",
    "Qt-third-party.txt",
    "SOURCES.txt",
    "gcc-mingw-w64-copyright.txt",
    "mingw-w64-copyright.txt",
    "programator-2.0-source.tar.gz",
    "qt6-base-copyright.txt",
    "qt6-translations-copyright.txt",
    "winpthreads.txt",
    "zlib-copyright.txt",
]
# The users' manual beside the program, with the pictures its source names.
SOURCE_DIR = Path(__file__).resolve().parents[2]
MANUAL_PICTURES = sorted(set(re.findall(r"\]\((img/[^)]+\.png)\)",
                                        (SOURCE_DIR / "docs/pl/podrecznik.md").read_text())))
MANUAL_FILES = ["Programator/podrecznik/" + name for name in
                sorted(["index.html", "podrecznik.css"] + MANUAL_PICTURES)]
EXPECTED_ZIP = [
    "Programator/LICENSE.txt",
    "Programator/Qt6Core.dll",
    "Programator/Qt6Gui.dll",
    "Programator/Qt6PrintSupport.dll",
    "Programator/Qt6Widgets.dll",
    "Programator/README.txt",
    "Programator/libgcc_s_seh-1.dll",
    "Programator/libstdc++-6.dll",
    "Programator/libwinpthread-1.dll",
] + ["Programator/licenses/" + name for name in LICENSE_FILES] + [
    "Programator/platforms/qwindows.dll",
] + MANUAL_FILES + [
    "Programator/programator-cli.exe",
    "Programator/programator.exe",
    "Programator/qt.conf",
    "Programator/styles/" + STYLE_PLUGIN,
    "Programator/translations/qtbase_pl.qm",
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


@check("podrecznik/index.html, the users' manual, shows every picture from the zip")
def manual_pages(h):
    page = member(h, "Programator/podrecznik/index.html").decode()
    shown = sorted(set(re.findall(r'src="(img/[^"]+\.png)"', page)))
    expect(shown == MANUAL_PICTURES, "shows %s" % " ".join(shown))
    bad = [p for p in shown if not member(h, "Programator/podrecznik/" + p).startswith(b"\x89PNG")]
    expect(not bad, "no PNG: %s" % " ".join(bad))
    expect("Pierwsze uruchomienie" in page, "not the users' manual")
    return "%d pictures" % len(shown)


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


@check("licenses/: SOURCES.txt names every shipped file with its licence and source; LGPL, "
       "Qt's third-party notices, GCC exception, winpthreads, the program's source")
def licences(h):
    sources = member(h, "Programator/licenses/SOURCES.txt").decode().replace("\r", "")
    source_lines = sources.splitlines()
    missing = []
    # Every shipped file is named on a line of its own, its licence after it.
    with zipfile.ZipFile(h.zip_file) as package:
        shipped = [name[len("Programator/"):] for name in package.namelist()
                   if not name.endswith("/")]
    for place in shipped:
        if place.endswith(".txt") or place.startswith("licenses/"):
            continue
        if place not in source_lines:
            missing.append(place)
    # The Qt named is the Qt shipped: Qt6Core.dll's own version.
    qt_version = ".".join(str(part) for part in qt_core_version(h)[:3])
    for wanted in ["Debian's source package qt6-base, version %s+dfsg-" % qt_version,
                   "Debian's source package qt6-translations, version %s-" % qt_version,
                   "configure -prefix <build>/prefix -release",
                   "GPL-3.0-or-later WITH GCC-exception-3.1",
                   "Debian's source package mingw-w64, version",
                   "programator-2.0-source.tar.gz in this folder", "LGPL-3.0-only",
                   "Debian's source package qt6-translations, version",
                   "zlib, linked into programator.exe and programator-cli.exe",
                   "Debian's source package libz-mingw-w64, version"]:
        if wanted not in sources:
            missing.append(repr(wanted))
    third_party = member(h, "Programator/licenses/Qt-third-party.txt").decode().replace("\r", "")
    for wanted in ["LibPNG", "Data Compression Library (zlib)", "Freetype 2", "HarfBuzz-NG",
                   "PCRE2", "Efficient Binary-Decimal and Decimal-Binary Conversion Routines "
                   "for IEEE Doubles"]:
        if wanted not in third_party.splitlines():
            missing.append("third party: " + wanted)
    for name, wanted, what in [
            ("GCC-runtime-exception-3.1.txt", b"GCC RUNTIME LIBRARY EXCEPTION",
             "the GCC Runtime Library Exception"),
            ("LGPL-3.0.txt", b"GNU LESSER GENERAL PUBLIC LICENSE", "the LGPL text"),
            ("winpthreads.txt", b"winpthreads", "the winpthreads notices"),
            ("zlib-copyright.txt", b"zlib", "zlib's copyright file")]:
        if wanted not in member(h, "Programator/licenses/" + name):
            missing.append(what)
    archive = member(h, "Programator/licenses/programator-2.0-source.tar.gz")
    with tarfile.open(fileobj=io.BytesIO(archive)) as source:
        source_files = source.getnames()
    if "programator-2.0/app/main.cpp" not in source_files:
        missing.append("the source archive")
    expect(not missing, "missing: " + " ".join(missing))
    return "%d lines, %d source files" % (len([l for l in source_lines if l]), len(source_files))


def resources_of(h, name):
    """The file of the zip's resources as windres decompiles them."""
    path = h.work / Path(name).name
    path.write_bytes(member(h, name))
    return subprocess.run(["x86_64-w64-mingw32-windres", "-i", str(path), "-O", "rc"],
                          capture_output=True, text=True).stdout


def qt_core_version(h):
    """Qt6Core.dll's FILEVERSION, four numbers."""
    found = re.search(r"^\s*FILEVERSION (\d+), (\d+), (\d+), (\d+)$",
                      resources_of(h, "Programator/Qt6Core.dll"), re.M)
    expect(found is not None, "Qt6Core.dll has no version resource")
    return tuple(int(part) for part in found.groups())


@check("Qt6Core.dll's version resource: Qt 6.8 or later, the long-term Qt of Debian 13")
def qt_version(h):
    version = qt_core_version(h)
    expect(version[:2] >= (6, 8), "Qt6Core.dll is of Qt %d.%d.%d" % version[:3])
    return "FILEVERSION %d.%d.%d.%d" % version


@check("programator.exe: window subsystem (no console), icon, version 2.0 with the Polish "
       "description, manifest")
def program_resources(h):
    resources = resources_of(h, "Programator/programator.exe")
    exe = h.work / "programator.exe"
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
