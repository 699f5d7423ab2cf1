#!/usr/bin/env python3
"""Runs every `velmora-cli run` command over every table of a data folder with
two builds of the program and reports where they differ.

    scripts/compare_run_outputs.py BEFORE_PROGRAM_FOLDER AFTER_PROGRAM_FOLDER \
        [--data DIR] [--service-double PROGRAM] [--fixtures DIR] [--par FILE] \
        [--model FILE] [--keep DIR]

Each program folder holds its velmora-cli, DataBase/, bin/ and Prg/ (a
build's `build/Velmora`). Every run gets a fresh copy of that folder's
database (with the parameter file imported when --par is given), so no run
sees another one's history. Compared per run: the exit code, standard output,
standard error (with the run's own folder names replaced) and the bytes of the
-o file. With --service-double (the tests' recorded-answer server,
build/tests/support/velmora-service-double) the web commands ask it through
Services.ini; without it they are skipped. The GSI TKY2JGD service allows 3
requests in 10 s, so `datum-gsi` runs only on tables of at most
--paced-rows-max data rows.

Exit 0 when every run agreed, 1 otherwise.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
DEFAULT_DATA = HERE.parent.parent / "shared" / "data"
TABLE_SUFFIXES = {".csv", ".gpx", ".txt", ".tsv"}
# Options a command needs to do anything at all on an arbitrary table.
EXTRA_OPTIONS = {
    "sort": [["--key", "B"], ["--key", "C:desc", "--numeric"]],
    "geocode": [["--columns", "B"]],
}
WEB_COMMANDS = {"reverse-geocode", "geocode", "elevation", "distance-pairs", "distance-next", "distance-base",
                "mapcode", "mapcode-decode", "datum-yahoo", "datum-gsi"}
WEB_SERVICES = {"reverse-geocode": ["gsi", "yahoo"], "geocode": ["csis", "yahoo"], "elevation": ["gsi", "yahoo"]}
PACED_COMMANDS = {"datum-gsi"}


def run_help(cli):
    text = subprocess.run([cli, "run", "--help"], capture_output=True, text=True, check=True).stdout
    commands = []
    for line in text.splitlines():
        m = re.match(r"^  ([a-z0-9-]+) (.*)$", line)
        if not m:
            continue
        name, usage = m.group(1), m.group(2)
        variants = [[]]
        v = re.match(r"^(--[a-z]+) ([a-z0-9|]+) ", usage)
        if v:
            variants = [[v.group(1), value] for value in v.group(2).split("|")]
        commands.append((name, variants, "--program-folder" in usage, "--model" in usage))
    return commands


def data_rows(table):
    try:
        data = table.read_bytes()
    except OSError:
        return 0
    if table.suffix == ".gpx":
        return data.count(b"<trkpt") + data.count(b"<wpt")
    return max(data.count(b"\n") - 1, 0)


class ProgramFolders:
    """Fresh program folders for one build: database copied, the rest linked."""

    def __init__(self, source, scratch, services_ini, par):
        self.source = Path(source).resolve()
        self.scratch = Path(scratch)
        self.services_ini = services_ini
        self.count = 0
        self.template = self.scratch / "template-DataBase"
        shutil.copytree(self.source / "DataBase", self.template)
        if par:
            folder = self.fresh()
            subprocess.run([str(self.cli()), "import-par", str(par), "--program-folder", str(folder)],
                           capture_output=True, check=True)
            shutil.rmtree(self.template)
            shutil.copytree(folder / "DataBase", self.template)

    def cli(self):
        return self.source / "velmora-cli"

    def fresh(self):
        self.count += 1
        folder = self.scratch / f"run{self.count:05d}"
        folder.mkdir(mode=0o700)
        shutil.copytree(self.template, folder / "DataBase")
        for name in ("bin", "Prg", "Html", "DemoData"):
            if (self.source / name).exists():
                os.symlink(self.source / name, folder / name)
        if self.services_ini:
            (folder / "Services.ini").write_text(self.services_ini, encoding="utf-8")
        return folder


def run_once(folders, words, table, takes_folder):
    folder = folders.fresh()
    out = folder / "out.csv"
    argv = [str(folders.cli()), "run"] + words
    if takes_folder:
        argv += ["--program-folder", str(folder)]
    if table is not None:
        argv += [str(table), "-o", str(out)]
    done = subprocess.run(argv, capture_output=True, timeout=3600)
    err = done.stderr.replace(str(folder).encode(), b"<FOLDER>")
    written = out.read_bytes() if out.exists() else None
    shutil.rmtree(folder)
    return done.returncode, done.stdout, err, written


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--data", default=str(DEFAULT_DATA))
    parser.add_argument("--service-double")
    parser.add_argument("--fixtures", default=str(DEFAULT_DATA.parent / "fixtures" / "services"))
    parser.add_argument("--par", help="parameter file imported into every run's database")
    parser.add_argument("--model", help="geoid model for `geoid` and `xyz`")
    parser.add_argument("--paced-rows-max", type=int, default=9)
    args = parser.parse_args()

    tables = sorted(p for p in Path(args.data).rglob("*") if p.is_file() and p.suffix.lower() in TABLE_SUFFIXES)
    server = None
    services_ini = ""
    if args.service_double:
        server = subprocess.Popen([args.service_double, args.fixtures], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        base = server.stdout.readline().strip()
        hosts = ["YahooMapApi", "GsiReverseGeocoder", "GsiElevation", "GsiSurveyCalc", "GsiWebMap", "CsisGeocoder",
                 "MapcodeRest"]
        services_ini = "[Hosts]\n" + "".join(f"{h}={base}\n" for h in hosts) + \
            "[Yahoo]\nAppId=compare-run-outputs-app-id-0123456789-0123456789-0123\n"
    scratch = Path(tempfile.mkdtemp(prefix="velmora-compare-"))
    try:
        before = ProgramFolders(args.before, scratch / "before", services_ini, args.par)
        after = ProgramFolders(args.after, scratch / "after", services_ini, args.par)
        runs = differences = skipped = 0
        for name, variants, takes_folder, takes_model in run_help(str(after.cli())):
            if name == "municipalities":
                cases = [([name], None)] if server else []
            else:
                options = [[]] + EXTRA_OPTIONS.get(name, [])
                if name in WEB_SERVICES:
                    options = [o + ["--service", s] for o in options for s in WEB_SERVICES[name]]
                if takes_model and args.model:
                    options = [o + ["--model", args.model] for o in options]
                cases = [([name] + v + o, t) for v in variants for o in options for t in tables]
            for words, table in cases:
                paced = name in PACED_COMMANDS and table is not None and data_rows(table) > args.paced_rows_max
                if (name in WEB_COMMANDS and not server) or paced:
                    skipped += 1
                    continue
                runs += 1
                a = run_once(before, words, table, takes_folder or name == "municipalities")
                b = run_once(after, words, table, takes_folder or name == "municipalities")
                if a != b:
                    differences += 1
                    parts = [k for k, x, y in zip(("exit", "stdout", "stderr", "output"), a, b) if x != y]
                    print(f"DIFFERS ({', '.join(parts)}): run {' '.join(words)} {table or ''}")
                    for k, x, y in zip(("exit", "stdout", "stderr"), a, b):
                        if x != y:
                            print(f"  {k} before: {x!r}\n  {k} after:  {y!r}")
        print(f"{runs} runs compared, {differences} differ, {skipped} skipped "
              f"({'no service double' if not server else 'paced service on large tables'})")
        return 1 if differences else 0
    finally:
        if server:
            server.stdin.close()
            server.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
