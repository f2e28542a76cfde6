# SPDX-License-Identifier: GPL-3.0-or-later
"""The checks of the Windows build under wine: a small harness (standard
library only) that runs one file of checks and reports each one.

    python3 tests/windows/harness.py tests/windows/checks_run.py [--results DIR]
        [--package DIR] [--tools DIR] [--test-programs DIR] [--check NAME]...

A file of checks holds functions marked @check("what is checked"), run in the
order they stand, each from a fixture of its own (a program of its own, in a
folder of its own, in a window of its own), so that one that fails leaves
the others as they were. A fixture that more checks read (the programming
run, the installed program) is made once, by the first check that asks for
it, through Harness.shared(). The file says what it needs:

    PORTS = ["--com1=pty-pair", "--com3=none"]   the port plan (wine-sandbox.sh)
    WINE = True                                  runs under wine (the default)
    DISPLAY = True                               needs a display (the default)

A file that runs under wine is started again inside scripts/wine-sandbox.sh
with its port plan; the display (Xvfb, openbox, a Polish keyboard layout) is
its own. Every Windows program starts only after the sandbox's port check has
passed; when that fails the whole file stops.

Each check prints PASS, FAIL or SKIP with what it saw. The exit status is 0
when none failed, 1 when one did, and 77 when what the checks need is missing
here (wine, a namespace of our own, the display's tools): CTest counts that
as skipped. Screenshots, logs and the bytes the checks read go into the
results folder.
"""

import argparse
import fcntl
import importlib.util
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import unicodedata
import zipfile
from pathlib import Path

SKIPPED = 77
SOURCE_DIR = Path(__file__).resolve().parents[2]
SANDBOX = SOURCE_DIR / "scripts" / "wine-sandbox.sh"
WINE_LOADER = Path("/usr/lib/wine/wine64")
# The programs a display of ours needs.
DISPLAY_TOOLS = ["Xvfb", "openbox", "xdotool", "xprop", "xdpyinfo", "xwininfo", "setxkbmap",
                 "import", "convert", "tesseract"]

MAIN_WINDOW = "Programator elektronicznej"


# The package's Qt is Debian 13's (6.8) or later, whose style plugin
# qmodernwindowsstyle.dll holds the classic "windowsvista" style that the
# program asks for.
STYLE_PLUGIN = "qmodernwindowsstyle.dll"


class Skip(Exception):
    """The check cannot be made here; it is reported and is no failure."""


class Failed(Exception):
    """The check saw something else than it expects."""


class Unsafe(Exception):
    """The COM names are not as planned: no Windows program may start."""


_checks = []


def check(title):
    """Marks a function of a checks file as a check; `title` says what holds
    when it passes. The function takes the Harness and returns a detail to
    print, or raises Failed or Skip."""
    def mark(function):
        _checks.append((function.__name__, title, function))
        return function
    return mark


def expect(condition, detail):
    if not condition:
        raise Failed(detail)


# --- Texts --------------------------------------------------------------------

# Letters OCR may read without their marks: compared without them; and the
# letter O, which it may read as the digit 0 ("C0M10"), as that digit.
_PLAIN = str.maketrans("łŁOo", "lL00")


def plain(text):
    text = unicodedata.normalize("NFKD", text.translate(_PLAIN))
    return "".join(c for c in text if not unicodedata.combining(c)).lower()


def text_has(text, *wanted):
    """Does the (OCR) text hold each of the texts wanted? Without case and
    Polish marks."""
    seen = plain(" ".join(text.split()))
    return all(plain(words) in seen for words in wanted)


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


# --- Windows on the display -------------------------------------------------------

def run(args, timeout=30, check_status=False, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, errors="replace", timeout=timeout,
                          check=check_status, **kwargs)


