#!/usr/bin/env python3
"""Random tables through velmora-cli: a bounded robustness pass.

Makes TABLES random CSV files (random encodings, shapes, quoting, blanks,
control characters, coordinates, numbers and Japanese text), runs `import -o`
and six `run` commands on each with a time limit, and checks that no run
crashes (ends by a signal) or hangs (hits the limit) and that every output
has the row count of the imported table. Prints the counts.

    scripts/random_tables.py [--cli build/Velmora/velmora-cli] [--tables 300] [--seed 1]
"""

import argparse
import csv
import io
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile

RUNS = [
    ["run", "latlon-decimal"],
    ["run", "mesh"],
    ["run", "mgrs"],
    ["run", "mgrs-decode", "--column", "A"],
    ["run", "sort", "--key", "A", "--numeric"],
    ["run", "number"],
]
TIME_LIMIT = 60  # seconds per run

PIECES = [
    "35.681236", "139.767125", "-0.5", "-89.99", "180", "-180", "1e308", "nan", "inf", "-0", "0",
    "35°40′52.45″", "35 40 52.4496", "N35.5", "139ﾟ46'01.6\"", "54SUE9242052437", "54 S 392420 3952437",
    "5339-46-54", "2024-01-15 12:00", "東京都千代田区", "ｶﾀｶﾅ", "", " ", "\t", "a,b", "\"q\"", "line\nbreak",
    "\r", "\x01\x1b[2J", "_x0041_", "=1+1", "１２３．５", "12345678901234567890", "-", "+", ".", "e5",
]


def random_cell(rnd):
    kind = rnd.random()
    if kind < 0.45:
        return rnd.choice(PIECES)
    if kind < 0.75:
        return f"{rnd.uniform(-200, 200):.{rnd.randint(0, 12)}f}"
    if kind < 0.85:
        return str(rnd.randint(-10**6, 10**6))
    return "".join(rnd.choice("abcXYZ東京,\"' \t-_.0123456789") for _ in range(rnd.randint(0, 12)))


def random_table(rnd):
    rows = rnd.randint(0, 120)
    columns = rnd.randint(1, 8)
    lines = []
    if rnd.random() < 0.6:
        lines.append(["名称", "緯度", "経度", "メモ", "E", "F", "G", "H"][:columns])
    for _ in range(rows):
        width = columns if rnd.random() < 0.9 else rnd.randint(1, columns + 2)
        lines.append([random_cell(rnd) for _ in range(width)])
    out = io.StringIO()
    writer = csv.writer(out, lineterminator=rnd.choice(["\r\n", "\n"]))
    writer.writerows(lines)
    text = out.getvalue()
    encoding = rnd.choice(["utf-8", "utf-8-sig", "cp932", "euc_jp", "utf-16"])
    data = text.encode(encoding, errors="replace")
    if rnd.random() < 0.05:  # a few bytes of damage
        data = bytearray(data)
        for _ in range(rnd.randint(1, 5)):
            if data:
                data[rnd.randrange(len(data))] = rnd.randrange(256)
        data = bytes(data)
    return data


def records(path):
    with open(path, encoding="utf-8", errors="replace", newline="") as f:
        return sum(1 for _ in csv.reader(f))


def run(cli, words):
    try:
        done = subprocess.run([cli] + words, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=TIME_LIMIT)
        return done.returncode
    except subprocess.TimeoutExpired:
        return "hang"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--cli", default=os.path.join(here, "build", "Velmora", "velmora-cli"))
    parser.add_argument("--tables", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rnd = random.Random(args.seed)
    counts = {"tables": 0, "imported": 0, "not imported": 0, "runs": 0, "exit 0": 0, "exit 1": 0,
              "other exit": 0, "crashes": 0, "hangs": 0, "row count mismatches": 0}
    problems = []
    with tempfile.TemporaryDirectory(prefix="velmora-random-") as folder:
        for k in range(args.tables):
            table = os.path.join(folder, f"t{k}.csv")
            with open(table, "wb") as f:
                f.write(random_table(rnd))
            counts["tables"] += 1
            imported = os.path.join(folder, f"t{k}.import.csv")
            code = run(args.cli, ["import", table, "-o", imported])
            if code != 0:
                counts["not imported"] += 1
                if code == "hang" or (isinstance(code, int) and code < 0):
                    counts["hangs" if code == "hang" else "crashes"] += 1
                    problems.append(f"import {table}: {code}")
                continue
            counts["imported"] += 1
            expected = records(imported)
            for words in RUNS:
                out = os.path.join(folder, f"t{k}.out.csv")
                if os.path.exists(out):
                    os.remove(out)
                code = run(args.cli, words + [table, "-o", out])
                counts["runs"] += 1
                if code == "hang":
                    counts["hangs"] += 1
                    problems.append(f"{' '.join(words)} {table}: hang")
                elif code < 0:
                    counts["crashes"] += 1
                    problems.append(f"{' '.join(words)} {table}: signal {signal.Signals(-code).name}")
                else:
                    counts["exit 0" if code == 0 else "exit 1" if code == 1 else "other exit"] += 1
                    if os.path.exists(out) and records(out) != expected:
                        counts["row count mismatches"] += 1
                        problems.append(f"{' '.join(words)} {table}: {records(out)} rows, {expected} imported")
                    elif code == 0 and not os.path.exists(out):
                        counts["row count mismatches"] += 1
                        problems.append(f"{' '.join(words)} {table}: exit 0 without output")
            if problems and not problems[-1].startswith("kept"):  # the table of a problem is kept
                kept = os.path.join(tempfile.gettempdir(), f"velmora-random-problem-{args.seed}-{k}.csv")
                shutil.copyfile(table, kept)
                problems.append(f"kept {kept}")
            for name in os.listdir(folder):  # keep the folder small
                os.remove(os.path.join(folder, name))
    for key, value in counts.items():
        print(f"{key}: {value}")
    for problem in problems[:40]:
        print("problem:", problem)
    return 1 if counts["crashes"] or counts["hangs"] or counts["row count mismatches"] else 0


if __name__ == "__main__":
    sys.exit(main())
