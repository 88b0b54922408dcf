#!/usr/bin/env python3
"""The application icon of the desktop entry: the player's bug from the game's
own art, on a leafy tile with a glimpse of maze walls.

    icon.py OUT_DIR SIZE...

Writes OUT_DIR/scalable/apps/lumivale.svg and, for every SIZE,
OUT_DIR/SIZExSIZE/apps/lumivale.png, the layout of the hicolor icon theme.
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from svgkit import (INK, LEAF, LEAF_D, LEAF_L, ORANGE, ORANGE_D, ORANGE_L, SOIL, WALL,  # noqa: E402
                    Svg, bug, path, rrect)


def icon():
    s = Svg(256, 256)
    ground = s.gradient([(0, LEAF_L), (1, LEAF)])
    walls = ("M40 64 H112 M144 64 H216 V112 M40 64 V192 H96 M216 144 V192 H144"
             " M80 104 V152 H112 M176 104 V152 H144")
    return s.add(
        rrect(10, 14, 236, 236, 52, INK, opacity=0.3),
        rrect(10, 8, 236, 236, 52, ground, LEAF_D, 6),
        rrect(30, 28, 196, 196, 30, SOIL, opacity=0.55),
        path(walls, stroke=WALL, sw=12),
        bug(s, 128, 132, 150, ORANGE, ORANGE_L, ORANGE_D),
    )


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out, sizes = argv[1], argv[2:]
    svg = icon().text()
    scalable = os.path.join(out, "scalable", "apps")
    os.makedirs(scalable, exist_ok=True)
    source = os.path.join(scalable, "lumivale.svg")
    with open(source, "w", encoding="utf-8") as f:
        f.write(svg)
    for size in sizes:
        folder = os.path.join(out, "%sx%s" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["rsvg-convert", "-w", size, "-h", size, "-o", os.path.join(folder, "lumivale.png"), source],
                       check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
