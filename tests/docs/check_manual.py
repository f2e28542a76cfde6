#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks of the users' manual (docs/pl/podrecznik.md) against the program
and against the other texts users read.

  check_manual.py pictures MANUAL [PAGE...]
      Every picture the manual (and each Markdown PAGE, the README) names is
      there, as a PNG.
  check_manual.py states MANUAL SCREENSHOTS
      The picture taker (tests/tools/manual_screenshots) reaches every state
      in its --check mode, and its states are the pictures the manual names.
  check_manual.py texts MANUAL SCREENSHOTS CLI PAGE... --subset TEXT...
      Every key, menu entry, command and option named in the manual is named
      in each PAGE (the manual pages) and the other way round; a TEXT (the
      Windows README.txt) names none that the manual does not. The menu's
      entries are the program's own (SCREENSHOTS --menu); the commands and
      options are those of CLI --help, which the manual names all of, and no
      others.

Each prints what does not match and exits with 1 when anything does not.
"""
import os
import re
import subprocess
import sys
import tempfile

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# The key names of the Polish texts, as the English ones name them.
KEY_WORDS = {
    "strzałka w górę": "Up",
    "strzałka w dół": "Down",
    "klawisz Menu": "Menu key",
    "Menu key": "Menu key",
}
KEY = re.compile(
    r"\b(?:(?:Ctrl|Alt|Shift)\+)+(?:strzałka w górę|strzałka w dół|F\d+|[A-Z][a-z]*\b|[A-Z0-9]\b)"
    r"|\bF\d{1,2}\b|\bInsert\b|klawisz Menu|Menu key")
OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z-]*|-h)\b")


def fail(problems):
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def plain(text):
    """A manual page's text without roff's markup, or Markdown's text as it is."""
    text = re.sub(r"\\f[BIRP]|\\f\(..|\\&|\\c", "", text)
    text = text.replace("\\-", "-").replace("\\(lq", '"').replace("\\(rq", '"')
    text = re.sub(r"\\\((em|en)", "-", text)
    text = text.replace("\\ ", " ").replace("\\e", "\\")
    # Macro lines (.B, .BR, .TP) keep their words.
    text = re.sub(r"^\.(?!SH )[A-Z]{1,2} ?", "", text, flags=re.M)
    return text


def one_line(text):
    """The text with every run of white space as one space, so that a name
    broken over two lines is found."""
    return re.sub(r"\s+", " ", text)


# Where a text describes programator-cli, whose options it names; options
# elsewhere are other programs' (systemctl's --now).
CLI_SECTION = re.compile(r"^(?:#+ Wiersz poleceń|\.SH (?:COMMAND LINE|WIERSZ POLECEŃ))"
                         r"(.*?)(?=^# |^\.SH |\Z)", re.M | re.S)


def cli_section(text):
    return "".join(CLI_SECTION.findall(text))


def pictures_named(manual, pattern=r"img/[^)]+\.png"):
    return re.findall(r"\]\((" + pattern + r")\)", read(manual))


def check_pictures(manual):
    folder = os.path.dirname(manual)
    named = pictures_named(manual, r"[^)]+\.png")
    problems = [] if named else [f"{manual} names no picture"]
    for picture in named:
        path = os.path.join(folder, picture)
        if not os.path.isfile(path):
            problems.append(f"{manual} names {picture}, which is not there")
            continue
        with open(path, "rb") as file:
            if file.read(8) != PNG_SIGNATURE:
                problems.append(f"{picture} is no PNG")
    return fail(problems)


def run_tool(tool, mode):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with tempfile.TemporaryDirectory() as work:
        env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        env["XDG_DATA_HOME"] = os.path.join(work, "data")
        result = subprocess.run([tool, mode, os.path.join(work, "run")], env=env,
                                capture_output=True, text=True, timeout=240)
    return result


def check_states(manual, tool):
    result = run_tool(tool, "--check")
    problems = []
    if result.returncode != 0:
        problems.append(f"the picture taker stopped ({result.returncode}): "
                        + " ".join(l for l in result.stderr.splitlines()
                                   if l.startswith("manual_screenshots")))
    states = {f"img/{line}.png" for line in result.stdout.split()
              if line and not line.endswith(".pdf")}
    # The PDF page is the script's picture of the PDF the taker writes.
    if "lista.pdf" in result.stdout.split():
        states.add("img/wydruk-pdf.png")
    named = set(pictures_named(manual))
    for state in sorted(states - named):
        problems.append(f"the picture taker shoots {state}, which the manual does not show")
    for picture in sorted(named - states):
        problems.append(f"the manual shows {picture}, which the picture taker does not reach")
    return fail(problems)


def keys(text):
    found = set()
    for match in KEY.finditer(text):
        key = match.group(0)
        for word, name in KEY_WORDS.items():
            key = key.replace(word, name)
        found.add(key)
    return found


def help_names(cli):
    text = subprocess.run([cli, "--help"], capture_output=True, text=True, check=True).stdout
    commands = set(re.findall(r"^  ([a-z]+)\b", text, flags=re.M))
    return commands, set(OPTION.findall(text))


def cli_commands(text):
    return set(re.findall(r"programator-cli ([a-z]+)\b", text)) | set(
        re.findall(r"^\.B ([a-z]+)$", text, flags=re.M))


def check_texts(manual, tool, cli, pages, subsets):
    problems = []
    result = run_tool(tool, "--menu")
    if result.returncode != 0:
        return fail([f"the picture taker's --menu failed: {result.stderr}"])
    entries = [e.rstrip("…") for e in result.stdout.splitlines() if e.strip()]
    commands, options = help_names(cli)

    texts = {manual: read(manual)}
    for page in pages:
        texts[page] = plain(read(page))
    manual_keys = keys(texts[manual])
    for name, text in texts.items():
        for entry in entries:
            if entry not in one_line(text):
                problems.append(f"{name} does not name the menu entry \"{entry}\"")
        for command in sorted(commands):
            if not re.search(rf"\b{command}\b", text):
                problems.append(f"{name} does not name the command {command}")
        named_options = set(OPTION.findall(cli_section(text)))
        if not named_options:
            problems.append(f"{name} has no section on the command line")
        for option in sorted(options - named_options):
            problems.append(f"{name} does not name the option {option}")
        for option in sorted(named_options - options):
            problems.append(f"{name} names the option {option}, which --help does not know")
        if name != manual:
            named_keys = keys(text)
            for key in sorted(manual_keys - named_keys):
                problems.append(f"{name} does not name the key {key}, which the manual names")
            for key in sorted(named_keys - manual_keys):
                problems.append(f"{name} names the key {key}, which the manual does not")
        for command in sorted(cli_commands(texts[name]) - commands):
            problems.append(f"{name} names the command {command}, which --help does not know")
    for subset in subsets:
        text = plain(read(subset))
        for key in sorted(keys(text) - manual_keys):
            problems.append(f"{subset} names the key {key}, which the manual does not")
        for option in sorted(set(OPTION.findall(cli_section(text))) - options):
            problems.append(f"{subset} names the option {option}, which --help does not know")
    return fail(problems)


def main(argv):
    if len(argv) >= 3 and argv[1] == "pictures":
        return max(check_pictures(page) for page in argv[2:])
    if len(argv) == 4 and argv[1] == "states":
        return check_states(argv[2], argv[3])
    if len(argv) >= 6 and argv[1] == "texts":
        rest = argv[5:]
        subsets = rest[rest.index("--subset") + 1:] if "--subset" in rest else []
        pages = rest[:rest.index("--subset")] if "--subset" in rest else rest
        return check_texts(argv[2], argv[3], argv[4], pages, subsets)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
