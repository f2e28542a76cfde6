# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the licences folder of the Windows package.

scripts/build-windows.sh runs it once the program's files are staged:

    python3 gather_licenses.py --stage <Programator folder> --qt-cache <dir>
        --source-dir <clone> --version 2.0 --epoch <seconds>
        --program-options "<how programator.exe was built>"
        -- <place of each shipped file in the folder> ...

It writes <stage>/licenses/ with SOURCES.txt, which names every shipped
file, its licence, the exact Debian source package and version it comes from
and the options it was built with, and beside it the licence texts and
notices that go with those files: the LGPL-3.0 of Qt, the notices of the
code that Qt carries inside (from Qt's own attribution files), the GCC
Runtime Library Exception of the C++ runtime, the winpthreads notices (from
Debian's mingw-w64 copyright file), the Debian copyright files of Qt and of
the mingw-w64 runtime, and the program's own source as a tar.gz (GPL-3.0
section 6). A shipped file that none of the rules below knows stops the
build, so that nothing goes out without its licence.
"""

import argparse
import fnmatch
import glob
import gzip
import io
import json
import os
import re
import subprocess
import sys
import tarfile

# Qt's attribution files of code that the shipped Qt files do not hold: other
# platforms, modules that are not built or not shipped (network, D-Bus,
# OpenGL, Vulkan, Test) and the JPEG plugin, which is not shipped.
QT_ATTRIBUTIONS_NOT_SHIPPED = {
    "VulkanMemoryAllocator": "Vulkan is not built",
    "android-native-style": "Android only",
    "android-gradle-wrapper": "Android only",
    "forkfd": "Unix only",
    "libjpeg": "the JPEG image plugin is not shipped",
    "libpsl": "Qt Network is not built",
    "psl": "Qt Network is not built",
    "pixman": "ARM NEON only",
    "vera_font": "WebAssembly only",
    "dejayvu": "WebAssembly only",
    "xcb-xinput": "X11 only",
    "qeventdispatcher_cf": "macOS only",
    "cocoa-platform-plugin": "macOS only",
    "libdbus-1-headers": "Qt D-Bus is not built",
    "opengl-headers": "OpenGL is not built",
    "opengl-es2-headers": "OpenGL is not built",
    "vulkan-xml-spec": "Vulkan is not built",
    "valgrind": "Qt Test is not shipped",
    "cycle": "Qt Test is not shipped",
    "linuxperf": "Qt Test is not shipped",
    "catch2": "Qt Test is not shipped",
    "vulkanmemoryallocator": "Vulkan is not built",
    "psl-data": "Qt Network is not built",
}
# The ids above that only one of the Qt versions built here names (Debian
# 12's Qt 6.4, Debian 13's Qt 6.8); the others are in both.
QT_ATTRIBUTIONS_OF_ONE_VERSION = {
    "VulkanMemoryAllocator": "6.4",
    "psl": "6.4",
    "vera_font": "6.4",
    "catch2": "6.8",
    "vulkanmemoryallocator": "6.8",
    "psl-data": "6.8",
}

# The shipped files by kind: a pattern of their place in the folder.
KINDS = [
    ("programator*.exe", "program"),
    # The users' manual, the program's own text and pictures.
    ("podrecznik/*", "program"),
    # Qt's settings of the program (packaging/windows/qt.conf).
    ("qt.conf", "program"),
    ("Qt6*.dll", "qt"),
    ("*/*.dll", "qt-plugin"),
    ("libstdc++-6.dll", "gcc"),
    ("libgcc_s_seh-1.dll", "gcc"),
    ("libwinpthread-1.dll", "winpthreads"),
    ("translations/qtbase_*.qm", "qt-translation"),
]

GCC_RUNTIME = "/usr/lib/gcc/x86_64-w64-mingw32"
GCC_COPYRIGHT = "/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright"
MINGW_COPYRIGHT = "/usr/share/doc/mingw-w64-x86-64-dev/copyright"
ZLIB_COPYRIGHT = "/usr/share/doc/libz-mingw-w64-dev/copyright"
# Debian 13's Qt Core is libqt6core6t64, Debian 12's libqt6core6.
QT_COPYRIGHT = next((path for path in ("/usr/share/doc/libqt6core6t64/copyright",
                                       "/usr/share/doc/libqt6core6/copyright")
                     if os.path.exists(path)), "/usr/share/doc/libqt6core6/copyright")
QT_TRANSLATIONS_COPYRIGHT = "/usr/share/doc/qt6-translations-l10n/copyright"


def die(message):
    print(f"gather_licenses: {message}", file=sys.stderr)
    sys.exit(1)


def windows_text(text):
    """UTF-8 with a byte order mark and CR LF line ends, as Notepad wants."""
    text = text.replace("\r\n", "\n")
    return b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8")


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            return file.read()
    except OSError as error:
        die(f"cannot read {path}: {error}")


def debian_package(query):
    """Binary package, its version, its source package and source version."""
    out = subprocess.run(
        ["dpkg-query", "-W", "-f=${Package}\t${Version}\t${source:Package}\t${source:Version}", query],
        capture_output=True, text=True)
    if out.returncode != 0 or not out.stdout:
        die(f"dpkg-query knows no {query}")
    return out.stdout.split("\t")


def package_of_file(path):
    out = subprocess.run(["dpkg", "-S", os.path.realpath(path)], capture_output=True, text=True)
    if out.returncode != 0:
        die(f"no Debian package holds {path}")
    return out.stdout.split(":")[0].strip()


def built_using(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Built-Using}", package], capture_output=True, text=True)
    return out.stdout.strip()


def gcc_version():
    """The cross compiler, as its Debian package names it."""
    package, version, _, _ = debian_package("g++-mingw-w64-x86-64-posix")
    return f"{package} {version}"


def read_qt_stamp(qt_cache):
    """The Debian version, the configure line and Debian's patches applied to
    the source of the cached Qt build."""
    stamp = read_text(os.path.join(qt_cache, "complete.stamp"))
    version = re.search(r"^qt6-base (\S+)$", stamp, re.M)
    configure = re.search(r"^configure (.*)$", stamp, re.M)
    patches = re.search(r"^patches(( \S+)*)$", stamp, re.M)
    own_patches = re.search(r"^own patches(( \S+)*)$", stamp, re.M)
    if not version or not configure or not patches or not own_patches:
        die(f"{qt_cache}/complete.stamp names no qt6-base version, configure line or patches")
    # The cache's own paths say nothing about the build.
    options = configure.group(1).replace(qt_cache + "/", "<build>/")
    return version.group(1), options, patches.group(1).split(), own_patches.group(1).split()


def wrapped(words, indent, width=72):
    """The words on lines of at most width characters, each line indented."""
    lines, line = [], indent
    for word in words:
        if line.strip() and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = indent
        line += (" " if line.strip() else "") + word
    return "\n".join(lines + [line]) + "\n"


def load_attributions(path):
    # Qt's attribution files allow line breaks inside strings and name a key
    # twice (the last one counts).
    with open(path, encoding="utf-8") as file:
        data = json.loads(file.read(), strict=False)
    return data if isinstance(data, list) else [data]


def qt_third_party(qt_source, qt_version):
    """The text of the notices of the code inside the shipped Qt files."""
    qt_minor = ".".join(qt_version.split(".")[:2])
    files = sorted(glob.glob(os.path.join(qt_source, "src", "**", "qt_attribution.json"), recursive=True))
    if not files:
        die(f"no qt_attribution.json in {qt_source}/src")
    shipped, left_out = [], []
    for path in files:
        for entry in load_attributions(path):
            entry_id = entry.get("Id", "")
            if entry_id in QT_ATTRIBUTIONS_NOT_SHIPPED:
                left_out.append((entry_id, QT_ATTRIBUTIONS_NOT_SHIPPED[entry_id]))
            else:
                shipped.append((os.path.dirname(path), entry))
    known = {entry.get("Id") for _, entry in shipped} | {name for name, _ in left_out}
    stale = sorted(name for name in set(QT_ATTRIBUTIONS_NOT_SHIPPED) - known
                   if QT_ATTRIBUTIONS_OF_ONE_VERSION.get(name, qt_minor) == qt_minor)
    if stale:
        die(f"Qt's source no longer names {', '.join(stale)}: check the list of code not shipped")

    out = io.StringIO()
    out.write("Code by others inside the Qt files of this folder\n")
    out.write("=================================================\n\n")
    out.write("Qt Core, Qt GUI and Qt Widgets carry code of other projects, which Qt's\n")
    out.write("source names in its attribution files (qt_attribution.json). These are\n")
    out.write("their notices and licence texts, taken from the source Qt was built from.\n\n")
    for directory, entry in shipped:
        name = entry.get("Name", entry.get("Id"))
        out.write("-" * 72 + "\n")
        out.write(f"{name}\n")
        for key, label in (("Version", "Version"), ("QtUsage", "Used"), ("LicenseId", "Licence"),
                           ("Homepage", "Home page")):
            if entry.get(key):
                value = " ".join(str(entry[key]).split())
                out.write(f"{label}: {value}\n")
        source_place = os.path.relpath(directory, qt_source)
        out.write(f"In Qt's source: {source_place}\n")
        if entry.get("Copyright"):
            # A text, or (Qt 6.8) a list of its lines.
            copyright_text = entry["Copyright"]
            if isinstance(copyright_text, list):
                copyright_text = "\n".join(copyright_text)
            out.write("\n" + copyright_text.strip() + "\n")
        license_files = entry.get("LicenseFiles") or ([entry["LicenseFile"]] if entry.get("LicenseFile") else [])
        for license_file in license_files:
            out.write("\n" + read_text(os.path.join(directory, license_file)).strip() + "\n")
        if not license_files:
            out.write(f"\nLicence: {entry.get('License', 'public domain')}\n")
        out.write("\n")
    out.write("-" * 72 + "\n")
    out.write("Not in the shipped files, so not listed above:\n")
    for entry_id, reason in sorted(left_out):
        out.write(f"  {entry_id}: {reason}\n")
    return out.getvalue(), [entry.get("Name", entry.get("Id")) for _, entry in shipped]


def gcc_runtime_exception():
    text = read_text(GCC_COPYRIGHT)
    match = re.search(r"^GCC RUNTIME LIBRARY EXCEPTION\n.*?requirements of the license of GCC\.\n", text,
                      re.M | re.S)
    if not match:
        die(f"{GCC_COPYRIGHT} holds no GCC Runtime Library Exception")
    return match.group(0)


def winpthreads_notices():
    """The paragraphs of Debian's mingw-w64 copyright file about winpthreads,
    with the licences they name."""
    paragraphs = re.split(r"\n\s*\n", read_text(MINGW_COPYRIGHT))
    licenses = {}
    for paragraph in paragraphs:
        if paragraph.startswith("License:") and "\n" in paragraph:
            licenses[paragraph.split("\n", 1)[0][len("License:"):].strip()] = paragraph
    out = [paragraphs[0]]
    named = []
    for paragraph in paragraphs:
        files = re.match(r"Files:(.*?)\n(?=\S)", paragraph + "\n", re.S)
        if not files or "winpthreads" not in files.group(1) or "tests_pthread" in files.group(1):
            continue
        out.append(paragraph)
        license_line = re.search(r"^License: (.*)$", paragraph, re.M)
        if license_line:
            named.append(license_line.group(1).strip())
    if len(out) < 2:
        die(f"{MINGW_COPYRIGHT} says nothing about winpthreads")
    for name in dict.fromkeys(named):
        if name in licenses:
            out.append(licenses[name])
    header = ("winpthreads (libwinpthread-1.dll)\n"
              "=================================\n\n"
              "The notices of winpthreads, the POSIX threads library of mingw-w64, from\n"
              f"Debian's copyright file of mingw-w64 ({MINGW_COPYRIGHT}).\n"
              "Its tests, which are not in the library, are left out.\n\n")
    return header + "\n\n".join(out) + "\n"


def source_archive(source_dir, version, epoch, target):
    """The program's source as it was built: the files of the clone that git
    tracks or would track, as they are in the working tree, each with the
    time of the last commit, so that the same source gives the same bytes."""
    def git(*args):
        out = subprocess.run(["git", "-C", source_dir, *args], capture_output=True)
        if out.returncode != 0:
            die(f"git {' '.join(args)} failed: {out.stderr.decode(errors='replace')}")
        return out.stdout

    commit = git("rev-parse", "HEAD").decode().strip()
    dirty = bool(git("status", "--porcelain").strip())
    names = sorted({name.decode() for name in
                    git("ls-files", "-z", "--cached", "--others", "--exclude-standard").split(b"\0") if name})
    count = 0
    with open(target, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=int(epoch),
                                                  compresslevel=9) as zipped, \
            tarfile.open(fileobj=zipped, mode="w", format=tarfile.PAX_FORMAT) as tar:
        for name in names:
            path = os.path.join(source_dir, name)
            if not os.path.isfile(path) or os.path.islink(path):
                continue
            info = tarfile.TarInfo(f"programator-{version}/{name}")
            info.size = os.path.getsize(path)
            info.mtime = int(epoch)
            info.mode = 0o755 if os.access(path, os.X_OK) else 0o644
            info.uname = info.gname = ""
            with open(path, "rb") as file:
                tar.addfile(info, file)
            count += 1
    return commit, dirty, count


def kind_of(place):
    for pattern, kind in KINDS:
        if fnmatch.fnmatchcase(place, pattern):
            return kind
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stage", required=True)
    parser.add_argument("--qt-cache", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--epoch", required=True)
    parser.add_argument("--program-options", required=True)
    parser.add_argument("places", nargs="+")
    args = parser.parse_args()

    out_dir = os.path.join(args.stage, "licenses")
    os.makedirs(out_dir, exist_ok=True)
    qt_source = os.path.join(args.qt_cache, "source")
    qt_version, qt_options, qt_patches, own_qt_patches = read_qt_stamp(args.qt_cache)
    qt_lgpl = os.path.join(qt_source, "LICENSES", "LGPL-3.0-only.txt")

    kinds = {}
    for place in args.places:
        kind = kind_of(place)
        if kind is None:
            die(f"no licence is known for the shipped file {place}: add it to gather_licenses.py")
        kinds.setdefault(kind, []).append(place)

    written = {}

    def write(name, text):
        with open(os.path.join(out_dir, name), "wb") as file:
            file.write(windows_text(text))
        written[name] = True

    third_party, third_party_names = qt_third_party(qt_source, qt_version)
    write("LGPL-3.0.txt", read_text(qt_lgpl))
    write("Qt-third-party.txt", third_party)
    write("qt6-base-copyright.txt", read_text(QT_COPYRIGHT))
    write("GCC-runtime-exception-3.1.txt", gcc_runtime_exception())
    write("gcc-mingw-w64-copyright.txt", read_text(GCC_COPYRIGHT))
    write("winpthreads.txt", winpthreads_notices())
    write("mingw-w64-copyright.txt", read_text(MINGW_COPYRIGHT))
    write("zlib-copyright.txt", read_text(ZLIB_COPYRIGHT))
    if kinds.get("qt-translation"):
        write("qt6-translations-copyright.txt", read_text(QT_TRANSLATIONS_COPYRIGHT))
    archive_name = f"programator-{args.version}-source.tar.gz"
    commit, dirty, source_files = source_archive(args.source_dir, args.version, args.epoch,
                                                 os.path.join(out_dir, archive_name))

    gcc_package = package_of_file(
        subprocess.run(["x86_64-w64-mingw32-g++-posix", "-print-file-name=libstdc++-6.dll"], capture_output=True,
                       text=True).stdout.strip())
    gcc_binary, gcc_binary_version, gcc_source, gcc_source_version = debian_package(gcc_package)
    pthread_package = package_of_file(
        subprocess.run(["x86_64-w64-mingw32-g++-posix", "-print-file-name=libwinpthread-1.dll"],
                       capture_output=True, text=True).stdout.strip())
    pthread_binary, pthread_binary_version, pthread_source, pthread_source_version = debian_package(pthread_package)

    zlib_binary, zlib_binary_version, zlib_source, zlib_source_version = debian_package("libz-mingw-w64-dev")

    s = io.StringIO()
    s.write(f"Programator elektronicznej książki telefonicznej {args.version} for Windows:\n")
    s.write("the files of this folder, their licences and their sources\n")
    s.write("=" * 72 + "\n\n")
    s.write("Every program and library of this folder is listed below with its licence,\n")
    s.write("the source it was built from (a Debian source package, version and all,\n")
    s.write("which Debian's archive and snapshot.debian.org keep) and how it was built.\n")
    s.write("The licence texts are in this folder; LICENSE.txt beside the program is\n")
    s.write("the GNU General Public License, version 3.\n\n")

    s.write("-" * 72 + "\n")
    s.write("\n".join(kinds.get("program", [])) + "\n")
    s.write("  The program itself.\n")
    s.write("  Licence: GPL-3.0-or-later (LICENSE.txt).\n")
    s.write(f"  Source: {archive_name} in this folder, the complete source of this\n")
    s.write(f"    build ({source_files} files; commit {commit}{', with changes not yet committed' if dirty else ''}).\n")
    s.write("    Build it as its docs/dev/windows.md says (scripts/build-windows.sh).\n")
    s.write(f"  Built with: {gcc_version()},\n")
    s.write(f"    {args.program_options}\n\n")

    s.write("-" * 72 + "\n")
    s.write("zlib, linked into programator.exe and programator-cli.exe\n")
    s.write("  The compression library that unpacks a workbook a spreadsheet saved.\n")
    s.write("  Licence: Zlib (Debian's copyright file: zlib-copyright.txt).\n")
    s.write(f"  Source: Debian's source package {zlib_source}, version {zlib_source_version}\n")
    s.write(f"    (binary package {zlib_binary} {zlib_binary_version}, its static library),\n")
    s.write("    as Debian built it.\n\n")

    qt_files = kinds.get("qt", []) + kinds.get("qt-plugin", [])
    if qt_files:
        s.write("-" * 72 + "\n")
        s.write("\n".join(qt_files) + "\n")
        s.write("  Qt 6, the window library, used under the GNU Lesser General Public\n")
        s.write("  License, version 3 (LGPL-3.0-only, LGPL-3.0.txt, which adds to the GPL\n")
        s.write("  version 3 in LICENSE.txt). The program uses these DLLs as they are and\n")
        s.write("  loads them from this folder, so they can be replaced by a build of your\n")
        s.write("  own of the same Qt version.\n")
        s.write(f"  Source: Debian's source package qt6-base, version {qt_version}\n")
        s.write(f"    (qt6-base_{qt_version}.dsc, from deb.debian.org or snapshot.debian.org),\n")
        if qt_patches:
            s.write("    with Debian's patches of it applied (debian/patches/ in it, as\n")
            s.write("    dpkg-source -x applies them):\n")
            s.write(wrapped([name + "," for name in qt_patches[:-1]] + [qt_patches[-1] + "."],
                            "      "))
        else:
            s.write("    unchanged by Debian's patches.\n")
        for name in own_qt_patches:
            s.write(f"    Then packaging/windows/{name} of the program's source\n")
            s.write(f"    ({archive_name} in this folder) is applied.\n")
        s.write("    Debian's copyright file of it: qt6-base-copyright.txt.\n")
        s.write("  Built with scripts/build-qt-windows.sh of the program's source, with\n")
        s.write(f"    {gcc_version()}:\n")
        s.write(f"    configure {qt_options}\n")
        s.write("  Inside Qt, built into Qt6Core.dll and Qt6Gui.dll, is code of other\n")
        s.write("    projects under their own licences (Qt-third-party.txt):\n")
        for name in third_party_names:
            s.write(f"    - {name}\n")
        s.write("\n")

    if kinds.get("qt-translation"):
        stamp = read_text(os.path.join(args.qt_cache, "translations.stamp"))
        translations = re.search(r"^qt6-translations (\S+)$", stamp, re.M)
        lrelease = re.search(r"^lrelease (.+)$", stamp, re.M)
        if not translations or not lrelease:
            die(f"{args.qt_cache}/translations.stamp names no qt6-translations version or lrelease")
        s.write("-" * 72 + "\n")
        s.write("\n".join(kinds["qt-translation"]) + "\n")
        s.write("  Qt's own texts in Polish (dialogs, menus, the names of keys), loaded by\n")
        s.write("  the program at start. Licence: GPL-3.0-only with The Qt Company GPL\n")
        s.write("  Exception 1.0 (the GPL in LICENSE.txt; the exception and Debian's\n")
        s.write("  copyright file: qt6-translations-copyright.txt).\n")
        s.write(f"  Source: Debian's source package qt6-translations, version {translations.group(1)}\n")
        s.write(f"    (qt6-translations_{translations.group(1)}.dsc), of the same Qt version as\n")
        s.write("    the DLLs: translations/qtbase_pl.ts in it, unchanged.\n")
        s.write(f"  Built with lrelease of {lrelease.group(1)}\n")
        s.write("    (scripts/build-qt-windows.sh).\n\n")

    if kinds.get("gcc"):
        s.write("-" * 72 + "\n")
        s.write("\n".join(kinds["gcc"]) + "\n")
        s.write("  The GCC runtime: the C++ standard library and the support library of\n")
        s.write("  the compiler. Licence: GPL-3.0-or-later WITH GCC-exception-3.1 (the GPL\n")
        s.write("  in LICENSE.txt with the GCC Runtime Library Exception,\n")
        s.write("  GCC-runtime-exception-3.1.txt; Debian's copyright file:\n")
        s.write("  gcc-mingw-w64-copyright.txt).\n")
        s.write(f"  Source: Debian's source package {gcc_source}, version {gcc_source_version}\n")
        s.write(f"    (binary package {gcc_binary} {gcc_binary_version}), as Debian built it\n")
        s.write(f"    from the GCC source of {built_using(gcc_binary) or 'gcc'}.\n\n")

    if kinds.get("winpthreads"):
        s.write("-" * 72 + "\n")
        s.write("\n".join(kinds["winpthreads"]) + "\n")
        s.write("  winpthreads, the POSIX threads library of mingw-w64. Licence: MIT\n")
        s.write("  (Expat) and BSD-3-Clause notices (winpthreads.txt; Debian's copyright\n")
        s.write("  file: mingw-w64-copyright.txt).\n")
        s.write(f"  Source: Debian's source package {pthread_source}, version {pthread_source_version}\n")
        s.write(f"    (binary package {pthread_binary} {pthread_binary_version}), as Debian built it.\n\n")

    s.write("-" * 72 + "\n")
    s.write("The texts of this folder:\n")
    for name in sorted(list(written) + [archive_name]):
        s.write(f"  {name}\n")
    write("SOURCES.txt", s.getvalue())
    for name in written:
        os.utime(os.path.join(out_dir, name), (int(args.epoch), int(args.epoch)))


if __name__ == "__main__":
    main()
