#!/usr/bin/env python3
"""The map pages of large tables, end to end, as a user meets them.

For each size (100,000 and 1,000,000 rows by default) it writes a UTF-8
table of unrelated points spread over Japan in table order (latitude,
longitude, a name), then:

  velmora-cli import FILE        peak memory: the table's own
  velmora-cli geojson FILE -o D  time and peak memory (the three GeoJSON
                                 files and the page, written as they are made)
  chromium --headless            the written page until its points are drawn
                                 and the screenshot is taken (the page draws
                                 its points after the first paint of the map;
                                 --virtual-time-budget lets it finish), with
                                 an empty page's time for comparison

and prints the figures; the screenshots stay in the work folder. Nothing
here is part of the tests.

usage: bench/map_pages.py [--cli build/Velmora/velmora-cli] [--rows N ...]
                          [--workdir DIR] [--chromium chromium]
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
    """Wall seconds and peak resident megabytes of one run (GNU time)."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-v"] + argv, capture_output=True, text=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(argv)}\n{done.stderr[-2000:]}")
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
    return seconds, int(peak.group(1)) / 1024 if peak else float("nan")


def chromium_shot(chromium, page, shot):
    argv = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
            "--window-size=1000,700", "--virtual-time-budget=30000", f"--screenshot={shot}",
            "file://" + os.path.abspath(page)]
    start = time.perf_counter()
    subprocess.run(argv, capture_output=True, timeout=600)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/Velmora/velmora-cli")
    parser.add_argument("--rows", type=int, nargs="*", default=[100000, 1000000])
    parser.add_argument("--workdir", default=None)
    parser.add_argument("--chromium", default="chromium")
    args = parser.parse_args()
    work = args.workdir or tempfile.mkdtemp(prefix="velmora-map-pages-")
    os.makedirs(work, exist_ok=True)
    empty = os.path.join(work, "empty.html")
    with open(empty, "w") as f:
        f.write("<!DOCTYPE html><title>empty</title><p>empty</p>")
    base = chromium_shot(args.chromium, empty, os.path.join(work, "empty.png"))
    print(f"chromium, an empty page: {base:.2f} s")
    for rows in args.rows:
        table = os.path.join(work, f"points_{rows}.csv")
        if not os.path.exists(table):
            write_table(table, rows)
        out = os.path.join(work, f"out_{rows}")
        os.makedirs(out, exist_ok=True)
        _, table_mb = timed([args.cli, "import", table])
        seconds, peak_mb = timed([args.cli, "geojson", table, "-o", out, "--labels", "C"])
        page = os.path.join(out, "MapOnGpxExif.html")
        sizes = {name: os.path.getsize(os.path.join(out, name)) / 1e6
                 for name in ("ExifP.GeoJson", "GpxP.GeoJson", "GpxL.GeoJson", "MapOnGpxExif.html")}
        shot = os.path.join(work, f"map_{rows}.png")
        drawn = chromium_shot(args.chromium, page, shot)
        print(f"{rows} rows: import peak {table_mb:.0f} MB; geojson {seconds:.2f} s, peak {peak_mb:.0f} MB "
              f"({peak_mb / table_mb:.2f}x the table's own)")
        print("  files: " + ", ".join(f"{k} {v:.1f} MB" for k, v in sizes.items()))
        print(f"  chromium headless, page to drawn screenshot: {drawn:.2f} s ({drawn - base:.2f} s over an empty "
              f"page); screenshot {shot}")


if __name__ == "__main__":
    main()
