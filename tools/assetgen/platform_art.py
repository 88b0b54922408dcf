"""The pictures of the desktop layer's own screens (achievements, leaderboards,
the race page, the player's page and its keyboard), in the look of the rest
of the game.  They carry no words: the desktop layer writes its localized
texts over them, so one picture serves every language.

art.py calls register() with its add(); names start with "platform/".
"""

from svgkit import *  # noqa: F401,F403  (the palette and shapes)


def _badge(kind, locked):
    """A round medal for one family of achievements: a ribbon, a rim and the
    family's sign.  The locked look is the same medal in grey."""
    s = Svg(72, 72)
    schemes = {"stage": "green", "star": "gold", "win": "orange", "dark": "night", "perfect": "night"}
    scheme = "grey" if locked else schemes[kind]
    light, mid, dark = SCHEMES[scheme]
    ribbon = SCHEMES["grey" if locked else ("cyan" if kind in ("dark", "perfect") else "red")]
    out = [poly([(22, 44), (14, 70), (24, 64), (30, 70), (34, 46)], ribbon[1], INK, 2.5),
           poly([(50, 44), (58, 70), (48, 64), (42, 70), (38, 46)], ribbon[1], INK, 2.5)]
    fill = s.radial([(0, light, 1), (0.7, mid, 1), (1, dark, 1)], cy=0.35, r=0.65)
    out += [circle(36, 33, 28, INK, opacity=0.35), circle(36, 31, 28, fill, INK, 3),
            circle(36, 31, 21, "none", WHITE if not locked else "#e8e4dc", 2, opacity=0.55)]
    sign = CREAM if not locked else "#f2efe8"
    if kind == "stage":
        out.append(path("M26 44 L26 18", stroke=INK, sw=5))
        out.append(poly([(27, 18), (47, 24), (27, 31)], sign, INK, 2.5))
        out.append(ellipse(30, 45, 10, 3.5, INK, opacity=0.4))
    elif kind == "star":
        out.append(poly(star_points(36, 32, 15, 7), sign, INK, 2.5))
    elif kind == "win":
        out.append(path("M26 20 C18 20 18 31 28 33 M46 20 C54 20 54 31 44 33", stroke=INK, sw=3))
        out.append(path("M26 17 L46 17 L44 32 C42 38 30 38 28 32 Z", sign, INK, 2.5))
        out.append(rrect(31, 40, 10, 5, 1.5, sign, INK, 2))
    elif kind == "dark":
        out.append(circle(36, 31, 14, "#ffe9a8" if not locked else sign, INK, 2.5))
        out.append(circle(43, 26, 11, mid))
    else:
        out.append(poly(star_points(36, 31, 14, 6.5), GOLD if not locked else sign, INK, 2.5))
        for x, y in ((20, 20), (52, 22), (50, 44)):
            out.append(poly(star_points(x, y, 4.5, 1.8), GOLD_L if not locked else sign))
    if not locked:
        out.append(ellipse(30, 16, 12, 5, WHITE, opacity=0.3))
    return s.add(*out)


def _button_body(scheme):
    """A button without a word, 96 x 64, cut as a nine-slice: the 30-unit
    rounded ends stay, the middle stretches to the width of its text."""
    s = Svg(96, 64)
    return s.add(sticker(s, 3, 3, 90, 54, 20, scheme, sw=3))


def _plate(fill, line):
    """A flat row plate, 48 x 48 with an 18-unit border, like the popup panel."""
    s = Svg(48, 48)
    return s.add(rrect(1.5, 2.5, 45, 44, 12, INK, opacity=0.18), rrect(1.5, 1.5, 45, 44, 12, fill, line, 2))


def _bar(fill_scheme):
    s = Svg(48, 20)
    if fill_scheme is None:
        return s.add(rrect(1.5, 1.5, 45, 17, 8.5, "#5b3b18", INK, 2, opacity=0.85))
    light, mid, dark = SCHEMES[fill_scheme]
    grad = s.gradient([(0, light), (0.6, mid), (1, dark)])
    return s.add(rrect(3, 3, 42, 14, 7, grad), rrect(6, 4, 36, 4, 2, WHITE, opacity=0.35))


def _medal(place):
    s = Svg(44, 44)
    scheme = {1: ("#fff0a0", GOLD, GOLD_D), 2: ("#ffffff", "#d4d8de", "#8c929c"), 3: ("#ffd1a0", "#d98c4c", "#96531f")}[place]
    fill = s.radial([(0, scheme[0], 1), (0.7, scheme[1], 1), (1, scheme[2], 1)], cy=0.35, r=0.65)
    return s.add(circle(22, 24, 19, INK, opacity=0.35), circle(22, 22, 19, fill, INK, 2.5),
                 circle(22, 22, 13.5, "none", WHITE, 1.5, opacity=0.6))


def _offline():
    """A cloud crossed out: the games service cannot be reached."""
    s = Svg(120, 96)
    cloud = ("M30 70 C14 70 10 52 24 46 C22 30 42 22 52 32 C58 16 86 18 88 38 "
             "C104 38 108 62 94 70 Z")
    d = "M36 24 L84 80"
    return s.add(path(cloud, CREAM, INK, 4), path(cloud, "none", CREAM_D, 2),
                 path(d, stroke=INK, sw=13), path(d, stroke=RED, sw=7))


def _pencil():
    """The side panel's edit sign beside the player's name."""
    s = Svg(56, 56)
    inner = group([rrect(-5, -17, 10, 26, 2, GOLD, INK, 2.5), poly([(-5, 9), (5, 9), (0, 18)], CREAM, INK, 2.5),
                   rrect(-5, -21, 10, 6, 2, RED_L, INK, 2.5)], "translate(28 27) rotate(40)")
    return s.add(round_button(s, 56, "cyan", inner))


def _key_cap(wide):
    """A key of the on-screen keyboard."""
    w = 88 if wide else 40
    s = Svg(w, 46)
    return s.add(sticker(s, 2, 2, w - 4, 38, 10, "cream", sw=2.5, shadow=3))


def register(add):
    for kind in ("stage", "star", "win", "dark", "perfect"):
        add("platform/achi_%s.png" % kind, "platform", (lambda k=kind: _badge(k, False)))
        add("platform/achi_%s_locked.png" % kind, "platform", (lambda k=kind: _badge(k, True)))
    for scheme in ("wood", "green", "orange", "cyan", "red", "gold", "grey"):
        add("platform/button_%s.png" % scheme, "platform", (lambda sc=scheme: _button_body(sc)))
    add("platform/row.png", "platform", lambda: _plate(CREAM, CREAM_D))
    add("platform/row_me.png", "platform", lambda: _plate(GOLD_L, GOLD_D))
    add("platform/bar.png", "platform", lambda: _bar(None))
    add("platform/bar_fill.png", "platform", lambda: _bar("green"))
    for place in (1, 2, 3):
        add("platform/medal_%d.png" % place, "platform", (lambda p=place: _medal(p)))
    add("platform/offline.png", "platform", _offline)
    add("platform/key.png", "platform", lambda: _key_cap(False))
    add("platform/key_wide.png", "platform", lambda: _key_cap(True))
    add("mainmenu/slide_edit.png", "menu", _pencil)
