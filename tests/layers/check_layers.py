#!/usr/bin/env python3
"""Holds every source file to the include rule of its layer.

  check_layers.py RULES ROOT

RULES has a line per layer: "TARGET FOLDER MAY,INCLUDE,... [no-sdl]", as
lumivale_layer() in cmake/Lumivale.cmake writes them. A file belongs to the
layer with the longest FOLDER it lies in. A quoted include of a project
folder ("game/play/GameScene.h") must lie in one of the layer's MAY_INCLUDE
folders; with no-sdl, no <SDL2/...>, <SDL.h> or GL header either. Prints
one line per upward include and exits 1 when there is any.
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SDL = re.compile(r"^(SDL2?/|SDL[_.]|GLES2?/|GL/|EGL/)")
SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}


def main():
    rules_file, root = Path(sys.argv[1]), Path(sys.argv[2])
    layers = []
    for line in rules_file.read_text().splitlines():
        parts = line.split()
        if len(parts) < 3:
            continue
        target, folder, may = parts[0], parts[1].strip("/"), parts[2].split(",")
        layers.append((folder, target, [m.strip("/") + "/" for m in may], "no-sdl" in parts[3:]))
    # The project's own top folders: a quoted include that starts with one of
    # them is the project's.
    tops = {p.name for p in root.iterdir() if p.is_dir() and not p.name.startswith(".")}
    layers.sort(key=lambda l: -len(l[0]))
    wrong = []
    checked = 0
    for folder, target, may, no_sdl in layers:
        base = root / folder
        if not base.is_dir():
            continue
        inner = [l[0] for l in layers if l[0] != folder and l[0].startswith(folder + "/")]
        for path in sorted(base.rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            if any(rel.startswith(i + "/") for i in inner):
                continue
            checked += 1
            for number, text in enumerate(path.read_text(errors="replace").splitlines(), 1):
                m = INCLUDE.match(text)
                if not m:
                    continue
                kind, name = m.groups()
                if kind == '"' and name.split("/")[0] in tops and not any(name.startswith(p) for p in may):
                    wrong.append(f"{rel}:{number}: includes {name}, but {target} may include only "
                                 f"{', '.join(may)}")
                elif kind == "<" and no_sdl and SDL.match(name):
                    wrong.append(f"{rel}:{number}: includes <{name}>, but {target} reaches SDL and GL "
                                 f"only through the engine")
    for line in sorted(wrong):
        print(line)
    print(f"{checked} files checked, {len(wrong)} upward includes")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
