#!/usr/bin/env python3
"""Peak resident memory of the windowed game, and where it goes. Reports; fails (exit 1) only
when a play does not run to its end, never on a figure.

    bench/memory/memory_peak.py [--game build/src/garage-drive] [--cores 6,7] [--quick] [SCRIPT.gd ...]

Plays each script (default: bench/render/play_drive.gd and play_garage.gd; --quick: one second
on the road instead) in a 1280x720 window under its own Xvfb, pinned to two cores (default: the
first two this process may use), with a fresh data folder and sound on SDL's dummy driver. While
it runs, /proc/PID/smaps is read every few tenths of a second; at the end it prints the process's
own high-water mark (VmHWM, what `time -v` calls maximum resident) and the breakdown of the
fullest sample: the heap, anonymous mappings (big malloc blocks, the rasteriser's buffers and
JIT code), and the shared libraries' pages, libLLVM first.
"""

import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_SCRIPTS = ["bench/render/play_drive.gd", "bench/render/play_garage.gd"]
SAMPLE_SECONDS = 0.2
# Mappings smaller than this (kB) are summed under "everything else".
SHOWN_KB = 1024
# A play short enough to check that the measurement still works.
QUICK_SCRIPT = "set carsel int 1\nload-scene 1\nhold gas 1\n"
MAPPING = re.compile(r"^[0-9a-f]+-[0-9a-f]+ ")


def group(path):
    """The line a mapping is counted under."""
    if path == "":
        return "anonymous (big malloc blocks, rasteriser buffers, JIT code)"
    if path == "[heap]":
        return "[heap] (the main malloc arena)"
    if path.startswith("["):
        return path
    if "SYSV" in path:
        return "X shared memory (the window's picture)"
    return os.path.basename(path)


def breakdown(pid):
    """Resident kB per group, or None once the process is gone."""
    rss = collections.Counter()
    current = None
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                if MAPPING.match(line):
                    parts = line.split(None, 5)
                    current = group(parts[5].strip() if len(parts) > 5 else "")
                elif line.startswith("Rss:"):
                    rss[current] += int(line.split()[1])
    except OSError:
        return None
    return rss


def high_water_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def find_game(root_pid, name):
    """The game's pid among the descendants of xvfb-run."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as f:
                if f.read().strip() != name:
                    continue
            parent = entry
            while parent not in ("0", "1"):
                with open(f"/proc/{parent}/stat") as f:
                    parent = f.read().rsplit(")", 1)[1].split()[1]
                if int(parent) == root_pid:
                    return int(entry)
        except OSError:
            continue
    return None


def play(game, script, cores):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=tempfile.mkdtemp(prefix="gd-mem-"))
    cmd = ["taskset", "-c", cores, "xvfb-run", "-a", "-s", "-screen 0 1280x720x24",
           game, "--script", script]
    child = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    pid, fullest, hwm = None, collections.Counter(), None
    while child.poll() is None:
        pid = pid or find_game(child.pid, os.path.basename(game)[:15])
        if pid:
            sample = breakdown(pid)
            if sample and sum(sample.values()) > sum(fullest.values()):
                fullest = sample
            hwm = high_water_kb(pid) or hwm
        time.sleep(SAMPLE_SECONDS)
    return hwm, fullest, child.returncode


def report(script, hwm, fullest, status):
    mb = lambda kb: kb / 1024.0
    peak = f"{mb(hwm):.1f} MB" if hwm else "n/a"
    print(f"{script}: peak resident {peak} (exit {status})")
    if not fullest:
        return
    print(f"  fullest sample {mb(sum(fullest.values())):.1f} MB:")
    rest = 0
    for name, kb in fullest.most_common():
        if kb >= SHOWN_KB:
            print(f"    {mb(kb):6.1f} MB  {name}")
        else:
            rest += kb
    print(f"    {mb(rest):6.1f} MB  everything else (smaller libraries, stacks)")


def default_cores():
    """The first two cores this process may run on: fixed numbers may not exist on a small machine."""
    return ",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:2])


def quick_script():
    f = tempfile.NamedTemporaryFile("w", prefix="gd-mem-quick-", suffix=".gd", delete=False)
    with f:
        f.write(QUICK_SCRIPT)
    return f.name


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", default=os.path.join(ROOT, "build/src/garage-drive"))
    parser.add_argument("--cores", default=default_cores())
    parser.add_argument("--quick", action="store_true", help="one second on the road instead of the scripts")
    parser.add_argument("scripts", nargs="*", default=[os.path.join(ROOT, s) for s in DEFAULT_SCRIPTS])
    args = parser.parse_args()
    if not os.access(args.game, os.X_OK):
        print(f"memory_peak: no game at {args.game}; build first", file=sys.stderr)
        return 1
    scripts = [quick_script()] if args.quick else args.scripts
    failed = 0
    for script in scripts:
        hwm, fullest, status = play(args.game, script, args.cores)
        report("quick drive" if args.quick else os.path.relpath(script, ROOT), hwm, fullest, status)
        failed += status != 0 or not hwm
    if args.quick:
        os.unlink(scripts[0])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
