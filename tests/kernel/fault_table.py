#!/usr/bin/env python3
"""The fault table of doc/failure.md against what each kernel reports.

  tests/kernel/fault_table.py check ARCH   the page's rows for ARCH against
                                           what its kernel reported
  tests/kernel/fault_table.py write        the page's table from every
                                           architecture's results

What an architecture's kernel reports is read from its kernel leg's console
(build/kernel/ARCH/console.log, lines `velmorick-guest: fault NAME: REPORT`);
this machine's own architecture's, from its probe (build/release). In the page the table
lies between the two marker lines below.
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGE = ROOT / "doc" / "failure.md"
BEGIN = "<!-- the fault table: tests/kernel/fault_table.py writes it from the kernel legs -->"
END = "<!-- end of the fault table -->"
HEADER = ["| Fault the probe commits | Report | Architectures |", "|---|---|---|"]


def ask_table(*query):
    out = subprocess.run([ROOT / "tools" / "architectures", *query], check=True, capture_output=True, text=True)
    return out.stdout.split()


def architectures():
    return ask_table("names")


def guest_results(arch):
    log = ROOT / "build" / "kernel" / arch / "console.log"
    if not log.exists():
        return None
    results = {}
    for line in log.read_text(errors="replace").splitlines():
        match = re.fullmatch(r"velmorick-guest: fault ([a-z_]+): raised (.*)", line)
        if match:
            results[match[1]] = match[2]
    return results


def native_results():
    """This machine's kernel, through the Release build's probe."""
    build = ROOT / "build" / "release" / "tests"
    if not (build / "e2e_tests").exists():
        return None
    listed = subprocess.run([build / "e2e_tests", "--gtest_list_tests", "--gtest_filter=processor_fault/*"],
                            check=True, capture_output=True, text=True).stdout
    results = {}
    for fault in re.findall(r"GetParam\(\) = ([a-z_]+)$", listed, re.M):
        run = subprocess.run([build / "velmorick_probe"], input="5\n", capture_output=True, text=True,
                             env={"VELMORICK_PROBE_FAULT": fault})
        results[fault] = run.stderr.splitlines()[-1].removeprefix("raised ")
    return results


def results_of(arch):
    return native_results() if arch == ask_table("own")[0] else guest_results(arch)


def page_rows(text):
    """(fault, report) -> the architectures the page names for it, in order."""
    section = text.split(BEGIN, 1)[1].split(END, 1)[0]
    rows = {}
    for line in section.strip().splitlines()[len(HEADER):]:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        rows[(cells[0].strip("`"), cells[1].strip("`"))] = [a.strip() for a in cells[2].split(",")]
    return rows


def pairs_for(rows, arch):
    return {pair for pair, arches in rows.items() if arch in arches}


def check(arch):
    results = results_of(arch)
    if results is None:
        sys.exit(f"fault_table: no results for {arch}: run its kernel leg (make kernel-{arch}) first")
    on_page = pairs_for(page_rows(PAGE.read_text()), arch)
    reported = {(fault, report) for fault, report in results.items()}
    for fault, report in sorted(reported - on_page):
        print(f"fault_table: {arch}'s kernel reports {fault} as `{report}`; doc/failure.md does not say so")
    for fault, report in sorted(on_page - reported):
        print(f"fault_table: doc/failure.md says {arch} reports {fault} as `{report}`; its kernel does not")
    if reported != on_page:
        print("fault_table: after every kernel leg has run, `tests/kernel/fault_table.py write` writes the table")
        sys.exit(1)
    print(f"fault_table: doc/failure.md holds {arch}'s {len(reported)} committed faults as its kernel reports them")


def write():
    text = PAGE.read_text()
    old = page_rows(text)
    arches = architectures()
    results = {arch: results_of(arch) for arch in arches}
    rows = {}
    for arch in arches:
        # An architecture whose leg has not run keeps what the page says.
        pairs = pairs_for(old, arch) if results[arch] is None else set(results[arch].items())
        for pair in pairs:
            rows.setdefault(pair, []).append(arch)
    # The faults in the order the probes list them, the longest list first.
    order = []
    for listed in sorted((r for r in results.values() if r), key=len, reverse=True):
        order += [f for f in listed if f not in order]
    order += sorted({f for f, _ in rows} - set(order))
    lines = HEADER + [f"| `{f}` | `{r}` | {', '.join(a)} |"
                      for (f, r), a in sorted(rows.items(), key=lambda item: (order.index(item[0][0]), item[0][1]))]
    head, rest = text.split(BEGIN, 1)
    PAGE.write_text(head + BEGIN + "\n" + "\n".join(lines) + "\n" + END + rest.split(END, 1)[1])


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        check(sys.argv[2])
    elif sys.argv[1:] == ["write"]:
        write()
    else:
        sys.exit(__doc__)
