#!/usr/bin/env python3
"""Whole-process speed of velmora-cli against common tools on the same file.

Generates a CP932 table (1,000,000 rows by default, about 120 MB), then runs,
alternating and repeated, velmora-cli and a peer for each kind of work:

  import                      iconv decoding the same file
  import -o                   import alone
  run latlon-decimal -o       a streaming Python csv script
  run latlon-sexagesimal -o   a streaming Python csv script
  latlon --batch              mawk printing the same fourteen texts

(the two run commands also held to one core with taskset), and prints
medians, the ratios, rows (lines) per second and peak memory (maximum
resident set of each process). Every run writes a new output file. Nothing
here is part of the tests.

With --geodesic it compares the geodesic commands instead, each with the
whole table in and out, against PROJ's `geod -I +ellps=GRS80` (Debian
package proj-bin, not a dependency of the program) on the same point pairs:

  run geodesic-next -o        geod -I on each row and the next
  run geodesic-base -o        geod -I on the first row and each row
  run geodesic-pairs -o       geod -I on the two pairs of each row
  run planimeter -o           geod -I on each row and the next (the same
                              geodesic work; PROJ has no planimeter), and
                              GeographicLib's `Planimeter -E` on the same
                              points when it is installed (package
                              geographiclib-tools): the command computes
                              with the exact algorithms, as -E does, which
                              cost several times the series geod uses

usage: bench/compare_tools.py [--cli build/Velmora/velmora-cli] [--rows N]
                              [--runs K] [--workdir DIR] [--keep] [--geodesic]
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PYTHON_SEXAGESIMAL = r'''
import csv, sys
def dms(value, positive, negative, width):
    hemisphere = positive if value >= 0 else negative
    seconds = round(abs(value) * 3600, 4)
    degrees, rest = divmod(seconds, 3600)
    minutes, seconds = divmod(rest, 60)
    return "%s%*dﾟ%02d'%07.4f\"" % (hemisphere, width, degrees, minutes, seconds)
def decimal(value):
    return "%20.8f" % value
with open(sys.argv[2], encoding="cp932", newline="") as src, \
     open(sys.argv[3], "w", encoding="utf-8", newline="") as dst:
    rows = csv.reader(src)
    out = csv.writer(dst, lineterminator="\r\n")
    header = next(rows)
    out.writerow(header + ["緯度", "経度"])
    for row in rows:
        lat, lon = float(row[2]), float(row[3])
        if sys.argv[1] == "sexagesimal":
            out.writerow(row + [dms(lat, "N ", "S ", 2), dms(lon, "E ", "W ", 3)])
        else:
            out.writerow(row + [decimal(lat), decimal(lon)])
'''

# Fourteen texts per LAT<TAB>LON line: the decimal degrees, five sexagesimal
# styles per axis and the default style, as `latlon --batch` prints them.
MAWK_FOURTEEN = r'''
BEGIN { FS = "\t" }
function split60(v) {
  s = v < 0 ? -v : v; s = int(s * 36000000 + 0.5) / 10000
  d = int(s / 3600); s -= d * 3600; m = int(s / 60); s -= m * 60
}
{
  ok = ($1 != "" && $2 != "") ? 1 : 0
  lat = $1 + 0; lon = $2 + 0
  split60(lat); ad = d; am = m; as = s
  split60(lon); od = d; om = m; os = s
  printf "%d\t%s\t%s\tN %2dﾟ%02d'%07.4f\"\tE %3dﾟ%02d'%07.4f\"\t%2dﾟ%02d'%07.4f\" N\t%3dﾟ%02d'%07.4f\"E", \
    ok, $1, $2, ad, am, as, od, om, os, ad, am, as, od, om, os
  printf "\t北緯%2d度%02d分%07.4f秒\t東経%3d度%02d分%07.4f秒\t%02d%02d%07.4f\t%03d%02d%07.4f", \
    ad, am, as, od, om, os, ad, am, as, od, om, os
  printf "\t%02d°.%02d′%07.4f\t%03d°.%02d′%07.4f\t%s\t%s\n", ad, am, as, od, om, os, $1, $2
}
'''

NAMES = ["丸の内", "五稜郭", "高松駅前", "白鷺公園", "焼津港", "東京タワー", "大阪城", "名古屋城"]
KINDS = ["避難所", "ＡＥＤ", "公園", "学校"]


def make_table(path, rows):
    rng = random.Random(20261213)
    with open(path, "w", encoding="cp932", newline="") as out:
        out.write("番号,名称,緯度,経度,住所,種別,電話,備考,更新日,区分\r\n")
        lines = []
        for i in range(1, rows + 1):
            lat = rng.uniform(24.0, 45.5)
            lon = rng.uniform(123.0, 146.0)
            name = NAMES[i % len(NAMES)]
            lines.append(
                f"{i},{name}{i % 997},{lat:.7f},{lon:.7f},東京都千代田区丸の内{i % 9 + 1}丁目{i % 40 + 1}番,"
                f"{KINDS[i % 4]},03-{i % 10000:04d}-{(i * 7) % 10000:04d},\"備考 {i % 13}\",2026/12/{i % 28 + 1:02d},{i % 5}\r\n")
            if len(lines) == 10000:
                out.write("".join(lines))
                lines.clear()
        out.write("".join(lines))


def read_points(table):
    """The (latitude, longitude) texts of the table's rows (columns C and D)."""
    with open(table, encoding="cp932", newline="") as src:
        next(src)
        return [tuple(line.split(",")[2:4]) for line in src]


