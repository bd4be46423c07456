#!/usr/bin/env python3
"""Runs the command blocks of README.md (the indented blocks) in order, as a new user would, and fails
when one fails. A block runs as one bash script with `set -e` from the checkout, with HOME and the XDG
folders in a temporary folder. The comment line just before a block changes what is done with it:

  <!-- readme-check: skip REASON -->     not run here (needs systemd, root on the system, another host)
  <!-- readme-check: starts PROGRAM -->  the block's last line starts a program that keeps running (the
                                         lines before it may build it): passes once the process has been
                                         PROGRAM for 5 s, then gets SIGTERM and must end at once
  <!-- readme-check: settings -->        a settings file: must parse, and every member must be one
                                         that `zeroin-server --help` lists

Usage: scripts/check-readme.py [README] [--list]   (--list prints the blocks and what is done with them)
"""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARK = re.compile(r"<!--\s*readme-check:\s*(\w+)\s*(.*?)\s*-->")
STARTS_DEADLINE = 1800  # seconds: a start may build first (scripts/play.sh)
RUN_DEADLINE = 3600


def blocks(path):
    """(line number, mark, argument, text) for every indented block after a blank line."""
    lines = open(path, encoding="utf-8").read().split("\n")
    found, i = [], 0
    while i < len(lines):
        if lines[i].startswith("    ") and lines[i].strip() and (i == 0 or not lines[i - 1].strip()):
            start = i
            body = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                body.append(lines[i][4:])
                i += 1
            while body and not body[-1].strip():
                body.pop()
            mark, argument = "run", ""
            before = start - 1
            while before >= 0 and not lines[before].strip():
                before -= 1
            match = MARK.fullmatch(lines[before].strip()) if before >= 0 else None
            if match:
                mark, argument = match.group(1), match.group(2)
            found.append((start + 1, mark, argument, "\n".join(body)))
        else:
            i += 1
    return found


def environment(home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               SDL_VIDEODRIVER=env.get("SDL_VIDEODRIVER", "offscreen"), SDL_AUDIODRIVER="dummy")
    return env


def run(text, env):
    result = subprocess.run(["bash", "-c", "set -euo pipefail\n" + text], cwd=ROOT, env=env,
                            timeout=RUN_DEADLINE)
    return result.returncode == 0, "passed" if result.returncode == 0 else f"exit status {result.returncode}"


def starts(text, program, env, log):
    lines = text.split("\n")
    script = "set -euo pipefail\n" + "\n".join(lines[:-1]) + "\nexec " + lines[-1]
    with open(log, "w+b") as output:
        process = subprocess.Popen(["bash", "-c", script], cwd=ROOT, env=env, stdout=output,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + STARTS_DEADLINE
        since = None
        try:
            while time.monotonic() < deadline:
                if process.poll() is not None:
                    return False, f"ended with status {process.returncode} before it had run 5 s as {program}"
                try:
                    name = open(f"/proc/{process.pid}/comm", encoding="utf-8").read().strip()
                except OSError:
                    name = ""
                if name != program:
                    since = None
                elif since is None:
                    since = time.monotonic()
                elif time.monotonic() - since >= 5:
                    break
                time.sleep(0.2)
            else:
                return False, f"was not running as {program} within {STARTS_DEADLINE} s"
            process.send_signal(signal.SIGTERM)
            try:
                status = process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                return False, "did not end within 30 s of SIGTERM"
            if status not in (0, -signal.SIGTERM):
                return False, f"ended with status {status} on SIGTERM"
            return True, f"ran as {program}, and ended on SIGTERM"
        finally:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()


def settings(text):
    try:
        document = json.loads(text)
    except json.JSONDecodeError as error:
        return False, f"not JSON: {error}"
    server = os.path.join(ROOT, "build", "release", "server", "zeroin-server")
    if not os.path.exists(server):
        return False, f"{server} is not built (an earlier block builds it)"
    known = set()
    for line in subprocess.run([server, "--help"], capture_output=True, text=True).stdout.split("\n"):
        member = line.strip().split(" ")[0]
        if member and not member.startswith("-"):
            known.add(member)
    unknown = []

    def walk(value, prefix):
        for name, inner in value.items():
            path = prefix + name
            if path in known:
                continue
            if isinstance(inner, dict):
                walk(inner, path + ".")
            else:
                unknown.append(path)

    walk(document, "")
    return (not unknown), ("unknown members: " + ", ".join(unknown)) if unknown else "known members"


def main():
    arguments = [a for a in sys.argv[1:] if a != "--list"]
    readme = os.path.abspath(arguments[0] if arguments else os.path.join(ROOT, "README.md"))
    failures = 0
    found = blocks(readme)
    if "--list" in sys.argv:
        for line, mark, argument, text in found:
            print(f"{line:4} {mark:8} {argument[:40]:40} {text.splitlines()[0][:60]}")
        return 0
    # A server started from the checkout leaves its database there: take away what a block left.
    before = set(os.listdir(ROOT))
    with tempfile.TemporaryDirectory(prefix="zeroin-readme-") as home:
        env = environment(home)
        for line, mark, argument, text in found:
            shown = f"{os.path.basename(readme)}:{line}: {text.splitlines()[0]}"
            if mark == "skip":
                if not argument:
                    print(f"FAIL {shown}: skipped without a reason", flush=True)
                    failures += 1
                else:
                    print(f"skip {shown} ({argument})", flush=True)
                continue
            print(f"---- {shown}", flush=True)
            if mark == "run":
                ok, why = run(text, env)
            elif mark == "starts":
                ok, why = starts(text, argument, env, os.path.join(home, f"block-{line}.log"))
                if not ok:
                    print(open(os.path.join(home, f"block-{line}.log"), errors="replace").read()[-4000:])
            elif mark == "settings":
                ok, why = settings(text)
            else:
                ok, why = False, f"no such readme-check mark: {mark}"
            print(f"{'ok  ' if ok else 'FAIL'} {shown}: {why}", flush=True)
            failures += not ok
    for left in set(os.listdir(ROOT)) - before:
        if re.fullmatch(r"zeroin\.db(-wal|-shm)?", left):
            os.remove(os.path.join(ROOT, left))
    print(f"{len(found)} blocks, {failures} failed")
    return 1 if failures else 0


sys.exit(main())
