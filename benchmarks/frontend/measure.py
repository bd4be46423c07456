#!/usr/bin/env python3
"""Start-up to the first drawn frame and peak memory of the game beside the minimal SDL2 program, and the
frame times of a running play. Run from the build folder of a release build:
    python3 ../../benchmarks/frontend/measure.py
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 15
HERE = os.getcwd()
BENCH = os.path.join(HERE, "benchmarks", "frontend")


def run(argv, env):
    start = time.perf_counter()
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    return elapsed * 1000.0, usage.ru_maxrss / 1024.0


def measure(argv, env):
    times, peaks = zip(*(run(argv, env) for _ in range(RUNS)))
    return statistics.median(times), statistics.median(peaks)


def main():
    env = dict(os.environ, SDL_VIDEODRIVER=os.environ.get("SDL_VIDEODRIVER", "offscreen"), SDL_AUDIODRIVER="dummy")
    env["XDG_DATA_HOME"] = tempfile.mkdtemp()
    game_ms, game_mb = measure([os.path.join(BENCH, "zeroin_frontend_bench"), "first-frame"], env)
    floor_ms, floor_mb = measure([os.path.join(BENCH, "zeroin_sdl_floor")], env)
    print(f"first frame: game {game_ms:.1f} ms, floor {floor_ms:.1f} ms, ratio {game_ms / floor_ms:.2f}")
    print(f"peak memory: game {game_mb:.1f} MiB, floor {floor_mb:.1f} MiB, ratio {game_mb / floor_mb:.2f}")
    frames = subprocess.run([os.path.join(BENCH, "zeroin_frontend_bench"), "frames", "1200"], env=env,
                            capture_output=True, text=True, check=True)
    print("running play:", frames.stdout.strip())


if __name__ == "__main__":
    main()