class Display:
    """Xvfb with openbox and the Polish keyboard layout; DISPLAY points to it."""

    def __init__(self, logs):
        self.logs = logs
        self.processes = []

    def __enter__(self):
        # Xvfb chooses a free display and writes its number; -noreset keeps
        # it from starting over (and writing again) when its last client goes.
        read_end, write_end = os.pipe()
        xvfb_log = open(self.logs / "xvfb.log", "w")
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"], pass_fds=[write_end], stdout=xvfb_log, stderr=xvfb_log)
        self.processes.append(xvfb)
        os.close(write_end)
        self.number_pipe = read_end
        number = os.read(read_end, 64).decode().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number
        until = time.monotonic() + 10
        while run(["xdpyinfo"]).returncode != 0:
            if time.monotonic() > until:
                raise RuntimeError("display %s does not answer" % os.environ["DISPLAY"])
            time.sleep(0.1)
        # openbox has been seen to miss a display that had only just come up:
        # it is started again then.
        for _ in range(3):
            openbox = subprocess.Popen(["openbox"], stdout=open(self.logs / "openbox.log", "a"),
                                       stderr=subprocess.STDOUT)
            self.processes.append(openbox)
            until = time.monotonic() + 5
            while time.monotonic() < until and openbox.poll() is None:
                if "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout:
                    break
                time.sleep(0.1)
            else:
                openbox.kill()
                continue
            break
        else:
            raise RuntimeError("openbox does not start on %s" % os.environ["DISPLAY"])
        # Polish letters are typed as a Polish user types them (AltGr+L, ...).
        # Wine reads the layout when a program starts.
        run(["setxkbmap", "pl"], check_status=True)
        time.sleep(1)
        return self

    def __exit__(self, *_):
        for process in reversed(self.processes):
            process.terminate()
        for process in self.processes:
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        os.close(self.number_pipe)


# The line of a pseudo terminal as the kernel keeps it (struct termios2):
# its speed is a number there. A wine that sets the speed as a number
# (termios2's BOTHER, as wine 10 does) leaves stty one it cannot name, and
# it says "speed 0 baud".
TCGETS2 = 0x802C542A
TERMIOS2_SIZE = 44
TERMIOS2_OUTPUT_SPEED = 40


