"""The table for people, made from a run's data (rows.py): the same text on
the terminal and in doc/performance.md."""

from rows import FAILING_RUNS, LONG_INPUTS, built_by, failing, long_input, long_input_label, memory_spread, passes

LABEL = 44


def cell(row):
    """A row's value as the table shows it."""
    value, unit = row["value"], row["unit"]
    if unit == "ratio":
        return f"{value:.2f}x"
    if unit == "s":
        return f"{value:.3f}s"
    if unit == "instructions/byte":
        return f"{value:.2f}"
    return str(value)


def target_text(row):
    target = row["target"]
    if target is None:
        return ""
    op, limit = ("<=", target["at_most"]) if "at_most" in target else ("=", target["equals"])
    limit = f"{limit:g}"
    if row["unit"] == "ratio":
        return f"{op} {limit}x"
    return f"{op} {limit}" + (f" {row['unit']}" if row["unit"] == "kB" else "")


class Table:
    def __init__(self, rows):
        self.rows = rows
        self.lines = []

    def heading(self, label, *columns):
        self.lines.append("")
        self.line(label, *columns, "target", "")

    def line(self, label, *cells):
        widths = (12, 12, 8, 9)[: len(cells) - 2]
        text = f"{label:<{LABEL}}" + "".join(f" {c:>{w}}" for c, w in zip(cells, widths))
        text += f" {cells[-2]:<14} {cells[-1]}"
        self.lines.append(text.rstrip())

    def row(self, label, *names, verdict=True):
        """A line of the rows named (None for an empty cell); its target is the
        first target among them, its verdict over all their targets."""
        rows = [self.rows[n] if n else None for n in names]
        cells = [cell(r) if r else "" for r in rows]
        judged = [r for r in rows if r and r["target"] is not None]
        target = target_text(judged[0]) if judged else ""
        if judged:
            mark = "PASS" if all(passes(r) for r in judged) else "FAIL"
        else:
            mark = "(no target)" if verdict else ""
        self.line(label, *cells, target, mark)


def render(machine, rows):
    """The table's lines."""
    t = Table(rows)
    sizes = machine["sizes_mib"]
    t.lines += [
        f"velmorick benchmark, {machine['date']}, {machine['cores']} cores, long inputs of "
        + ", ".join(str(s) for s in sizes) + " MiB",
        f"complete run: {machine['complete_input']} from a file; environment: {machine['environment']} variables",
        f"run {machine['run']} (the hash of the run's data)",
    ]
    c = "complete run, "
    t.heading("", "program", "floor", "ratio")
    t.row("instructions (callgrind)", c + "instructions", c + "instructions, floor",
          c + "instructions, against the floor")
    t.row("instructions, empty environment", c + "instructions, empty environment",
          c + "instructions, empty environment, floor", c + "instructions, empty environment, against the floor")
    for toolchain in machine.get("toolchains", []):
        t.row(f"  both built by {toolchain}", built_by(toolchain), built_by(toolchain, ", floor"),
              built_by(toolchain, ", against the floor"))
    t.row("instructions above the floor, either way", c + "instructions above the floor",
          c + "instructions above the floor, empty environment", None)
    t.row("floor unhardened -static, vs hardened floor", "unhardened floor, instructions",
          c + "instructions, floor", "unhardened floor, instructions, against the hardened floor")
    t.row("  in an empty environment", "unhardened floor, instructions, empty environment",
          c + "instructions, empty environment, floor",
          "unhardened floor, instructions, empty environment, against the hardened floor")
    t.row("writes to standard output", c + "writes to standard output", c + "writes to standard output, floor",
          None)
    t.row("  unlike the floor's, chunk for chunk", c + "writes unlike the floor's", None, None)
    t.row("reads of standard input, from a file", c + "reads from a file", c + "reads from a file, floor", None)
    t.row("reads of standard input, from a pipe", c + "reads from a pipe", c + "reads from a pipe, floor", None)
    t.row("system calls in all (strace)", c + "system calls", c + "system calls, floor",
          c + "system calls, against the floor")
    t.row("peak resident memory, kB (time -v)", c + "peak resident memory", c + "peak resident memory, floor",
          c + "peak resident memory, against the floor")

    t.heading("failing runs, instructions (callgrind)", "program", "floor", "ratio", "/complete")
    for kind, label in FAILING_RUNS:
        for env, shown in (("", label), (", empty environment", "  in an empty environment")):
            t.row(shown, *(failing(kind, f"instructions{env}{what}")
                           for what in ("", ", floor", ", against the floor", ", against the complete run")))

    t.heading(f"scaling (best of {machine['runs']}; memory: median)", "program", "read loop", "ratio")
    for kind in LONG_INPUTS:
        for size in sizes:
            name = long_input(kind, size)
            t.row(long_input_label(kind, size), f"{name}, time", f"{name}, time, read loop",
                  f"{name}, time, against the read loop")
            t.row("  peak resident memory, kB", f"{name}, peak resident memory",
                  f"{name}, peak resident memory, read loop", None, verdict=False)
    for kind in LONG_INPUTS:
        label = "memory spread over the sizes, " + ("long field" if kind == "field" else "blank lines")
        t.row(label, memory_spread(kind), None, None)

    t.heading("instructions a byte (callgrind)", "program", "read loop", "ratio")
    for kind in LONG_INPUTS:
        for size in sizes:
            name = long_input(kind, size)
            label = "a byte of " + (f"one field of {size} MiB '0'" if kind == "field" else f"{size} Mi blank lines")
            t.row(label, f"{name}, instructions a byte", f"{name}, instructions a byte, read loop",
                  f"{name}, instructions a byte, against the read loop")

    t.lines += ["", f"program and floor built with: {machine['build_flags']}", "",
                f"the benchmark took {machine['seconds']} s"]
    return t.lines


def failures(rows):
    """The names of the rows that miss their target."""
    return [name for name, row in rows.items() if passes(row) is False]
