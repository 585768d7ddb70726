#!/usr/bin/env python3
"""Checks the man pages against the programs that own them.

Every page must render with `man -l` without a single warning; every option
and command the programs' --help texts name must be in the page, and every
option the page names must be in a --help text; the environment the page lists
must be the one --help lists. Every environment variable the sources read must
be documented in a page and in the README.

Usage: check-man.py BIN_DIR MAN_DIR [SOURCE_DIR]
  MAN_DIR holds NAME.1 or NAME.1.gz; SOURCE_DIR adds the checks against the
  sources and the README.
"""
import os
import re
import subprocess
import sys
import tempfile

PROGRAMS = ["brelvantor", "brelvantor-cli", "brelvantor-sim"]
OPTION = re.compile(r"(?<![\w/.=-])(--?[A-Za-z][A-Za-z0-9]*(?:-[A-Za-z0-9]+)*)")

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run(args, env):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=120)


def render(page):
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)
    result = run(["man", "--warnings", "-l", page], env)
    if result.returncode != 0 or result.stderr.strip():
        fail(f"{os.path.basename(page)} does not render cleanly:\n{result.stderr}")
    text = result.stdout.replace("\u2010", "-").replace("\u2212", "-")
    return text


def section(text, title):
    """The lines of the man page section `title` (up to the next heading)."""
    match = re.search(rf"^{re.escape(title)}\n(.*?)(?=^\S|\Z)", text, re.S | re.M)
    return match.group(1) if match else ""


def help_texts(program, env):
    """The program's --help, and for the CLI every command's, with the commands."""
    texts = [run([program, "--help"], env).stdout]
    commands = []
    if program.endswith("brelvantor-cli"):
        listed = re.search(r"^Commands:\n(.*?)\n\n", texts[0], re.S | re.M)
        commands = re.findall(r"^  (\S+)  ", listed.group(1), re.M) if listed else []
        if not commands:
            fail("brelvantor-cli --help lists no commands")
        for command in commands:
            result = run([program, command, "--help"], env)
            if result.returncode != 0:
                fail(f"brelvantor-cli {command} --help exits with {result.returncode}")
            texts.append(result.stdout)
    return texts, commands


def help_environment(text):
    listed = re.search(r"^Environment:\n(.*?)(?:\n\n|\Z)", text, re.S | re.M)
    return set(re.findall(r"^  ([A-Z][A-Z_]+)", listed.group(1), re.M)) if listed else set()


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    bin_dir, man_dir = sys.argv[1], sys.argv[2]
    source = sys.argv[3] if len(sys.argv) == 4 else None
    home = tempfile.mkdtemp(prefix="brelvantor-man-")
#The programs print their help without a display and never touch a real user's settings.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=home, BRELVANTOR_SETTINGS=os.path.join(home, "brelvantor.settings"), LC_ALL="C.UTF-8")

    pages = {}
    for name in PROGRAMS:
        page = next((os.path.join(man_dir, name + ext) for ext in (".1", ".1.gz")
                     if os.path.exists(os.path.join(man_dir, name + ext))), None)
        if page is None:
            fail(f"no man page of {name} in {man_dir}")
            continue
        texts, commands = help_texts(os.path.join(bin_dir, name), env)
        pages[name] = (render(page), texts, commands)
#Examples may show the programs together.
    any_help_options = {o for _, texts, _ in pages.values() for text in texts for o in OPTION.findall(text)}

    documented = set()
    for name, (man, texts, commands) in pages.items():
        for title in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "SEE ALSO"):
            if not section(man, title).strip():
                fail(f"{name}(1) has no {title} section")
        for line in man.splitlines():
            if len(line) > 80:
                fail(f"{name}(1) runs past 80 columns: {line.strip()}")
        if "Usage:" in section(man, "DESCRIPTION"):
            fail(f"{name}(1) has a usage line under DESCRIPTION")
        help_options = {o for text in texts for o in OPTION.findall(text)}
        examples = section(man, "EXAMPLES")
        man_options = set(OPTION.findall(man.replace(examples, "")))
        for option in sorted(help_options - man_options):
            fail(f"{name} --help names {option}, its man page does not")
        for option in sorted(man_options - help_options):
            fail(f"{name}(1) names {option}, no --help text of {name} does")
        for option in sorted(set(OPTION.findall(examples)) - any_help_options):
            fail(f"the examples in {name}(1) use {option}, which no program knows")
        for command in commands:
            if not re.search(rf"^   {re.escape(command)}$", section(man, "COMMANDS"), re.M):
                fail(f"{name}(1) has no section for the command {command}")
        man_environment = set(re.findall(r"^       ([A-Z][A-Z_]+)\b", section(man, "ENVIRONMENT"), re.M))
        documented |= man_environment
        if name != "brelvantor-sim" and help_environment(texts[0]) != man_environment:
            fail(f"{name}: the environment of --help {sorted(help_environment(texts[0]))} "
                 f"is not the man page's {sorted(man_environment)}")
        print(f"{name}(1): {len(man.splitlines())} lines, {len(man_options)} options, "
              f"{len(commands)} commands, {len(man_environment)} environment variables")

    if source:
#A variable read in the sources is documented : in a man page, and in the README's table.
        read = set()
        pattern = re.compile(r'"((?:BRELVANTOR|XDG)_[A-Z_]+)"|GetN?o?n?E?m?p?t?y?Env\("([A-Z_]+)"\)')
        for folder in ("core", "cli", "gui", "sim"):
            for root, _, files in os.walk(os.path.join(source, folder)):
                for file in files:
                    if file.endswith((".cpp", ".h")):
                        with open(os.path.join(root, file), encoding="utf-8", errors="replace") as f:
                            for match in pattern.finditer(f.read()):
                                read.add(match.group(1) or match.group(2))
        for variable in sorted(read - documented):
            fail(f"the programs read {variable}, no man page documents it")
        with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        for variable in sorted(documented):
            if f"`{variable}`" not in readme:
                fail(f"the README's environment table lacks {variable}")
        print(f"environment: {len(read)} variables read in the sources, {len(documented)} documented")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
