#!/usr/bin/env python3
"""Runs packaging/Containerfile's steps without a container engine: each stage is a fresh Debian 12
root folder made by debootstrap, its RUN steps run there by chroot, COPY copies from the checkout or
from an earlier stage; then the final stage's ENTRYPOINT is started as its USER and its HEALTHCHECK is
asked until it passes. It also lints the recipe: every stage's base is Debian 12, the health check asks
the server's /ready, the build configures the server alone. Needs root (debootstrap, chroot, mount) and
Debian's mirror. Usage: scripts/test-container.sh [WORK_FOLDER]  (build/container by default)"""
import json
import os
import shlex
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RECIPE = os.path.join(ROOT, "packaging", "Containerfile")


def mirror():
    """The Debian archive this machine's apt uses for bookworm (a private mirror where it has one)."""
    try:
        targets = subprocess.run(["apt-get", "indextargets", "--format", "$(REPO_URI) $(RELEASE)"],
                                 capture_output=True, text=True, check=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        targets = []
    for line in targets:
        words = line.split()
        if len(words) == 2 and words[1] == "bookworm":
            return words[0].rstrip("/")
    return "http://deb.debian.org/debian"


def fail(message):
    sys.exit(f"test-container: {message}")


def read_steps(path):
    """The recipe's instructions as (keyword, text), continuation lines joined."""
    steps, pending = [], ""
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not pending and (not line.strip() or line.lstrip().startswith("#")):
            continue
        if line.endswith("\\"):
            pending += line[:-1] + " "
            continue
        keyword, _, text = (pending + line).strip().partition(" ")
        steps.append((keyword.upper(), text.strip()))
        pending = ""
    return steps


def lint(steps):
    problems = []
    for keyword, text in steps:
        if keyword == "FROM" and text.split()[0] not in ("debian:12", "debian:12-slim"):
            problems.append(f"FROM {text}: the stages build on Debian 12")
        if keyword == "HEALTHCHECK" and "/ready" not in text:
            problems.append("HEALTHCHECK does not ask /ready")
        if keyword == "RUN" and "cmake -S" in text and "-DZEROIN_BUILD_GAME=OFF" not in text:
            problems.append("the build configures the game too")
    if not any(k == "HEALTHCHECK" for k, _ in steps):
        problems.append("no HEALTHCHECK")
    if problems:
        fail("the recipe: " + "; ".join(problems))


class Stage:
    def __init__(self, folder):
        self.folder = folder
        self.user = "root"
        self.workdir = "/"
        self.mounts = []

    def path(self, inside):
        return os.path.join(self.folder, inside.lstrip("/"))

    def mount(self):
        for kind, target in (("proc", "proc"), ("devtmpfs", "dev"), ("sysfs", "sys")):
            where = self.path(target)
            os.makedirs(where, exist_ok=True)
            subprocess.run(["mount", "-t", kind, kind, where], check=True)
            self.mounts.append(where)
        shutil.copy("/etc/resolv.conf", self.path("/etc/resolv.conf"))

    def unmount(self):
        for where in reversed(self.mounts):
            subprocess.run(["umount", "-l", where], check=False)
        self.mounts = []

    def command(self, argv, user=None):
        user = user or self.user
        inner = f"cd {shlex.quote(self.workdir)} && exec " + " ".join(shlex.quote(a) for a in argv)
        return ["chroot", "--userspec", f"{user}:{user}" if user != "root" else "0:0", self.folder,
                "/usr/bin/env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
                "HOME=/root" if user == "root" else "HOME=/tmp", "/bin/sh", "-c", inner]


def copy(source, destination):
    if os.path.isdir(source):
        shutil.copytree(source, destination, symlinks=True, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns(".git", "build"))
    else:
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        shutil.copy2(source, destination)


def run(steps, work):
    stages, names, stage = [], {}, None
    entrypoint = health = None
    for keyword, text in steps:
        print(f"== {keyword} {text[:100]}", flush=True)
        if keyword == "FROM":
            words = text.split()
            folder = os.path.join(work, f"stage{len(stages)}")
            shutil.rmtree(folder, ignore_errors=True)
            subprocess.run(["debootstrap", "--variant=minbase", "bookworm", folder, mirror()], check=True,
                           stdout=subprocess.DEVNULL)
            stage = Stage(folder)
            stage.mount()
            stages.append(stage)
            if len(words) == 3 and words[1].upper() == "AS":
                names[words[2]] = stage
        elif keyword == "RUN":
            subprocess.run(stage.command(["/bin/sh", "-c", text]), check=True)
        elif keyword == "COPY":
            words = text.split()
            origin = ROOT
            if words[0].startswith("--from="):
                origin = names[words.pop(0)[len("--from="):]].folder
            source, destination = words
            target = stage.path(destination)
            if source == ".":
                copy(ROOT, target)
            else:
                copy(os.path.join(origin, source.lstrip("/")), target)
        elif keyword == "USER":
            stage.user = text
        elif keyword == "WORKDIR":
            stage.workdir = text
            os.makedirs(stage.path(text), exist_ok=True)
        elif keyword == "ENTRYPOINT":
            entrypoint = json.loads(text)
        elif keyword == "HEALTHCHECK":
            health = json.loads(text.split("CMD", 1)[1])
        elif keyword in ("VOLUME", "EXPOSE", "STOPSIGNAL"):
            pass
        else:
            fail(f"no step for {keyword}")
    return stages, stage, entrypoint, health


def main():
    work = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "container"))
    if os.geteuid() != 0:
        print("test-container: needs root (debootstrap, chroot); skipped")
        return
    steps = read_steps(RECIPE)
    lint(steps)
    os.makedirs(work, exist_ok=True)
    stages = []
    server = None
    passed = False
    # The image's network of its own, as a container has: its port cannot meet another program's.
    network = f"zeroin-container-{os.getpid()}"
    subprocess.run(["ip", "netns", "add", network], check=True)
    subprocess.run(["ip", "-n", network, "link", "set", "lo", "up"], check=True)
    inside = ["ip", "netns", "exec", network]
    try:
        stages, final, entrypoint, health = run(steps, work)
        # The image as it would start: its entry point as its user, then its health check until it passes.
        server = subprocess.Popen(inside + final.command(entrypoint))
        for _ in range(100):
            if server.poll() is not None:
                fail(f"the server ended with status {server.returncode}")
            if subprocess.run(inside + final.command(health), stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.2)
        else:
            fail("the health check never passed")
        server.terminate()
        if server.wait(timeout=30) != 0:
            fail(f"the server stopped with status {server.returncode}")
        server = None
        print("The recipe builds the server alone, and the image it makes starts and is healthy.")
        passed = True
    finally:
        if server is not None:
            server.kill()
            server.wait()
        for stage in stages:
            stage.unmount()
        subprocess.run(["ip", "netns", "delete", network], check=False)
        # A passing run's root folders go (a failing one's stay to be looked at), never while mounted.
        mounted = open("/proc/mounts", encoding="utf-8").read()
        if passed and work not in mounted:
            for stage in stages:
                shutil.rmtree(stage.folder)


main()
