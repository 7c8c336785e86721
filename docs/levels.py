#!/usr/bin/python3
# Draws what a level does to the table, from tabmix's own traces: the 42 values by pair
# index for a few levels, with the medium and small presets that the trace lines show, and
# how far along the way from medium to small each level puts each value. Writes the picture
# as SVG and prints a Markdown table of a few pairs' values and reciprocals.
#
#   docs/levels.py <tabmix> <picture.svg>
#
# The picture is the same bytes on every run with the same matplotlib (Debian's
# python3-matplotlib, hence Debian's Python above). It has no background of its own, and its
# text, axes and presets take the colour that the viewer's light or dark scheme asks for.
import os
import re
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402

LEVELS = (0, 3, 5, 7, 10)
TABLE_PAIRS = (0, 1, 3, 21, 41)
# Distinct on white and on a dark background alike (Okabe and Ito's palette, its blue lightened).
LEVEL_COLOURS = ("#3d8fd1", "#009e73", "#e69f00", "#cc79a7", "#d55e00")
# Drawn in this colour, replaced afterwards by the viewer's text colour.
FOREGROUND = "#010203"
SCHEME = ("<style>svg { color: #1f2328 } "
          "@media (prefers-color-scheme: dark) { svg { color: #e6edf3 } }</style>")
# One trace line: new = small(its reciprocal), medium(its reciprocal) => new reciprocal.
TRACE = re.compile(r"(\d+) = (\d+)\((\d+)\), (\d+)\((\d+)\) => (\d+)")


def trace(tabmix, level, directory):
    """Runs tabmix for a level in directory; returns its trace as tuples of six numbers."""
    run = subprocess.run([tabmix, str(level), "levels"], cwd=directory, check=True,
                         stdout=subprocess.PIPE, text=True)
    lines = run.stdout.splitlines()
    pairs = [tuple(int(n) for n in TRACE.fullmatch(line).groups()) for line in lines]
    if len(pairs) != 42:
        sys.exit(f"levels.py: {tabmix} {level}: {len(pairs)} trace lines, not 42")
    return pairs


def draw(traces, path):
    """Writes the picture of the traces (by level) to path."""
    plt.rcParams.update({
        "svg.hashsalt": "tabmix",
        "font.size": 10,
        "text.color": FOREGROUND,
        "axes.edgecolor": FOREGROUND,
        "axes.labelcolor": FOREGROUND,
        "xtick.color": FOREGROUND,
        "ytick.color": FOREGROUND,
        "axes.facecolor": "none",
        "figure.facecolor": "none",
        "savefig.facecolor": "none",
        "legend.frameon": False,
    })
    first = traces[LEVELS[0]]
    index = range(len(first))
    small = [pair[1] for pair in first]
    medium = [pair[3] for pair in first]
    figure, (values, share) = plt.subplots(
        2, 1, figsize=(8, 6.4), sharex=True, gridspec_kw={"height_ratios": (3, 2)})

    values.set_yscale("log")
    values.plot(index, medium, "o", color=FOREGROUND, fillstyle="none", markersize=6,
                label="medium preset")
    values.plot(index, small, "s", color=FOREGROUND, fillstyle="none", markersize=6,
                label="small preset")
    for level, colour in zip(LEVELS, LEVEL_COLOURS):
        values.plot(index, [pair[0] for pair in traces[level]], color=colour, linewidth=1.4,
                    label=f"level {level}")
    values.set_ylabel("value (log scale)")
    values.set_title("tabmix: the 42 values of a table, by level")
    values.legend(loc="upper left", ncol=4, fontsize=9)
    values.set_ylim(10, 20000)

    for level, colour in zip(LEVELS, LEVEL_COLOURS):
        along = [100 * (pair[0] - b) / (a - b) for pair, a, b in zip(traces[level], small, medium)]
        share.plot(index, along, color=colour, linewidth=1.4, marker=".", markersize=5)
    share.axhline(0, color=FOREGROUND, linewidth=0.8, linestyle="--")
    share.axhline(100, color=FOREGROUND, linewidth=0.8, linestyle="--")
    share.text(41.5, 103, "small", ha="right", va="bottom", fontsize=9)
    share.text(41.5, 3, "medium", ha="right", va="bottom", fontsize=9)
    share.set_ylim(-8, 115)
    share.set_ylabel("way from medium to small (%)")
    share.set_xlabel("pair index")
    share.set_xticks(range(0, 42, 3))
    share.set_xlim(-1, 42)
    for axes in (values, share):
        axes.grid(True, color=FOREGROUND, alpha=0.15, linewidth=0.6)
        for side in ("top", "right"):
            axes.spines[side].set_visible(False)

    figure.tight_layout()
    with tempfile.TemporaryDirectory() as scratch:
        drawn = os.path.join(scratch, "levels.svg")
        figure.savefig(drawn, format="svg", metadata={"Date": None, "Creator": None})
        with open(drawn, encoding="utf-8") as file:
            svg = file.read()
    svg = svg.replace(FOREGROUND, "currentColor")
    svg = re.sub(r"(<svg [^>]*>)", lambda m: m.group(1) + "\n " + SCHEME, svg, count=1)
    with open(path, "w", encoding="utf-8") as file:
        file.write(svg)


def table(traces):
    """Returns a Markdown table of a few pairs: the presets and each level's value and
    reciprocal."""
    first = traces[LEVELS[0]]
    head = ["pair", "medium"] + [f"level {level}" for level in LEVELS] + ["small"]
    rows = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for k in TABLE_PAIRS:
        _, small, small_recip, medium, medium_recip, _ = first[k]
        cells = [str(k), f"{medium} ({medium_recip})"]
        cells += [f"{traces[level][k][0]} ({traces[level][k][5]})" for level in LEVELS]
        cells.append(f"{small} ({small_recip})")
        rows.append("| " + " | ".join(cells) + " |")
    return "\n".join(rows) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: docs/levels.py <tabmix> <picture.svg>")
    tabmix = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        traces = {level: trace(tabmix, level, scratch) for level in LEVELS}
    draw(traces, sys.argv[2])
    sys.stdout.write(table(traces))


main()