def write_point_lines(table, path, separator):
    """One "lat<separator>lon" line per row."""
    with open(path, "w", encoding="ascii") as out:
        out.writelines(f"{lat}{separator}{lon}\n" for lat, lon in read_points(table))


def make_pairs(table, path):
    write_point_lines(table, path, "\t")


def make_pair_table(table, path):
    """The same points as two column pairs per row: each row and the next."""
    points = read_points(table)
    with open(path, "w", encoding="cp932", newline="") as out:
        out.write("番号,緯度1,経度1,緯度2,経度2\r\n")
        for i, (lat, lon) in enumerate(points):
            lat2, lon2 = points[(i + 1) % len(points)]
            out.write(f"{i + 1},{lat},{lon},{lat2},{lon2}\r\n")


def make_vertex_input(table, path):
    """Planimeter input lines "lat lon", one vertex per row."""
    write_point_lines(table, path, " ")


def make_geod_input(table, path, base):
    """geod -I input lines "lat1 lon1 lat2 lon2": each row with the next
    (the last with the first), or the first row with each row."""
    points = read_points(table)
    with open(path, "w", encoding="ascii") as out:
        for i, (lat, lon) in enumerate(points):
            first = points[0] if base else (lat, lon)
            second = (lat, lon) if base else points[(i + 1) % len(points)]
            out.write(f"{first[0]} {first[1]} {second[0]} {second[1]}\n")


def compare_geodesic(cli, table, work, runs, rows):
    if shutil.which("geod") is None:
        sys.exit("geod (Debian package proj-bin) is needed for --geodesic")
    pair_table = os.path.join(work, "pairs_cp932.csv")
    next_input = os.path.join(work, "geod_next.txt")
    base_input = os.path.join(work, "geod_base.txt")
    out = os.path.join(work, "out.csv")
    make_pair_table(table, pair_table)
    make_geod_input(table, next_input, False)
    make_geod_input(table, base_input, True)
    geod = ["geod", "-I", "-f", "%.8f", "+ellps=GRS80"]
    for title, command, peer_input in (
            ("run geodesic-next -o", [cli, "run", "geodesic-next", table, "-o", out], next_input),
            ("run geodesic-base -o", [cli, "run", "geodesic-base", table, "-o", out], base_input),
            ("run geodesic-pairs -o",
             [cli, "run", "geodesic-pairs", "--columns", "BC-DE", "--unit", "1", pair_table, "-o", out], next_input),
            ("run planimeter -o", [cli, "run", "planimeter", table, "-o", out], next_input)):
        compare(title, ("velmora", command, None, out), ("geod -I", geod, peer_input), runs, rows)
    if shutil.which("Planimeter"):
        vertex_input = os.path.join(work, "planimeter_vertices.txt")
        make_vertex_input(table, vertex_input)
        compare("run planimeter -o", ("velmora", [cli, "run", "planimeter", table, "-o", out], None, out),
                ("Planimeter -E", ["Planimeter", "-E", "--input-file", vertex_input], None), runs, rows)


def run_once(argv, stdin_path=None, stdout_path=os.devnull, writes=None):
    """Wall seconds and peak resident MiB of one process. A file it `writes`
    is removed first (outside the timing): every run writes a new file, as
    replacing one adds the release of the old file's blocks to the run."""
    if writes and os.path.exists(writes):
        os.remove(writes)
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    stdout = open(stdout_path, "wb")
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    stdout.close()
    if stdin_path:
        stdin.close()
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {' '.join(argv)}")
    return elapsed, usage.ru_maxrss / 1024


