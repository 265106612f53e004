"""The plot of the scaling rows: time and instructions against the input's
size, the program beside the read loop, both axes logarithmic; an SVG that
gnuplot makes from a run's data, the same bytes each time for the same data
and the same gnuplot. The SVG carries the gnuplot script it was drawn from
(its output line aside) in a metadata element, so that a check can hold the
plot to its data whichever gnuplot drew it."""

import html
import os
import re
import shutil
import subprocess
import tempfile
import xml.etree.ElementTree as ET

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


def script(machine, rows, output=None):
    """gnuplot's script for the run's plot; without an output, the lines
    that say what is drawn, as the SVG's metadata carries them."""
    sizes = machine["sizes_mib"]
    lines = [
        'set terminal svg size 960,420 font "sans,12" background "white" noenhanced',
        *([f'set output "{output}"'] if output else []),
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
        with open(svg, encoding="utf-8") as f:
            drawn = f.read()
        with open(output, "w", encoding="utf-8") as f:
            f.write(with_script(drawn, script(machine, rows)))


METADATA_ID = "velmorick-plot-script"


def with_script(svg, text):
    """The SVG with the script in a metadata element after its opening tag."""
    at = svg.find(">", svg.find("<svg")) + 1
    if at == 0:
        raise PlotError("gnuplot wrote no <svg> element")
    return f'{svg[:at]}\n<metadata id="{METADATA_ID}">\n{html.escape(text, quote=False)}</metadata>{svg[at:]}'


def gnuplot_version(text):
    """The "5.4 patchlevel 4" of gnuplot's --version or an SVG's desc."""
    found = re.search(r"(?i)gnuplot ([0-9.]+ patchlevel \S+)", text)
    return found.group(1) if found else None


def drawn_by_this_gnuplot(path):
    """Whether this machine's gnuplot is the one that drew the SVG, so that
    drawing it again gives the same bytes."""
    gnuplot = shutil.which("gnuplot")
    if gnuplot is None:
        return False
    done = subprocess.run([gnuplot, "--version"], capture_output=True, text=True, check=False)
    with open(path, encoding="utf-8") as f:
        head = f.read(2048)
    ours = gnuplot_version(done.stdout)
    return ours is not None and ours == gnuplot_version(head)


def drawn_from(path):
    """The script an SVG of make() says it was drawn from; PlotError if it is
    not well-formed SVG or says nothing."""
    try:
        top = ET.parse(path).getroot()
    except (ET.ParseError, OSError) as e:
        raise PlotError(f"{path} is not a readable SVG: {e}") from e
    ns = "{http://www.w3.org/2000/svg}"
    if top.tag != f"{ns}svg":
        raise PlotError(f"{path} is not an SVG")
    for element in top.iter(f"{ns}metadata"):
        if element.get("id") == METADATA_ID:
            if not any(child.tag == f"{ns}path" for child in top.iter()):
                raise PlotError(f"{path} draws nothing")
            return (element.text or "").lstrip("\n")
    raise PlotError(f"{path} does not say what it was drawn from")
