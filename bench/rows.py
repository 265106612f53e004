"""The benchmark's rows: what each one measures, its target and its tolerance,
and the run's data file of them.

A run's data is JSON lines: first {"machine": {...}} with the facts of the
machine and the run, then one object per row: name, value, unit, target,
tolerance and method. A target is null or {"at_most": x} or {"equals": x}.
A tolerance says how far another run's value of the row may lie:
  null                        not compared (times follow the machine's load)
  {"relative": r,             |a - b| <= r * max(a, b) + absolute
   "absolute": a,
   "environments_within": n}  compared only when the two runs' environments
                              have within n variables of each other: the
                              start-up's count follows the environment's size
Row names are stable; the page's check and the pages' figures go by them.
"""

import hashlib
import json

RUNS = 5  # runs per measurement of time and memory
DEFAULT_SIZES = (1, 16, 256)  # MiB of the long inputs

# The start-up's instruction count moves by some 500 a variable.
IN_ENVIRONMENT = {"relative": 0.10, "environments_within": 5}
IN_ENVIRONMENT_RATIO = {"relative": 0.10, "absolute": 0.01, "environments_within": 5}
EMPTY = {"relative": 0.01}
EMPTY_RATIO = {"relative": 0.01, "absolute": 0.01}
ABOVE_FLOOR = {"relative": 0.02}
EXACT = {"relative": 0}
MEMORY = {"relative": 0.10}
MEMORY_RATIO = {"relative": 0.10, "absolute": 0.01}
NOT_COMPARED = None

CALLGRIND = "callgrind: instructions of one run, the benchmark's environment"
CALLGRIND_EMPTY = "callgrind: instructions of one run, empty environment (env -i)"
STRACE = "strace: calls of one run, input from a file"
TIME = f"wall time: the best of {RUNS} runs"
MEMORY_METHOD = f"GNU time's %M under setarch -R: the median of {RUNS} runs"

# The failing runs: the floor's mode, then what the table calls the run.
FAILING_RUNS = (
    ("data", '"x" at the first prompt (data error)'),
    ("end", "empty input (end error at the first prompt)"),
    ("device", "complete input, standard output on /dev/full"),
)
# The long inputs, each ending in "7\n".
LONG_INPUTS = ("field", "blank")


def failing(kind, what):
    return f"{kind} error run, {what}"


def long_input(kind, size):
    """The input's name in its rows."""
    return f"one field of {size} mib" if kind == "field" else f"{size} mi blank lines"


def long_input_label(kind, size):
    return f"one field of {size} MiB '0', then 7" if kind == "field" else f"{size} Mi blank lines, then 7"


def memory_spread(kind):
    return ("one field" if kind == "field" else "blank lines") + ", memory spread over the sizes"


def _row(name, unit, method, tolerance, target=None):
    return {"name": name, "unit": unit, "target": target, "tolerance": tolerance, "method": method}


def _against(name, other, method, tolerance, target=None):
    return _row(name, "ratio", f"{method}; the ratio to {other}", tolerance, target)


def built_by(toolchain, what=""):
    """A row of the complete run of the program and the floor built by another
    toolchain of cmake/toolchains.tsv."""
    return f"complete run, instructions, built by {toolchain}{what}"