def compare(title, ours, peer, runs, count=None, unit="rows"):
    """Runs `ours` and `peer` (name, argv, stdin[, file written]) alternately;
    prints medians."""
    ours_times, peer_times, ours_peak, peer_peak = [], [], [], []
    for _ in range(runs):
        t, m = run_once(ours[1], ours[2], writes=ours[3] if len(ours) > 3 else None)
        ours_times.append(t)
        ours_peak.append(m)
        t, m = run_once(peer[1], peer[2], writes=peer[3] if len(peer) > 3 else None)
        peer_times.append(t)
        peer_peak.append(m)
    a, b = statistics.median(ours_times), statistics.median(peer_times)
    line = f"{title:28} {ours[0]} {a:6.3f} s ({max(ours_peak):6.0f} MiB)  {peer[0]} {b:6.3f} s ({max(peer_peak):6.0f} MiB)"
    line += f"  ratio {a / b:5.2f}x"
    if count:
        line += f"  {count / a / 1e6:5.2f} M {unit}/s vs {count / b / 1e6:5.2f} M {unit}/s"
    print(line, flush=True)
    return a, max(ours_peak)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default=os.path.join(here, "..", "build", "Velmora", "velmora-cli"))
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--workdir")
    parser.add_argument("--keep", action="store_true", help="keep the generated files")
    parser.add_argument("--geodesic", action="store_true", help="compare the geodesic commands with geod -I")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    if not os.access(cli, os.X_OK):
        sys.exit(f"no velmora-cli at {cli} (build the velmora-cli target or give --cli)")
    for tool in ("iconv", "mawk"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is needed for the comparison")

    work = args.workdir or tempfile.mkdtemp(prefix="velmora-compare-")
    os.makedirs(work, exist_ok=True)
    table = os.path.join(work, "table_cp932.csv")
    pairs = os.path.join(work, "pairs.tsv")
    script = os.path.join(work, "stream_latlon.py")
    awk = os.path.join(work, "fourteen.awk")
    out = os.path.join(work, "out.csv")
    if not os.path.exists(table):
        make_table(table, args.rows)
    if not os.path.exists(pairs):
        make_pairs(table, pairs)
    with open(script, "w", encoding="utf-8") as f:
        f.write(PYTHON_SEXAGESIMAL)
    with open(awk, "w", encoding="utf-8") as f:
        f.write(MAWK_FOURTEEN)
    size_mib = os.path.getsize(table) / 2**20
    print(f"table: {args.rows} rows, {size_mib:.0f} MiB CP932 ({table}); {args.runs} alternating runs, medians")

    py = sys.executable
    rows = args.rows
    if args.geodesic:
        compare_geodesic(cli, table, work, args.runs, rows)
        if not args.keep and not args.workdir:
            shutil.rmtree(work)
        return
    import_time, import_peak = compare("import", ("velmora", [cli, "import", table], None),
                                       ("iconv", ["iconv", "-f", "CP932", "-t", "UTF-8", table], None), args.runs)
    print(f"{'':28} import peak {import_peak / size_mib:.2f}x the file")
    _, out_peak = compare("import -o", ("velmora", [cli, "import", table, "-o", out], None, out),
                          ("import", [cli, "import", table], None), args.runs)
    print(f"{'':28} import -o peak {out_peak / size_mib:.2f}x the file")
    # The column commands on all cores and held to one core (the writer
    # makes its chunks on two threads where it can).
    one_core = ["taskset", "-c", "0"] if shutil.which("taskset") else None
    for command, kind in (("latlon-decimal", "decimal"), ("latlon-sexagesimal", "sexagesimal")):
        python = ("python csv", [py, script, kind, table, out + ".py.csv"], None, out + ".py.csv")
        compare(f"run {command} -o", ("velmora", [cli, "run", command, table, "-o", out], None, out),
                python, args.runs, rows)
        if one_core:
            compare(f"  the same on one core", ("velmora", one_core + [cli, "run", command, table, "-o", out], None,
                                                out), python, args.runs, rows)
    compare("latlon --batch", ("velmora", [cli, "latlon", "--batch"], pairs),
            ("mawk", ["mawk", "-f", awk], pairs), args.runs, rows, "lines")
    if not args.keep and not args.workdir:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
