#!/usr/bin/env python3
"""The front end beside a minimal SDL2 program, under the offscreen video driver and under Xvfb, with
the default renderer and the dummy sound driver:
  - start to the first drawn frame (process start to the steady clock each prints after its first
    present) and peak memory (maximum resident set) of zeroin_frontend_bench first-frame and of
    zeroin_sdl_floor, run alternately, medians of --runs launches each;
  - peak memory after a running play (zeroin_frontend_bench frames, all backgrounds prepared);
  - frame times of a running play with background swaps at 405 x 720 and 1080 x 1920: median, 99th
    percentile and longest frame, and the longest frame at a swap, medians of --repeats runs, each run
    beside one of zeroin_sdl_floor frames (a clear and a present a frame); the renderer's counts in the
    play (window areas filled per frame presented between fades and during them, the most draw calls
    in a frame, textures uploaded per frame);
  - frames presented in 10 s of an idle menu, between fades and during them.
Run from the build folder of a release build:
    python3 ../../benchmarks/frontend/measure.py [--runs 15] [--frames 2400] [--repeats 3]
        [--drivers offscreen,x11] [--sizes 405x720,1080x1920]
--runs 0 leaves the start-up out, --repeats 0 the frame times.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

BENCH = os.path.join(os.getcwd(), "benchmarks", "frontend")
GAME = os.path.join(BENCH, "zeroin_frontend_bench")
FLOOR = os.path.join(BENCH, "zeroin_sdl_floor")


def launch(argv, env):
    """Runs a program; its output's key=value pairs, its peak memory in MiB and its start in ns."""
    start = time.monotonic_ns()
    process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    out = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        sys.exit(f"{' '.join(argv)} failed with status {status}")
    values = dict(pair.split("=", 1) for pair in out.split() if "=" in pair)
    return values, usage.ru_maxrss / 1024.0, start


def first_frame(argv, env):
    values, peak, start = launch(argv, env)
    return (int(values["first_frame_ns"]) - start) / 1e6, peak


class Xvfb:
    """A virtual X server on a free display, tall enough for a 1080 x 1920 window."""

    def __enter__(self):
        for number in range(90, 140):
            if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
                break
        self.display = f":{number}"
        self.process = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1280x2048x24", "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return self
            time.sleep(0.05)
        self.process.kill()
        sys.exit("Xvfb did not start")

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait()


def measure(driver, env, args):
    print(f"## {driver}")
    game_ms, game_mb, floor_ms, floor_mb = [], [], [], []
    if args.runs == 0:
        return frames(env, args)
    for _ in range(args.runs):
        ms, mb = first_frame([GAME, "first-frame"], env)
        game_ms.append(ms)
        game_mb.append(mb)
        ms, mb = first_frame([FLOOR], env)
        floor_ms.append(ms)
        floor_mb.append(mb)
    g, f = statistics.median(game_ms), statistics.median(floor_ms)
    print(f"first frame: game {g:.1f} ms, floor {f:.1f} ms, ratio {g / f:.2f} "
          f"(game {min(game_ms):.1f} to {max(game_ms):.1f}, floor {min(floor_ms):.1f} to {max(floor_ms):.1f})")
    g, f = statistics.median(game_mb), statistics.median(floor_mb)
    print(f"peak memory at the first frame: game {g:.1f} MiB, floor {f:.1f} MiB, ratio {g / f:.2f}")
    frames(env, args)


def frames(env, args):
    if args.repeats == 0:
        return
    idle, _, _ = launch([GAME, "idle", "600"], env)
    print(f"idle menu, 600 frames: presented between fades {idle['presented_steady']}, "
          f"during fades {idle['presented_fade']}")
    for width, height in (map(int, size.split("x")) for size in args.sizes.split(",")):
        runs, floors = [], []
        for _ in range(args.repeats):
            runs.append(launch([GAME, "frames", str(args.frames), str(width), str(height)], env))
            floors.append(launch([FLOOR, "frames", str(args.frames), str(width), str(height)], env)[0])
        keys = ["median_ms", "p99_ms", "max_ms", "swap_max_ms"]
        medians = {key: statistics.median(float(values[key]) for values, _, _ in runs) for key in keys}
        floor_p99 = statistics.median(float(values["p99_ms"]) for values in floors)
        counts = {key: statistics.median(float(values[key]) for values, _, _ in runs)
                  for key in ["areas_steady", "areas_fade", "calls_max", "uploads_per_frame"]}
        swaps = [values["swaps"] for values, _, _ in runs]
        peak = statistics.median(mb for _, mb, _ in runs)
        print(f"running play {width}x{height}: " + ", ".join(f"{key} {medians[key]:.2f}" for key in keys) +
              f" (swaps per run {'/'.join(swaps)}; each run's p99 " +
              "/".join(values["p99_ms"] for values, _, _ in runs) + f"), peak memory {peak:.1f} MiB")
        print(f"  floor p99_ms {floor_p99:.2f}, game / floor {medians['p99_ms'] / floor_p99:.2f}; " +
              ", ".join(f"{key} {value:.2f}" for key, value in counts.items()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--frames", type=int, default=2400)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--drivers", default="offscreen,x11")
    parser.add_argument("--sizes", default="405x720,1080x1920")
    args = parser.parse_args()
    # Each figure as soon as it is measured: a long run cut short keeps what it had.
    sys.stdout.reconfigure(line_buffering=True)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=tempfile.mkdtemp())
    for driver in args.drivers.split(","):
        if driver == "x11":
            with Xvfb() as server:
                measure("Xvfb", dict(env, SDL_VIDEODRIVER="x11", DISPLAY=server.display), args)
        else:
            measure(driver, dict(env, SDL_VIDEODRIVER=driver), args)


if __name__ == "__main__":
    main()
