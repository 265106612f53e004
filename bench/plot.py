"""The plot of the scaling rows: time and instructions against the input's
size, the program beside the read loop, both axes logarithmic; an SVG that
gnuplot makes from a run's data, the same bytes each time for the same data."""

import os
import shutil
import subprocess
import tempfile

from rows import LONG_INPUTS, long_input

SERIES = (  # who, the rows' suffix, colour
    ("velmorick", "", "#1f4e9c"),
    ("read loop", ", read loop", "#d9730d"),
)
INPUTS = {  # what the key calls the input, dash type, point type
    "field": ("one long field", 1, 7),
    "blank": ("blank lines", 2, 6),
}


class PlotError(Exception):
    pass


def script(machine, rows, output):
    sizes = machine["sizes_mib"]
    lines = [
        'set terminal svg size 960,420 font "sans,12" background "white" noenhanced',
        f'set output "{output}"',
        "set logscale xy",
        "set grid",
        "set key bottom right",
        'set xlabel "input (MiB)"',
        "set xtics (" + ", ".join(f'"{s}" {s}' for s in sizes) + ")",
        f"set xrange [{sizes[0] / 2:g}:{sizes[-1] * 2:g}]",
        f'set multiplot layout 1,2 title "velmorick and the read loop over long inputs, run {machine["run"]}, '
        f'{machine["date"]}"',
    ]
    for what, label, fmt in (("time", "best time (s)", "%g"), ("instructions", "instructions (callgrind)", "%.0e")):
        lines += [f'set ylabel "{label}"', f'set format y "{fmt}"']
        plots, data = [], []
        for kind in LONG_INPUTS:
            called, dash, point = INPUTS[kind]
            for who, suffix, colour in SERIES:
                plots.append(f"'-' using 1:2 with linespoints linewidth 1.5 linecolor rgb \"{colour}\" "
                             f'dashtype {dash} pointtype {point} title "{who}, {called}"')
                data += [f"{s} {rows[f'{long_input(kind, s)}, {what}{suffix}']['value']}" for s in sizes] + ["e"]
        lines += ["plot " + ", ".join(plots)] + data
    lines.append("unset multiplot")
    return "\n".join(lines) + "\n"


def make(machine, rows, output):
    """Writes the plot of the run's data to output."""
    gnuplot = shutil.which("gnuplot")
    if gnuplot is None:
        raise PlotError("the plot needs gnuplot (tools/install-packages docs)")
    with tempfile.TemporaryDirectory(prefix="velmorick-plot.") as tmp:
        svg = os.path.join(tmp, "plot.svg")
        done = subprocess.run([gnuplot], input=script(machine, rows, svg).encode(), stderr=subprocess.PIPE,
                              check=False)
        if done.returncode != 0 or not os.path.exists(svg):
            raise PlotError("gnuplot failed: " + done.stderr.decode(errors="replace"))
        shutil.move(svg, output)
