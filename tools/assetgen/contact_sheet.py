#!/usr/bin/env python3
"""Every picture of the resource folder on one labelled sheet, to judge the
art as a whole.

    contact_sheet.py NAMES RES_DIR OUT.png FONT [TILE]

NAMES lists the pictures one a line, as the manifest does.

FONT is the TrueType file the labels are written in: montage's own default
font comes from a Ghostscript font package that a fresh machine lacks.
Pictures are shown on a mid-grey tile (so white and transparent art both
show), scaled down to fit the tile but never up; the label is the resource
name and the picture's size.
"""

import os
import struct
import subprocess
import sys
import tempfile


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def main(argv):
    if len(argv) not in (5, 6):
        sys.stderr.write(__doc__)
        return 2
    manifest, res, out, font = argv[1:5]
    tile = int(argv[5]) if len(argv) == 6 else 150
    with open(manifest, encoding="utf-8") as f:
        names = [n.strip() for n in f if n.strip() and not n.startswith("#")]
    names = [n for n in names if n.endswith((".png", ".webp"))]
    with tempfile.TemporaryDirectory() as tmp:
        args = ["montage", "-background", "#3c3c3c", "-fill", "#f0f0f0", "-font", font, "-pointsize", "10",
                "-geometry", "%dx%d>+4+4" % (tile, tile), "-tile", "12x"]
        for i, name in enumerate(names):
            src = os.path.join(res, name)
            if name.endswith(".webp"):
                png = os.path.join(tmp, "%d.png" % i)
                subprocess.run(["dwebp", "-quiet", src, "-o", png], check=True)
                src = png
            w, h = png_size(src)
            args += ["-label", "%s\n%dx%d" % (name, w, h), src]
        args.append(out)
        subprocess.run(args, check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
