#!/usr/bin/env python3
"""CPU time of the shipped game left idle on the game menu (the screen a returning player opens on),
under Xvfb, with the dummy sound driver: the user and system time the process takes over --seconds
after --settle seconds of start-up, medians of --runs launches of each program given, run alternately.
The menu's backgrounds cross-fade for several seconds out of every few, and those frames are drawn;
--reduced-motion (passed to the game) turns the fades into cuts, leaving a menu with nothing moving.
    python3 benchmarks/frontend/idle_cpu.py [--reduced-motion] build/release/app/zeroin [another/zeroin ...]
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def one_run(program, arguments, display, settle, seconds):
    with tempfile.TemporaryDirectory() as home:
        data = os.path.join(home, "data", "zeroin")
        os.makedirs(data)
        # A returning player: no tutorial, the game menu at once.
        with open(os.path.join(data, "GameData.json"), "w", encoding="utf-8") as f:
            json.dump({"IsNewPlayer": False}, f)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), HOME=home)
        env.pop("SDL_VIDEODRIVER", None)
        game = subprocess.Popen([program, *arguments], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(settle)
            if game.poll() is not None:
                sys.exit(f"{program} ended with status {game.returncode}")
            start = cpu_seconds(game.pid)
            time.sleep(seconds)
            return cpu_seconds(game.pid) - start
        finally:
            game.send_signal(signal.SIGTERM)
            try:
                game.wait(10)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--settle", type=float, default=4.0)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--reduced-motion", action="store_true")
    args = parser.parse_args()
    if shutil.which("Xvfb") is None:
        sys.exit("Xvfb is needed")
    display = ":%d" % (90 + os.getpid() % 100)
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        results = {p: [] for p in args.programs}
        for _ in range(args.runs):
            for program in args.programs:
                arguments = ["--reduced-motion"] if args.reduced_motion else []
                results[program].append(one_run(program, arguments, display, args.settle, args.seconds))
        for program, runs in results.items():
            print(f"{program}: {statistics.median(runs):.3f} s of CPU in {args.seconds:g} s idle "
                  f"(runs: {', '.join(f'{r:.3f}' for r in runs)})")
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
