#!/usr/bin/env python3
"""The map pages of large tables, end to end, as a user meets them.

For each size (100,000 and 1,000,000 rows by default) it writes a UTF-8
table of unrelated points spread over Japan in table order (latitude,
longitude, a name), then:

  velmora-cli import FILE        peak memory: the table's own
  velmora-cli geojson FILE -o D  time and peak memory (the three GeoJSON
                                 files and the page, written as they are made)
  chromium --headless            the written page: the milliseconds from the
                                 page's start until its points were drawn, as
                                 the page itself records them (the attribute
                                 data-velmora-drawn of its saved DOM; the page
                                 draws after the first paint of the map, and
                                 --virtual-time-budget lets it finish), and a
                                 screenshot; the whole chromium run's time too

and prints the figures; the screenshots stay in the work folder. Nothing
here is part of the tests.

usage: bench/map_pages.py [--cli build/Velmora/velmora-cli] [--rows N ...]
                          [--workdir DIR] [--chromium chromium] [--no-browser]
                          [--nice]
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import time


def write_table(path, rows):
    rng = random.Random(rows)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("緯度,経度,名称\r\n")
        for i in range(rows):
            lat = 31.0 + rng.random() * 12.0
            lon = 130.0 + rng.random() * 12.0
            f.write(f"{lat:.6f},{lon:.6f},地点{i}\r\n")


def timed(argv):
    """Wall seconds, processor seconds (user and system) and peak resident
    megabytes of one run (GNU time)."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-v"] + argv, capture_output=True, text=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(argv)}\n{done.stderr[-2000:]}")

    def field(name):
        found = re.search(name + r": ([\d.]+)", done.stderr)
        return float(found.group(1)) if found else float("nan")

    cpu = field(r"User time \(seconds\)") + field(r"System time \(seconds\)")
    return seconds, cpu, field(r"Maximum resident set size \(kbytes\)") / 1024


PRIORITY = []  # ["nice", "-n", "-15"] with --nice


def chromium(binary, page, *extra):
    argv = PRIORITY + [binary, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
            "--window-size=1000,700", "--virtual-time-budget=60000", *extra, "file://" + os.path.abspath(page)]
    start = time.perf_counter()
    done = subprocess.run(argv, capture_output=True, text=True, timeout=900)
    return time.perf_counter() - start, done.stdout


def chromium_drawn(binary, page):
    """Milliseconds from the page's start until its points were drawn."""
    _, dom = chromium(binary, page, "--dump-dom")
    found = re.search(r'data-velmora-drawn="(\d+)"', dom)
    steps = re.search(r'data-velmora-timings="([^"]*)"', dom)
    if steps:
        print("  the page's own steps (ms): " + steps.group(1).replace("&quot;", ""))
    return int(found.group(1)) if found else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/Velmora/velmora-cli")
    parser.add_argument("--rows", type=int, nargs="*", default=[100000, 1000000])
    parser.add_argument("--workdir", default=None)
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--no-browser", action="store_true", help="only the command line's figures")
    parser.add_argument("--nice", action="store_true",
                        help="run the browser at a higher priority (as root), for a machine busy with other work")
    args = parser.parse_args()
    if args.nice:
        PRIORITY.extend(["nice", "-n", "-15"])
    work = args.workdir or tempfile.mkdtemp(prefix="velmora-map-pages-")
    os.makedirs(work, exist_ok=True)
    empty = os.path.join(work, "empty.html")
    with open(empty, "w") as f:
        f.write("<!DOCTYPE html><title>empty</title><p>empty</p>")
    base = 0.0
    if not args.no_browser:
        base, _ = chromium(args.chromium, empty, "--screenshot=" + os.path.join(work, "empty.png"))
        print(f"chromium run of an empty page: {base:.2f} s")
    for rows in args.rows:
        table = os.path.join(work, f"points_{rows}.csv")
        if not os.path.exists(table):
            write_table(table, rows)
        out = os.path.join(work, f"out_{rows}")
        os.makedirs(out, exist_ok=True)
        import_seconds, import_cpu, table_mb = timed([args.cli, "import", table])
        seconds, cpu, peak_mb = timed([args.cli, "geojson", table, "-o", out, "--labels", "C"])
        page = os.path.join(out, "MapOnGpxExif.html")
        sizes = {name: os.path.getsize(os.path.join(out, name)) / 1e6
                 for name in ("ExifP.GeoJson", "GpxP.GeoJson", "GpxL.GeoJson", "MapOnGpxExif.html")}
        print(f"{rows} rows: import {import_seconds:.2f} s ({import_cpu:.2f} s processor), peak {table_mb:.0f} MB; "
              f"geojson {seconds:.2f} s ({cpu:.2f} s processor), peak {peak_mb:.0f} MB "
              f"({peak_mb / table_mb:.2f}x the table's own)")
        print("  files: " + ", ".join(f"{k} {v:.1f} MB" for k, v in sizes.items()))
        if args.no_browser:
            continue
        shot = os.path.join(work, f"map_{rows}.png")
        drawn_ms = chromium_drawn(args.chromium, page)
        whole, _ = chromium(args.chromium, page, "--screenshot=" + shot)
        print(f"  chromium headless: points drawn {drawn_ms} ms after the page's start; the whole run with "
              f"the screenshot {whole:.2f} s ({whole - base:.2f} s over an empty page); screenshot {shot}")


if __name__ == "__main__":
    main()