def blank_rows(sizes, toolchains=()):
    """Every row of a run with long inputs of these sizes (MiB) and the other
    toolchains named, valueless, in the table's order."""
    r = []
    for env, method, tol, tol_ratio in (
        ("", CALLGRIND, IN_ENVIRONMENT, IN_ENVIRONMENT_RATIO),
        (", empty environment", CALLGRIND_EMPTY, EMPTY, EMPTY_RATIO),
    ):
        target = {"at_most": 1.25} if not env else None
        r += [
            _row(f"complete run, instructions{env}", "instructions", method, tol),
            _row(f"complete run, instructions{env}, floor", "instructions", method, tol),
            _against(f"complete run, instructions{env}, against the floor", "the floor", method, tol_ratio, target),
        ]
    for toolchain in toolchains:
        method = CALLGRIND + f"; the program and the floor built by {toolchain}"
        r += [
            _row(built_by(toolchain), "instructions", method, IN_ENVIRONMENT),
            _row(built_by(toolchain, ", floor"), "instructions", method, IN_ENVIRONMENT),
            _against(built_by(toolchain, ", against the floor"), "its floor", method, IN_ENVIRONMENT_RATIO,
                     {"at_most": 1.25}),
        ]
    r += [
        _row("complete run, instructions above the floor", "instructions", CALLGRIND + "; program less floor",
             ABOVE_FLOOR),
        _row("complete run, instructions above the floor, empty environment", "instructions",
             CALLGRIND_EMPTY + "; program less floor", ABOVE_FLOOR),
    ]
    for env, method, tol, tol_ratio in (
        ("", CALLGRIND, IN_ENVIRONMENT, IN_ENVIRONMENT_RATIO),
        (", empty environment", CALLGRIND_EMPTY, EMPTY, EMPTY_RATIO),
    ):
        r += [
            _row(f"unhardened floor, instructions{env}", "instructions", method + "; the floor built -static",
                 tol),
            _against(f"unhardened floor, instructions{env}, against the hardened floor", "the hardened floor",
                     method, tol_ratio),
        ]
    r += [
        _row("complete run, writes to standard output", "writes", STRACE, EXACT, {"equals": 59}),
        _row("complete run, writes to standard output, floor", "writes", STRACE, EXACT),
        _row("complete run, writes unlike the floor's", "writes",
             STRACE + "; writes whose bytes differ from the floor's write of the same place, or that it lacks",
             EXACT, {"equals": 0}),
        _row("complete run, reads from a file", "reads", STRACE, EXACT, {"at_most": 2}),
        _row("complete run, reads from a file, floor", "reads", STRACE, EXACT),
        _row("complete run, reads from a pipe", "reads", "strace: calls of one run, input from a pipe", EXACT,
             {"at_most": 2}),
        _row("complete run, reads from a pipe, floor", "reads", "strace: calls of one run, input from a pipe",
             EXACT),
        _row("complete run, system calls", "calls", STRACE, EXACT),
        _row("complete run, system calls, floor", "calls", STRACE, EXACT),
        _against("complete run, system calls, against the floor", "the floor", STRACE, EXACT),
        _row("complete run, peak resident memory", "kB", MEMORY_METHOD, MEMORY),
        _row("complete run, peak resident memory, floor", "kB", MEMORY_METHOD, MEMORY),
        _against("complete run, peak resident memory, against the floor", "the floor", MEMORY_METHOD,
                 MEMORY_RATIO, {"at_most": 1.2}),
    ]
    for kind, _ in FAILING_RUNS:
        for env, method, tol, tol_ratio in (
            ("", CALLGRIND, IN_ENVIRONMENT, IN_ENVIRONMENT_RATIO),
            (", empty environment", CALLGRIND_EMPTY, EMPTY, EMPTY_RATIO),
        ):
            target = {"at_most": 1} if not env else None
            r += [
                _row(failing(kind, f"instructions{env}"), "instructions", method, tol),
                _row(failing(kind, f"instructions{env}, floor"), "instructions", method + f"; floor {kind}", tol),
                _against(failing(kind, f"instructions{env}, against the floor"), "the floor", method, tol_ratio),
                _against(failing(kind, f"instructions{env}, against the complete run"), "the complete run",
                         method, tol_ratio, target),
            ]
    for kind in LONG_INPUTS:
        for size in sizes:
            name = long_input(kind, size)
            limit = {"field": 2, "blank": 1.25}[kind] if size >= 16 else None
            r += [
                _row(f"{name}, time", "s", TIME, NOT_COMPARED),
                _row(f"{name}, time, read loop", "s", TIME, NOT_COMPARED),
                _against(f"{name}, time, against the read loop", "the read loop", TIME, NOT_COMPARED,
                         {"at_most": limit} if limit else None),
                _row(f"{name}, peak resident memory", "kB", MEMORY_METHOD, MEMORY),
                _row(f"{name}, peak resident memory, read loop", "kB", MEMORY_METHOD, MEMORY),
            ]
    for kind in LONG_INPUTS:
        r.append(_row(memory_spread(kind), "kB", MEMORY_METHOD + "; the largest less the least over the sizes",
                      {"absolute": 16}, {"at_most": 16}))
    for kind in LONG_INPUTS:
        for size in sizes:
            name = long_input(kind, size)
            target = {"at_most": 1} if kind == "field" and size == 1 else None
            per_byte = CALLGRIND + "; over the input's bytes, start-up included"
            r += [
                _row(f"{name}, instructions", "instructions", CALLGRIND, IN_ENVIRONMENT),
                _row(f"{name}, instructions, read loop", "instructions", CALLGRIND, IN_ENVIRONMENT),
                _row(f"{name}, instructions a byte", "instructions/byte", per_byte, IN_ENVIRONMENT),
                _row(f"{name}, instructions a byte, read loop", "instructions/byte", per_byte, IN_ENVIRONMENT),
                _against(f"{name}, instructions a byte, against the read loop", "the read loop", per_byte,
                         IN_ENVIRONMENT_RATIO, target),
            ]
    return r


def passes(row):
    """True or False by the row's target, None for a row without one."""
    target, value = row["target"], row["value"]
    if target is None:
        return None
    if "at_most" in target:
        return value <= target["at_most"]
    return value == target["equals"]


def near(a, b, tolerance):
    slack = tolerance.get("relative", 0) * max(abs(a), abs(b)) + tolerance.get("absolute", 0)
    return abs(a - b) <= slack


def run_id(machine, rows):
    """The hash of a run's data, its own "run" fact left out."""
    facts = {k: v for k, v in machine.items() if k != "run"}
    text = json.dumps([facts, rows], sort_keys=True, separators=(",", ":"))
    return hashlib.sha256(text.encode()).hexdigest()[:12]


def write(path, machine, rows):
    machine = dict(machine, run=run_id(machine, rows))
    with open(path, "w", encoding="utf-8") as out:
        out.write(json.dumps({"machine": machine}) + "\n")
        for row in rows:
            out.write(json.dumps(row) + "\n")
    return machine


class DataError(Exception):
    pass


def read(path):
    """(machine, rows by name) of a data file, the rows in their order."""
    try:
        with open(path, encoding="utf-8") as f:
            records = [json.loads(line) for line in f if line.strip()]
    except (OSError, ValueError) as e:
        raise DataError(f"{path}: {e}") from e
    if not records or set(records[0]) != {"machine"}:
        raise DataError(f"{path}: the first line is not the machine's facts")
    rows = {}
    for record in records[1:]:
        if not isinstance(record, dict) or "name" not in record or "value" not in record:
            raise DataError(f"{path}: a line that is not a row: {json.dumps(record)}")
        if record["name"] in rows:
            raise DataError(f"{path}: two rows called \"{record['name']}\"")
        rows[record["name"]] = record
    return records[0]["machine"], rows