def line_speed(port):
    """The output speed of the pseudo terminal PORT, in baud."""
    descriptor = os.open(port, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        settings = fcntl.ioctl(descriptor, TCGETS2, bytes(TERMIOS2_SIZE))
    finally:
        os.close(descriptor)
    return struct.unpack_from("I", settings, TERMIOS2_OUTPUT_SPEED)[0]


def line_settings(port):
    """stty -a of the pseudo terminal PORT, with the speed the kernel keeps."""
    text = subprocess.run(["stty", "-F", port, "-a"], capture_output=True, text=True).stdout
    return re.sub(r"speed \d+ baud", "speed %d baud" % line_speed(port), text, count=1)


def windows_named(pattern):
    """The ids of the visible windows whose name matches the pattern. The
    program's task-bar entry is a window of no size titled like its exception
    box, "programator": windows smaller than 8 x 8 pixels are left out."""
    result = run(["xdotool", "search", "--onlyvisible", "--name", pattern])
    found = []
    for window in result.stdout.split():
        info = run(["xwininfo", "-id", window]).stdout
        size = [re.search(r"^\s*%s:\s*(\d+)" % name, info, re.M) for name in ("Width", "Height")]
        if all(field is not None and int(field.group(1)) >= 8 for field in size):
            found.append(window)
    return found


def wait_window(pattern, timeout, besides=()):
    """A visible window named like pattern that is not among besides, within
    timeout seconds; None when none came."""
    until = time.monotonic() + timeout
    while time.monotonic() <= until:
        for window in windows_named(pattern):
            if window not in besides:
                return window
        time.sleep(0.2)
    return None


def window_exists(window):
    return (run(["xdotool", "getwindowname", window]).returncode == 0
            and window in windows_named("."))


def wait_gone(window, timeout):
    until = time.monotonic() + timeout
    while time.monotonic() <= until:
        if not window_exists(window):
            return True
        time.sleep(0.2)
    return False


def window_name(window):
    return run(["xdotool", "getwindowname", window]).stdout.strip()


def activate(window):
    try:
        activated = run(["xdotool", "windowactivate", "--sync", window], timeout=15).returncode == 0
    except subprocess.TimeoutExpired:
        activated = False
    if not activated:
        run(["xdotool", "windowfocus", window])
    time.sleep(0.3)


def keys_to(window, *keys):
    """Gives the window the focus and presses the keys (xdotool's names)."""
    activate(window)
    run(["xdotool", "key", "--delay", "80", *keys], check_status=True)


def keys(*names):
    """Presses the keys in the window that has the focus."""
    run(["xdotool", "key", "--delay", "80", *names], check_status=True)


def type_text(text, delay_ms=120):
    run(["xdotool", "type", "--delay", str(delay_ms), text], timeout=60, check_status=True)


def window_area(window):
    """The inside of a window on the screen: x, y, width, height. (xdotool's
    geometry counts the window manager's frame in twice.)"""
    info = run(["xwininfo", "-id", window]).stdout

    def field(name):
        found = re.search(r"^\s*%s:\s*(-?\d+)" % re.escape(name), info, re.M)
        return int(found.group(1)) if found else 0
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height"))


def close_box(pattern, timeout=60):
    """Closes the box named like pattern with Enter, if it comes; True if it came."""
    box = wait_window(pattern, timeout)
    if box is None:
        return False
    keys_to(box, "Return")
    wait_gone(box, 10)
    return True


# --- The harness --------------------------------------------------------------------

class Program:
    """A Windows program started in a folder of its own."""

    def __init__(self, harness, folder, args, log_name):
        self.harness = harness
        self.folder = folder
        # Its window is none of those already there.
        self.others = windows_named(MAIN_WINDOW)
        harness.guard()
        self.log = open(harness.results / log_name, "w")
        self.process = subprocess.Popen([os.environ["WINE"], *args], cwd=folder,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.main = None

    def wait_main(self, timeout=120):
        """The program's main window, once it is up; None if it does not come."""
        self.main = wait_window(MAIN_WINDOW, timeout, self.others)
        return self.main

    def close(self):
        """Closes the window as a user does; a program that a box or a run
        keeps from closing is ended."""
        if self.main is not None and window_exists(self.main):
            keys_to(self.main, "alt+F4")
            wait_gone(self.main, 5)
        if self.process.poll() is None:
            try:
                self.process.wait(3)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class Harness:
    """What a check gets: the paths it needs, the results folder, fixtures."""

    def __init__(self, arguments, checks_file):
        self.arguments = arguments
        self.name = checks_file.stem
        self.results = Path(arguments.results)
        self.shots = self.results / "screenshots"
        self.package = Path(arguments.package)
        self.tools = Path(arguments.tools)
        self.test_programs = Path(arguments.test_programs) if arguments.test_programs else None
        self.work = Path(tempfile.mkdtemp(prefix="programator-checks-"))
        self._shared = {}
        self._programs = []  # started by the check under way
        self._kept = []  # started by shared fixtures, kept to the end
        self._making_shared = 0
        self._folders = 0

    # Paths of the Windows package.
    @property
    def version(self):
        found = re.search(r"^project\(programator VERSION ([0-9.]+)",
                          (SOURCE_DIR / "CMakeLists.txt").read_text(), re.M)
        return found.group(1)

    @property
    def zip_file(self):
        return self.package / ("programator-%s-windows-x64.zip" % self.version)

    @property
    def setup(self):
        return self.package / ("programator-%s-windows-x64-setup.exe" % self.version)

    def tool(self, name):
        path = self.tools / name
        if not path.is_file():
            raise Skip("no %s (the host tools are not built)" % path)
        return path

    def windows_tool(self, source):
        """tests/windows/SOURCE (a C file) built for Windows into the work
        folder; the program's path."""
        compiler = shutil.which("x86_64-w64-mingw32-gcc-posix") or shutil.which(
            "x86_64-w64-mingw32-gcc")
        expect(compiler is not None, "no mingw-w64 C compiler")
        program = self.work / (Path(source).stem + ".exe")
        built = subprocess.run([compiler, "-O2", "-o", str(program),
                                str(Path(__file__).with_name(source))],
                               capture_output=True, text=True)
        expect(built.returncode == 0, "%s: %s" % (source, built.stderr.strip()))
        return program

    def folder(self, name):
        """A new empty folder of the check's own."""
        self._folders += 1
        path = self.work / ("%02d-%s" % (self._folders, name))
        path.mkdir(parents=True)
        return path

    def shared(self, make):
        """The fixture that make(harness) gives, made once for every check
        that asks; when making it failed, it fails again for each."""
        if make not in self._shared:
            self._making_shared += 1
            try:
                self._shared[make] = (True, make(self))
            except (Failed, Skip) as error:
                self._shared[make] = (False, error)
            except Unsafe:
                raise
            except Exception:  # a fault in the fixture fails every check that needs it
                self._shared[make] = (False, Failed(
                    traceback.format_exc().strip().replace("\n", " | ")))
            finally:
                self._making_shared -= 1
        made, value = self._shared[make]
        if not made:
            raise value
        return value

    def guard(self):
        """No Windows program starts unless the COM names are as planned."""
        if run([os.environ["PROGRAMATOR_WINE_PORTS_OK"]]).returncode != 0:
            raise Unsafe("the COM names are not as planned")

    def wine(self, *args, timeout=120, **kwargs):
        """Runs a Windows program to its end."""
        self.guard()
        return run([os.environ["WINE"], *map(str, args)], timeout=timeout, **kwargs)

    def start(self, args, folder, log_name):
        program = Program(self, folder, [str(a) for a in args], log_name)
        (self._kept if self._making_shared else self._programs).append(program)
        return program

    def shot(self, name):
        path = self.shots / (name + ".png")
        run(["import", "-window", "root", str(path)])
        return path

    def read_text(self, shot, window, part=None):
        """The text in a window's part of a screenshot, by tesseract (Polish
        and English), enlarged three times first; part is left, top, width,
        height inside the window."""
        x, y, width, height = window_area(window)
        if part is not None:
            x, y, width, height = x + part[0], y + part[1], part[2], part[3]
        enlarged = self.work / "ocr.png"
        run(["convert", str(shot), "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage",
             "-colorspace", "Gray", "-resize", "300%", str(enlarged)])
        # One thread: on a busy machine tesseract's threads only wait for
        # each other.
        text = run(["tesseract", str(enlarged), "-", "-l", "pol+eng", "--psm", "6"], timeout=180,
                   env=dict(os.environ, OMP_THREAD_LIMIT="1")).stdout
        return " ".join(text.split())

    def read_until(self, name, window, *wanted, part=None, timeout=20):
        """Screenshots and reads the window (or its part) until the text holds
        what is wanted, as a box may be drawn a while after it is mapped;
        gives the last text read."""
        until = time.monotonic() + timeout
        while True:
            text = self.read_text(self.shot(name), window, part)
            if text_has(text, *wanted) or time.monotonic() > until:
                return text
            time.sleep(1)

    def end_check(self):
        """Closes the programs that the check started, with their windows."""
        programs, self._programs = self._programs, []
        for program in reversed(programs):
            try:
                program.close()
            except Exception:  # close what can be closed
                program.process.kill()

    def close_all(self):
        self._programs += self._kept
        self._kept = []
        self.end_check()


def portable(h):
    """The program from the zip, unpacked once: the path of programator.exe
    (a fixture for Harness.shared)."""
    folder = h.folder("portable")
    with zipfile.ZipFile(h.zip_file) as package:
        package.extractall(folder)
    return folder / "Programator" / "programator.exe"


def load_checks(path):
    spec = importlib.util.spec_from_file_location(path.stem, path)
    module = importlib.util.module_from_spec(spec)
    sys.path.insert(0, str(path.parent))
    spec.loader.exec_module(module)
    return module


def missing_here(module):
    """What this machine lacks for the file's checks, or None."""
    if getattr(module, "DISPLAY", True):
        missing = [tool for tool in DISPLAY_TOOLS if shutil.which(tool) is None]
        if missing:
            return "missing " + ", ".join(missing)
    if getattr(module, "WINE", True):
        if not os.access(WINE_LOADER, os.X_OK):
            return "wine64 is not installed"
        if shutil.which("socat") is None:
            return "socat is not installed"
        probe = ["unshare", "--mount", "true"] if os.geteuid() == 0 else \
            ["unshare", "--user", "--map-root-user", "--mount", "true"]
        if run(probe).returncode != 0:
            return "no mount namespace of our own can be made here (needs root)"
    return None


def run_checks(module, harness, wanted):
    results = []
    for name, title, function in _checks:
        if wanted and name not in wanted:
            continue
        started = time.monotonic()
        try:
            detail = function(harness)
            status = "PASS"
        except Skip as why:
            status, detail = "SKIP", str(why)
        except Failed as why:
            status, detail = "FAIL", str(why)
        except Unsafe:
            raise
        except Exception:  # a fault of the check itself fails it, not the others
            status, detail = "FAIL", traceback.format_exc().strip().replace("\n", " | ")
        harness.end_check()
        took = time.monotonic() - started
        line = "%s  %s (%s, %.1f s)" % (status, title, name, took)
        if detail:
            line += ": " + str(detail)
        print(line, flush=True)
        results.append((status, title))
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("checks", help="the file of checks")
    build = SOURCE_DIR / "build-windows"
    parser.add_argument("--results", help="folder for screenshots and logs")
    parser.add_argument("--package", default=str(build / "dist"),
                        help="folder of the zip and the installer (scripts/build-windows.sh)")
    parser.add_argument("--tools", default=str(build / "host-tools"),
                        help="folder of programator_line_reader and programator_record_stream")
    parser.add_argument("--test-programs", help="folder of the cross-built test programs")
    parser.add_argument("--check", action="append", default=[], help="run only this check")
    arguments = parser.parse_args()
    checks_file = Path(arguments.checks).resolve()
    # The checks file's "from harness import ..." is this very module.
    sys.modules.setdefault("harness", sys.modules[__name__])
    if arguments.results is None:
        arguments.results = str(build / "checks" / checks_file.stem)
    module = load_checks(checks_file)

    inside = "PROGRAMATOR_WINE_PORTS_OK" in os.environ
    if not inside:
        missing = missing_here(module)
        if missing:
            print("SKIP  every check of %s: %s" % (checks_file.name, missing), flush=True)
            return SKIPPED
        if getattr(module, "WINE", True):
            # Again, inside the sandbox with the file's port plan.
            command = ["bash", str(SANDBOX), *getattr(module, "PORTS", []), "--",
                       sys.executable, str(Path(__file__).resolve()), *sys.argv[1:]]
            return subprocess.run(command).returncode

    results = Path(arguments.results)
    shutil.rmtree(results, ignore_errors=True)
    (results / "screenshots").mkdir(parents=True)
    harness = Harness(arguments, checks_file)
    os.environ.setdefault("LANG", "C.UTF-8")
    os.environ.pop("LC_ALL", None)
    try:
        if getattr(module, "DISPLAY", True):
            with Display(results):
                outcome = run_checks(module, harness, arguments.check)
                harness.close_all()
        else:
            outcome = run_checks(module, harness, arguments.check)
    except Unsafe as why:
        print("STOP  %s: no Windows program may start; the checks end here" % why, flush=True)
        return 1
    finally:
        harness.close_all()
        shutil.rmtree(harness.work, ignore_errors=True)

    counts = {status: sum(1 for s, _ in outcome if s == status) for status in ("PASS", "FAIL",
                                                                               "SKIP")}
    print("=== %s: %d passed, %d failed, %d skipped; screenshots and logs in %s" % (
        checks_file.stem, counts["PASS"], counts["FAIL"], counts["SKIP"], results), flush=True)
    for status, title in outcome:
        print("  %s  %s" % (status.lower(), title))
    if counts["FAIL"]:
        return 1
    if outcome and counts["SKIP"] == len(outcome):
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
