#!/usr/bin/env python3
"""Lumivale's picture recipes: every PNG and WebP the game loads, drawn as
SVG from the shared kit in svgkit.py and rendered with rsvg-convert (and
cwebp for the WebP pictures).

    art.py --groups                 the picture groups
    art.py --list GROUP             the resource names a group produces
    art.py --build GROUP OUT TMP    render a group into the resource folder OUT
    art.py --localized              the pictures that carry words, one a line
    art.py --words-of CODE          the word pictures of one language, one a line
    art.py --gaps                   the words a language lacks (drawn in English)
    art.py --unknown                keys of the word tables that no picture uses

Groups let the build render in parallel and rebuild only what changed.

Pictures that carry words are drawn once per language, from the words of
assets/text/pictures/<code>.txt (the game's [KEY] text format), read with
T("KEY"). A name with {lang} in it is made for every language's picture
folder ("mainmenu/{lang}/title.png": mainmenu/en/, mainmenu/kr/,
mainmenu/de/, ...); any other name is the English picture, and
lang/<code>/<name> is the same picture in that language, which the game
finds first while the language is in use. A word a language lacks is drawn
in English, and --gaps lists it.
"""

import math
import os
import random
import subprocess
import sys

# The build runs this from the source tree: keep it free of bytecode caches.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from svgkit import *  # noqa: E402,F401,F403  (the palette and shapes are the vocabulary here)
import flags  # noqa: E402
import platform_art  # noqa: E402

PICTURES = {}   # name -> (group, recipe, language)
LOCALIZED = []  # names of the pictures that carry words, as registered

# The game's language codes, in the order of its language table, and the
# folder of each in names that carry one.
LANGUAGES = ("en", "ko", "ja", "de", "es", "fr", "hi", "in", "it", "pt", "ru", "th", "tr", "vi", "zhs", "zht")
FOLDERS = {"ko": "kr", "ja": "jp"}
WORDS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "text", "pictures")


def parse_words(data):
    """Entries of a text in the game's format: [KEY] text, both trimmed,
    bytes before the first bracket ignored, a later key replacing an
    earlier one."""
    out = {}
    at = data.find("[")
    while at >= 0:
        close = data.find("]", at + 1)
        if close < 0:
            break
        nxt = data.find("[", close + 1)
        text = data[close + 1:nxt if nxt >= 0 else len(data)]
        out[data[at + 1:close].strip()] = " ".join(text.split())
        at = nxt
    return out


_words = {}


def words(code):
    if code not in _words:
        with open(os.path.join(WORDS_DIR, code + ".txt"), encoding="utf-8") as f:
            _words[code] = parse_words(f.read())
    return _words[code]


USED_KEYS = set()


def T(key):
    """The word of the language being drawn; English where it has none."""
    USED_KEYS.add(key)
    own = words(language()).get(key)
    if own:
        return own
    english = words("en").get(key)
    if english is None:
        raise KeyError("no English text for %s" % key)
    return english


def pic(name, group):
    def register(fn):
        PICTURES[name] = (group, fn, "en")
        return fn
    return register


def add(name, group, fn):
    PICTURES[name] = (group, fn, "en")


def add_words(name, group, fn):
    """A picture that carries words, drawn in every language."""
    LOCALIZED.append(name)
    for code in LANGUAGES:
        if "{lang}" in name:
            PICTURES[name.format(lang=FOLDERS.get(code, code))] = (group if code == "en" else "lang-" + code, fn, code)
        elif code == "en":
            PICTURES[name] = (group, fn, code)
        else:
            PICTURES["lang/%s/%s" % (code, name)] = ("lang-" + code, fn, code)


def words_pic(name, group):
    def register(fn):
        add_words(name, group, fn)
        return fn
    return register


# ---------------------------------------------------------------- basics

@pic("white.png", "base")
def white():
    return Svg(1, 1).add(rrect(0, 0, 1, 1, 0, WHITE))


@pic("mask.png", "base")
def light_mask():
    # Alpha carries the light: full in the middle, falling off smoothly to
    # nothing at the rim, so a scaled copy cuts a soft round hole.
    s = Svg(64, 64)
    stops = []
    for i in range(11):
        t = i / 10.0
        stops.append((t, WHITE, (1 - t) ** 1.6 * (1 - 0.15 * t)))
    return s.add(circle(32, 32, 32, s.radial(stops)))


@pic("dark_square.png", "base")
def dark_square():
    # A walked cell: solid in the centre, feathered over the outer 8 units so
    # that neighbouring cells blend into one corridor of light.
    s = Svg(48, 48)
    s.defs.append('<linearGradient id="fh" x1="0" y1="0" x2="1" y2="0">'
                  '<stop offset="0" stop-color="#fff" stop-opacity="0"/><stop offset="0.2" stop-color="#fff" stop-opacity="1"/>'
                  '<stop offset="0.8" stop-color="#fff" stop-opacity="1"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></linearGradient>'
                  '<linearGradient id="fv" x1="0" y1="0" x2="0" y2="1">'
                  '<stop offset="0" stop-color="#fff" stop-opacity="0"/><stop offset="0.2" stop-color="#fff" stop-opacity="1"/>'
                  '<stop offset="0.8" stop-color="#fff" stop-opacity="1"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></linearGradient>'
                  '<mask id="mv"><rect width="48" height="48" fill="url(#fv)"/></mask>')
    return s.add('<rect width="48" height="48" fill="url(#fh)" mask="url(#mv)"/>')


# ---------------------------------------------------------------- digits

def digit_svg(ch, w, h, fill, stroke, size):
    s = Svg(w, h)
    return s.add(label(w / 2, h / 2 - 1, ch, size, fill=fill, stroke=stroke, sw=size * 0.2, shadow=False))


for d in "0123456789":
    add("ingame/num%s.png" % d, "digits", (lambda d=d: digit_svg(d, 20, 28, WHITE, INK, 27)))
    add("ingame/bnum%s.png" % d, "digits", (lambda d=d: digit_svg(d, 22, 30, GOLD, INK, 29)))
    add("ingame/ea0%s.png" % d, "digits", (lambda d=d: digit_svg(d, 13, 17, WHITE, RED_D, 16)))


# The point between the seconds and the hundredths of a time, drawn like the
# dots of the colon the time captions carry.
add("ingame/timedot.png", "digits", lambda: Svg(10, 10).add(circle(5, 5, 3.2, WHITE, INK, 2)))


# ---------------------------------------------------------------- figures and gates

def figure(body, light, dark):
    s = Svg(30, 30)
    return s.add(bug(s, 15, 15.5, 29, body, light, dark))


add("ingame/1p_bug.png", "play", lambda: figure(ORANGE, ORANGE_L, ORANGE_D))
add("ingame/2p_bug.png", "play", lambda: figure(CYAN, CYAN_L, CYAN_D))

# In a race the player's figure and goal carry a round mark, the other
# player's a diamond: told apart by shape as well as by colour.
add("ingame/mark_you.png", "play", lambda: Svg(14, 14).add(circle(7, 7, 5, WHITE, INK, 2)))
add("ingame/mark_other.png", "play", lambda: Svg(14, 14).add(poly([(7, 1.2), (12.8, 7), (7, 12.8), (1.2, 7)], WHITE, INK, 2)))


def gate(frame, main, light, dark):
    """The goal: a flower-shaped portal whose petals turn and breathe over
    eight frames (39 x 39 each)."""
    s = Svg(39, 39)
    c = 19.5
    phase = frame / 8.0
    pulse = 1 + 0.06 * math.sin(phase * 2 * math.pi)
    out = [circle(c, c + 1.5, 17, INK, opacity=0.3)]
    petal_fill = s.gradient([(0, light), (1, main)])
    for i in range(6):
        a = i * 60 + phase * 60
        out.append(group(ellipse(0, -10.5 * pulse, 6.2, 8.2, petal_fill, INK, 1.6),
                         "translate(%g %g) rotate(%g)" % (c, c, a)))
    core = s.radial([(0, GOLD_L, 1), (0.6, GOLD, 1), (1, GOLD_D, 1)])
    out.append(circle(c, c, 8.2, dark, INK, 1.6))
    out.append(circle(c, c, 5.6 * pulse, core, INK, 1.2))
    out.append(circle(c - 1.6, c - 1.8, 1.6, WHITE, opacity=0.8))
    return s.add(*out)


for f in range(8):
    add("ingame/gate_r%03d.png" % f, "play", (lambda f=f: gate(f, RED, RED_L, RED_D)))
    add("ingame/gate_b%03d.png" % f, "play", (lambda f=f: gate(f, CYAN, CYAN_L, CYAN_D)))


@pic("ingame/background.png", "play")
def play_background():
    # The corridors: pale sandy soil with faint pebbles, so that the brown
    # walls and both trails stand out.
    s = Svg(480, 800)
    out = [rrect(0, 0, 480, 800, 0, s.gradient([(0, "#f3e9c6"), (1, "#e6d7a6")]))]
    rnd = random.Random(7)
    for _ in range(260):
        x, y = rnd.uniform(0, 480), rnd.uniform(0, 800)
        r = rnd.uniform(1.2, 3.6)
        out.append(ellipse(x, y, r, r * 0.7, rnd.choice(["#d9c690", "#e0cf9c", "#cfbb83", "#f8f0d4"]), opacity=0.8))
    for _ in range(40):
        x, y = rnd.uniform(0, 480), rnd.uniform(0, 800)
        out.append(path("M%.1f %.1f l2 -5 M%.1f %.1f l-2 -4" % (x, y, x + 3, y), stroke="#b9cf7a", sw=1.4, opacity=0.7))
    return s.add(*out)


def tree_band(s, w=480, h=150, night=False):
    """The header of the play and stage screens: a thick branch with a
    canopy of leaves above it, on which the head-up display sits."""
    rnd = random.Random(11)
    g1, g2, g3 = (LEAF_L, LEAF, LEAF_D) if not night else ("#7c87c9", "#4a5596", "#2a2f5c")
    out = []
    canopy = s.gradient([(0, g3), (1, g2)])
    out.append(rrect(0, 0, w, h - 46, 0, canopy))
    for i in range(26):
        x = i * 20 + rnd.uniform(-6, 6)
        y = h - 52 + rnd.uniform(-6, 6)
        out.append(circle(x, y, rnd.uniform(16, 24), g2, INK, 2.5))
    for i in range(30):
        x, y = rnd.uniform(0, w), rnd.uniform(6, h - 60)
        out.append(leaf(x, y, rnd.uniform(16, 26), rnd.uniform(0, 360), rnd.choice([g1, g2]), g3, 1.5))
    # The branch: a wooden beam along the bottom of the band.
    beam = s.gradient([(0, WOOD_L), (0.45, WOOD), (1, WOOD_D)])
    out.append(rrect(-10, h - 46 + 3, w + 20, 40, 18, INK, opacity=0.35))
    out.append(rrect(-10, h - 46, w + 20, 40, 18, beam, INK, 3))
    for i in range(9):
        x = 20 + i * 55 + rnd.uniform(-8, 8)
        out.append(path("M%.1f %.1f q14 -3 28 1" % (x, h - 32 + rnd.uniform(-3, 5)), stroke=WOOD_D, sw=2))
    for i in range(7):
        x = 30 + i * 70 + rnd.uniform(-10, 10)
        out.append(leaf(x, h - 10, rnd.uniform(14, 20), rnd.uniform(70, 110), g2, g3, 1.6))
    return out


@pic("stage/stage_tree.png", "stage")
def stage_tree():
    s = Svg(480, 150)
    return s.add(*tree_band(s))


# ---------------------------------------------------------------- HUD

@words_pic("ingame/no.png", "play")
def level_no():
    s = Svg(44, 28)
    return s.add(label(22, 14, T("LEVEL_NO"), 20, fill=GOLD, maxw=44))


@pic("ingame/pause.png", "play")
def pause_btn():
    s = Svg(60, 60)
    inner = rrect(21, 18, 7, 24, 2.5, CREAM, INK, 2.5) + rrect(32, 18, 7, 24, 2.5, CREAM, INK, 2.5)
    return s.add(round_button(s, 60, "orange", inner))


@pic("ingame/ui_lens.png", "play")
def lens():
    s = Svg(60, 60)
    glass = s.radial([(0, "#e9fbff", 1), (1, CYAN_L, 1)], cx=0.4, cy=0.35)
    inner = (path("M37 37 L46 46", stroke=INK, sw=8) + path("M37 37 L46 46", stroke=WOOD, sw=4.5)
             + circle(27, 27, 12, glass, INK, 3.5) + ellipse(23, 22, 4, 2.5, WHITE, opacity=0.9))
    return s.add(round_button(s, 60, "gold", inner))


@pic("ingame/ui_time000.png", "play")
def clock_icon():
    s = Svg(40, 40)
    face = s.radial([(0, WHITE, 1), (1, CREAM_D, 1)])
    return s.add(circle(20, 22, 16, INK, opacity=0.35), circle(20, 20, 16, face, INK, 3),
                 rrect(16, 0.5, 8, 5, 2, RED, INK, 2),
                 path("M20 20 L20 10 M20 20 L27 23", stroke=INK, sw=3), circle(20, 20, 2.2, RED))


@pic("ingame/ui_time001.png", "play")
def time_bar():
    s = Svg(270, 16)
    fill = s.gradient([(0, "#d4f58c"), (0.5, "#8fcf3a"), (1, "#4f8a2a")])
    return s.add(rrect(0.5, 0.5, 269, 15, 7.5, fill, INK, 1.5), rrect(4, 2.5, 262, 4, 2, WHITE, opacity=0.45))


@pic("ingame/ui_time002.png", "play")
def time_bar_bg():
    s = Svg(310, 28)
    return s.add(rrect(1.5, 3.5, 307, 23, 11.5, INK, opacity=0.35), rrect(1.5, 1.5, 307, 23, 11.5, WALL, INK, 3),
                 rrect(40, 5, 266, 17, 8.5, "#3a230c"))


def time_star_mark(n, lit):
    w = {1: 18, 2: 30, 3: 40}[n]
    h = {1: 18, 2: 22, 3: 24}[n]
    s = Svg(w, h)
    scheme = "gold" if lit else "grey"
    out = []
    r = 8.2 if n == 1 else 7.6
    centres = {1: [(9, 9)], 2: [(8, 12), (22, 12)], 3: [(8, 14), (20, 9.5), (32, 14)]}[n]
    for cx, cy in centres:
        out.append(star(s, cx, cy, r, scheme, sw=1.6, shadow=False))
    return s.add(*out)


for n, base in ((1, "000"), (2, "100"), (3, "200")):
    add("ingame/ui_timestar%s.png" % base, "play", (lambda n=n: time_star_mark(n, True)))
    add("ingame/ui_timestar%s1.png" % base[:2], "play", (lambda n=n: time_star_mark(n, False)))


@pic("ingame/timemode_time.png", "play")
def tm_time():
    s = Svg(180, 50)
    out = [sticker(s, 2, 2, 176, 42, 18, "cream", sw=2.5)]
    face = s.radial([(0, WHITE, 1), (1, CREAM_D, 1)])
    out += [circle(22, 23, 14, face, INK, 2.5), path("M22 23 L22 14 M22 23 L28 26", stroke=INK, sw=2.5)]
    return s.add(*out)


@words_pic("ingame/timemode_best.png", "play")
def tm_best():
    s = Svg(170, 44)
    out = [sticker(s, 2, 2, 166, 36, 16, "cream", sw=2.5)]
    out.append(label(26, 20, T("BEST"), 14, fill=GOLD, maxw=44))
    return s.add(*out)


@pic("ingame/control_arrow.png", "play")
def control_arrow():
    s = Svg(24, 24)
    return s.add(icon_arrow(12, 12, 20, 0, ORANGE, 2))


@pic("ingame/control_pad.png", "play")
def control_pad():
    s = Svg(110, 110)
    return s.add(round_button(s, 110, "cream", icon_arrow(55, 53, 54, 0, ORANGE, 3.5)))


def word(text, w, h, size, scheme_fill=CREAM, letter=2):
    s = Svg(w, h)
    return s.add(label(w / 2, h / 2 - 2, text, size, fill=scheme_fill, sw=size * 0.18, maxw=w - 16, letter=letter))


add_words("ingame/game.png", "play", lambda: word(T("GAME"), 240, 90, 70, GOLD))
add_words("ingame/start.png", "play", lambda: word(T("START"), 260, 90, 70, ORANGE))
add_words("ingame/over.png", "play", lambda: word(T("OVER"), 240, 90, 70, RED))
add_words("ingame/stageclear.png", "results", lambda: word(T("STAGE_CLEAR"), 400, 90, 54, GOLD))
add_words("ingame/perfect.png", "results", lambda: word(T("PERFECT"), 360, 96, 64, ORANGE))
add_words("ingame/result.png", "results", lambda: word(T("RESULT"), 300, 90, 60, GOLD))
add_words("ingame/win.png", "results", lambda: word(T("YOU_WIN"), 360, 100, 66, GOLD))
add_words("ingame/lose.png", "results", lambda: word(T("YOU_LOSE"), 360, 100, 62, CYAN_L))
add_words("ingame/continue.png", "results", lambda: word(T("CONTINUE_QUESTION"), 360, 64, 44, GOLD))


def caption_plate(text, w, h, text_w, fill=GOLD, colon_at=None):
    """A label plate that leaves its right part free for sprite digits laid
    next to it by the game."""
    s = Svg(w, h)
    out = [sticker(s, 2, 2, text_w + 14, h - 8, (h - 8) / 2, "wood", sw=2.5)]
    out.append(label(2 + (text_w + 14) / 2, (h - 6) / 2, text, h * 0.4, fill=fill, maxw=text_w))
    if colon_at is not None:
        for dy in (-6, 6):
            out.append(circle(colon_at, h / 2 - 1 + dy, 3.2, WHITE, INK, 2))
    return s.add(*out)


# cleartime.png: digits are placed from its centre (+40 .. +178); the colon
# sits between the minutes (+40) and the seconds (+90 / +95).
add_words("ingame/cleartime.png", "results", lambda: caption_plate(T("CLEAR_TIME"), 320, 50, 140, GOLD, 160 + 66))
add_words("ingame/besttime.png", "results", lambda: caption_plate(T("BEST_TIME"), 320, 50, 130, GOLD, 160 + 55))
add_words("ingame/point.png", "results", lambda: caption_plate(T("POINTS"), 130, 46, 110, CREAM))
add_words("ingame/bestpoint.png", "results", lambda: caption_plate(T("BEST"), 150, 46, 110, GOLD))


@words_pic("ingame/newrecord.png", "results")
def new_record():
    s = Svg(170, 64)
    out = [group(sticker(s, 4, 6, 162, 46, 14, "red", sw=3), "rotate(-8 85 32)"),
           group(label(85, 30, T("NEW_RECORD"), 24, fill=GOLD_L, maxw=146), "rotate(-8 85 32)")]
    return s.add(*out)


def point_tag(text):
    s = Svg(48, 24)
    return s.add(sticker(s, 1, 1, 46, 19, 9.5, "gold", sw=2, shadow=2), label(24, 10.5, text, 14, fill=WHITE, maxw=38, shadow=False))


add("ingame/point30.png", "results", lambda: point_tag("+30"))
add("ingame/point100.png", "results", lambda: point_tag("+100"))


@pic("ingame/starbg.png", "results")
def star_socket():
    s = Svg(100, 97)
    return s.add(poly(star_points(50, 52, 44, 22), INK, opacity=0.45),
                 poly(star_points(50, 50, 44, 22), "#5b3b18", INK, 3),
                 poly(star_points(50, 52, 36, 18), "#3a250d", opacity=0.6))


def big_star(frame):
    s = Svg(168, 163)
    if frame == 0:
        # the star arrives squashed and a little large, then settles
        return s.add(group(star(s, 0, 0, 52, "gold", sw=3.5), "translate(84 83) scale(1.15 0.82) rotate(-12)"))
    return s.add(star(s, 84, 83, 44, "gold", sw=3.5))


def star_light(frame):
    """The flash after a star lands: a ring of long and short rays that
    grows and fades over six frames, with sparkles drifting outwards."""
    s = Svg(168, 163)
    t = (frame + 1) / 6.0
    alpha = 1.0 - 0.85 * t
    cx, cy = 84, 82
    glow = s.radial([(0, GOLD_L, 0.0), (0.55, GOLD_L, 0.55 * alpha), (1, GOLD, 0)])
    out = [circle(cx, cy, 50 + 30 * t, glow)]
    for i in range(12):
        a = math.radians(i * 30 + 15 * t)
        inner = 46 + 22 * t
        outer = inner + (18 if i % 2 == 0 else 9) * (1 - 0.4 * t)
        half = math.radians(4 if i % 2 == 0 else 3)
        pts = [(cx + inner * math.cos(a - half), cy + inner * math.sin(a - half)),
               (cx + outer * math.cos(a), cy + outer * math.sin(a)),
               (cx + inner * math.cos(a + half), cy + inner * math.sin(a + half))]
        out.append(poly(pts, GOLD_L, opacity=alpha))
    for i in range(5):
        a = math.radians(i * 72 + 36 + frame * 10)
        r = 52 + 26 * t
        out.append(poly(star_points(cx + r * math.cos(a), cy + r * math.sin(a), 7 - 3 * t, 2.2), WHITE, opacity=alpha))
    return s.add(*out)


for f in range(2):
    add("ingame/star00%d.png" % f, "results", (lambda f=f: big_star(f)))
for f in range(6):
    add("ingame/starlight00%d.png" % f, "results", (lambda f=f: star_light(f)))


def round_icon_button(d, scheme, inner_fn):
    s = Svg(d, d)
    return s.add(round_button(s, d, scheme, inner_fn(s, d)))


def home_icon(s, d):
    c = d / 2
    return (poly([(c, c - 22), (c + 22, c - 2), (c + 15, c - 2), (c + 15, c + 18), (c - 15, c + 18), (c - 15, c - 2), (c - 22, c - 2)], CREAM, INK, 3)
            + rrect(c - 5, c + 5, 10, 13, 2, WOOD_D, INK, 2))


def retry_icon(s, d):
    c = d / 2
    return (path("M%.1f %.1f A17 17 0 1 1 %.1f %.1f" % (c + 15, c - 8, c + 4, c - 17), stroke=INK, sw=11, cap="butt")
            + path("M%.1f %.1f A17 17 0 1 1 %.1f %.1f" % (c + 15, c - 8, c + 4, c - 17), stroke=CREAM, sw=5, cap="butt")
            + poly([(c + 2, c - 28), (c + 14, c - 17), (c + 1, c - 7)], CREAM, INK, 2.5))


def next_icon(s, d):
    c = d / 2
    return poly([(c - 12, c - 20), (c + 20, c), (c - 12, c + 20)], CREAM, INK, 3.5)


def share_icon(s, d):
    c = d / 2
    k = d / 90.0
    pts = [(c + 14 * k, c - 16 * k), (c - 14 * k, c), (c + 14 * k, c + 16 * k)]
    out = [path("M%.1f %.1f L%.1f %.1f L%.1f %.1f" % (pts[0] + pts[1] + pts[2]), stroke=INK, sw=8 * k),
           path("M%.1f %.1f L%.1f %.1f L%.1f %.1f" % (pts[0] + pts[1] + pts[2]), stroke=CREAM, sw=3.5 * k)]
    for x, y in pts:
        out.append(circle(x, y, 8 * k, CREAM, INK, 3 * k))
    return "".join(out)


add("ingame/button_menu.png", "results", lambda: round_icon_button(100, "wood", home_icon))
add("ingame/button_retry.png", "results", lambda: round_icon_button(100, "orange", retry_icon))
add("ingame/button_next.png", "results", lambda: round_icon_button(100, "green", next_icon))
add("ingame/Share.png", "results", lambda: round_icon_button(90, "cyan", share_icon))


@words_pic("ingame/continue_full.png", "results")
def continue_body():
    s = Svg(380, 120)
    out = [rrect(2, 2, 376, 112, 16, CREAM_D, INK, 2, opacity=0.9)]
    out.append(group(bug(s, 0, 0, 30, ORANGE, ORANGE_L, ORANGE_D), "translate(58 58) scale(2)"))
    out.append(label(230, 40, T("KEEP_MAZE"), 26, fill=CREAM, maxw=250))
    out.append(label(230, 82, T("OFFER_STAGE"), 19, fill=GOLD_L, maxw=250))
    return s.add(*out)


@words_pic("ingame/continue_full2.png", "results")
def continue_body_dark():
    s = Svg(380, 120)
    out = [rrect(2, 2, 376, 112, 16, "#d6d2f5", INK, 2, opacity=0.9)]
    out.append(group(bulb_shape(s), "translate(30 14) scale(1.9)"))
    out.append(label(230, 40, T("KEEP_MAZE"), 26, fill=CREAM, maxw=250))
    out.append(label(230, 82, T("OFFER_DARK"), 19, fill=GOLD_L, maxw=250))
    return s.add(*out)


@words_pic("ingame/continue_button.png", "results")
def continue_button():
    s = Svg(230, 90)
    out = [sticker(s, 3, 3, 224, 80, 22, "green")]
    out.append(label(115, 30, T("CONTINUE"), 28, maxw=190))
    out.append(rrect(40, 50, 150, 26, 13, LEAF_DD, opacity=0.45))
    return s.add(*out)


@pic("ingame/guide.png", "play")
def guide_hand():
    s = Svg(60, 88)
    return s.add(hand(s, 0, 0, 1.0))


def hand(s, x, y, k):
    """A pointing hand, fingertip at the top middle."""
    skin = s.gradient([(0, "#fff1dd"), (1, "#f6c99b")], 0, 0, 1, 0)
    d = ("M{a} {b} C{a} {c} {e} {c} {e} {b} L{e} 44 C{f} 38 {g} 42 {g} 48 C{h} 44 {i} 48 {i} 53 "
         "C{j} 50 {k2} 54 {k2} 59 L{k2} 70 C{k2} 82 {f} 86 {a2} 86 L{l} 86 C{m} 86 {n} 78 {o} 72 "
         "L{p} 58 C{q} 53 {r} 50 {a} 56 Z").format(
        a=22, b=12, c=2, e=34, f=40, g=45, h=48, i=53, j=55, k2=58, a2=30, l=24, m=17, n=14, o=11,
        p=4, q=2, r=10)
    body = path(d, skin, INK, 3)
    nail = ellipse(28, 9, 3.6, 4.2, WHITE, opacity=0.8)
    cuff = rrect(15, 74, 38, 12, 4, ORANGE, INK, 2.5)
    return group([group(path(d, INK, opacity=0.25), "translate(0 3)"), body, nail, cuff],
                 "translate(%g %g) scale(%g)" % (x, y, k))


def bulb_shape(s):
    glow = s.radial([(0, GOLD_L, 1), (0.6, GOLD, 1), (1, GOLD_D, 1)], cx=0.45, cy=0.4)
    return "".join([
        circle(22, 21, 15, INK, opacity=0.3),
        path("M22 4 C31 4 37 11 37 19 C37 25 33 28 30 32 L30 35 L14 35 L14 32 C11 28 7 25 7 19 C7 11 13 4 22 4 Z",
             glow, INK, 2.5),
        ellipse(16, 13, 4, 3, WHITE, opacity=0.75),
        path("M18 26 L20 21 L22 25 L24 21 L26 26", stroke=GOLD_D, sw=1.6),
        rrect(14, 35, 16, 4, 1.5, "#c8c8d0", INK, 2),
        rrect(15.5, 39, 13, 4, 1.5, "#a0a0aa", INK, 2),
    ])


@pic("ingame/item_light-bulb.png", "play")
def bulb():
    s = Svg(44, 46)
    return s.add(bulb_shape(s))


@pic("ingame/item_lightning.png", "play")
def lightning():
    s = Svg(44, 46)
    bolt = [(26, 2), (8, 26), (20, 26), (15, 44), (36, 17), (24, 17), (30, 2)]
    fill = s.gradient([(0, GOLD_L), (1, GOLD_D)])
    return s.add(circle(22, 23, 20, NIGHT_L, INK, 2.5, opacity=0.9),
                 poly([(x, y + 2) for x, y in bolt], INK, opacity=0.35), poly(bolt, fill, INK, 2.5))


@pic("ingame/move.png", "play")
def move_icon():
    s = Svg(40, 40)
    out = []
    for cx, cy, a in ((13, 26, -12), (27, 14, 12)):
        out.append(group([ellipse(0, 2, 5.5, 7.5, CREAM, INK, 2), circle(-3.5, -8, 2, CREAM, INK, 1.5),
                          circle(0, -9.5, 2, CREAM, INK, 1.5), circle(3.5, -8, 2, CREAM, INK, 1.5)],
                         "translate(%g %g) rotate(%g)" % (cx, cy, a)))
    return s.add(*out)


@pic("ingame/warning.png", "play")
def warning():
    s = Svg(34, 32)
    tri = [(17, 2), (32, 29), (2, 29)]
    return s.add(poly([(x, y + 2) for x, y in tri], INK, opacity=0.35), poly(tri, s.gradient([(0, GOLD_L), (1, GOLD)]), INK, 2.5),
                 rrect(15, 10, 4, 11, 2, INK), circle(17, 25, 2.2, INK))


@pic("ingame/win_twinkle.png", "results")
def twinkle():
    s = Svg(64, 64)
    glow = s.radial([(0, WHITE, 0.9), (0.4, GOLD_L, 0.5), (1, GOLD, 0)])
    sp = "M32 2 C34 24 40 30 62 32 C40 34 34 40 32 62 C30 40 24 34 2 32 C24 30 30 24 32 2 Z"
    return s.add(circle(32, 32, 30, glow), path(sp, GOLD_L, GOLD_D, 1.5), circle(32, 32, 5, WHITE))


@pic("ingame/x.png", "play")
def x_mark():
    s = Svg(80, 80)
    d = "M16 16 L64 64 M64 16 L16 64"
    return s.add(group(path(d, stroke=INK, sw=22, opacity=0.35), "translate(0 3)"),
                 path(d, stroke=INK, sw=20), path(d, stroke=RED, sw=12))


def badge(player):
    """The race name plate: the game lays the flag, figure, name and score on
    its left and middle, so the player tag sits at the bottom right."""
    main, dark, text = (ORANGE, ORANGE_D, "1P") if player == 1 else (CYAN, CYAN_D, "2P")
    s = Svg(220, 70)
    out = [rrect(2, 6, 216, 60, 16, INK, opacity=0.35), rrect(2, 2, 216, 60, 16, CREAM, dark, 3),
           rrect(7, 7, 206, 22, 11, WHITE, opacity=0.45),
           rrect(168, 42, 46, 20, 10, main, INK, 2), label(191, 52, text, 14, fill=WHITE, shadow=False)]
    return s.add(*out)


add("ingame/1p.png", "play", lambda: badge(1))
add("ingame/2p.png", "play", lambda: badge(2))


# ---------------------------------------------------------------- main menu

def sky_and_hills(s, night=False):
    rnd = random.Random(3)
    sky = s.gradient([(0, "#8fd6f2"), (0.6, "#d9f3ff"), (1, "#fff6d8")]) if not night else \
        s.gradient([(0, NIGHT_D), (1, NIGHT_L)])
    out = [rrect(0, 0, 480, 800, 0, sky)]
    for cx, cy, k in ((90, 90, 1.0), (380, 150, 0.8), (250, 40, 0.6)):
        out.append(group([ellipse(0, 0, 50, 20, WHITE, opacity=0.85), circle(-18, -10, 20, WHITE, opacity=0.85),
                          circle(14, -14, 24, WHITE, opacity=0.85)], "translate(%g %g) scale(%g)" % (cx, cy, k)))
    # The hills run on past both sides, so that their outlines do not draw
    # a line down the picture's edges where a wide window shows it mirrored.
    hills = [("M-10 422 L0 420 C120 360 240 390 480 340 L490 338 L490 810 L-10 810 Z", LEAF_L),
             ("M-10 482 L0 480 C160 430 320 470 480 430 L490 428 L490 810 L-10 810 Z", LEAF),
             ("M-10 601 L0 600 C140 560 330 610 480 570 L490 567 L490 810 L-10 810 Z", "#76ad34")]
    for d, c in hills:
        out.append(path(d, c, INK, 3))
    for _ in range(70):
        x, y = rnd.uniform(5, 475), rnd.uniform(450, 795)
        out.append(path("M%.1f %.1f l-3 -9 M%.1f %.1f l0 -11 M%.1f %.1f l3 -9" % (x, y, x + 2, y, x + 4, y),
                        stroke=LEAF_D, sw=1.6, opacity=0.6))
    for _ in range(22):
        x, y = rnd.uniform(10, 470), rnd.uniform(470, 790)
        c = rnd.choice([CREAM, GOLD, RED_L, "#ffc6e0"])
        petals = "".join(circle(x + 4 * math.cos(a), y + 4 * math.sin(a), 3.2, c, INK, 1)
                         for a in [i * math.pi * 2 / 5 for i in range(5)])
        out.append(petals + circle(x, y, 2.4, GOLD_D))
    return out


@pic("mainmenu/main_bg.png", "menu")
def main_bg():
    s = Svg(480, 800)
    out = sky_and_hills(s)
    # a tree on each side framing the title
    for x, flip in ((-20, 1), (500, -1)):
        out.append(group([rrect(-14, 0, 28, 260, 10, s.gradient([(0, WOOD), (1, WOOD_D)], 0, 0, 1, 0), INK, 3),
                          circle(0, -20, 70, LEAF_D, INK, 3), circle(40 * flip, 20, 50, LEAF, INK, 3),
                          circle(-30 * flip, 30, 44, LEAF, INK, 3)], "translate(%g 330)" % x))
    return s.add(*out)


def title():
    s = Svg(440, 210)
    # the leaves stay clear of the corners, where the menu's top buttons sit
    out = [group(leaf(0, 0, 52, 170, LEAF, LEAF_D, 2.5), "translate(62 112)"),
           group(leaf(0, 0, 52, 10, LEAF, LEAF_D, 2.5), "translate(378 112)")]
    name = T("TITLE")
    latin = name == "LUMIVALE"
    out.append(label(220, 92, name, 80 if latin else 84, fill=GOLD, sw=11, maxw=400, letter=2 if latin else 0))
    if not latin:
        # the name in its own script, with the brand in Latin letters above
        out.append(label(220, 28, "LUMIVALE", 24, fill=ORANGE_L, sw=5, letter=4, lang="en"))
    out.append(sticker(s, 70, 150, 300, 44, 22, "wood", sw=2.5))
    out.append(label(220, 171, T("TITLE_SUB"), 22, maxw=270))
    out.append(group(bug(s, 0, 0, 30, ORANGE, ORANGE_L, ORANGE_D), "translate(396 150) rotate(30) scale(1.7)"))
    return s.add(*out)


MENU_WORDS = {"stage": "STAGE", "time": "TIME_ATTACK", "dark": "DARK_MODE", "achieve": "ACHIEVEMENTS",
              "leader": "LEADERBOARDS", "signin": "SIGN_IN", "signout": "SIGN_OUT", "race": "TWO_PLAYER_RACE"}


def menu_card(kind):
    if kind == "dark":
        w, h, scheme = 270, 120, "night"
    else:
        w, h, scheme = 200, 130, ("green" if kind == "stage" else "orange")
    s = Svg(w, h)
    out = [sticker(s, 4, 4, w - 8, h - 12, 26, scheme, sw=3.5, shadow=6)]
    if kind == "stage":
        out.append(group(bug(s, 0, 0, 30, ORANGE, ORANGE_L, ORANGE_D), "translate(%g 44) scale(1.6)" % (w / 2)))
        out.append(path("M40 44 L70 44 L70 30 M130 30 L130 56 L160 56", stroke=WALL, sw=6, opacity=0.9))
    elif kind == "time":
        face = s.radial([(0, WHITE, 1), (1, CREAM_D, 1)])
        out += [circle(w / 2, 42, 24, face, INK, 3), path("M%g 42 L%g 26 M%g 42 L%g 48" % (w / 2, w / 2, w / 2, w / 2 + 12), stroke=INK, sw=3.5),
                rrect(w / 2 - 6, 12, 12, 7, 2, RED, INK, 2)]
    else:
        glow = s.radial([(0, GOLD_L, 0.9), (1, GOLD_L, 0)])
        out += [circle(w / 2, 40, 34, glow), circle(w / 2, 40, 18, "#ffe9a8", INK, 3),
                circle(w / 2 + 9, 34, 15, NIGHT_L)]
        for x, y in ((60, 30), (210, 24), (225, 60), (48, 66)):
            out.append(poly(star_points(x, y, 6, 2.6), GOLD_L))
    ty = h - 42 if kind != "dark" else h - 36
    out.append(label(w / 2, ty, T(MENU_WORDS[kind]), 30, maxw=w - 34, maxh=40, lines=2))
    return s.add(*out)


def slide_item(kind):
    w, h = 260, 70
    s = Svg(w, h)
    scheme = {"signin": "green", "signout": "red"}.get(kind, "wood")
    icon = ""
    cy = (h - 4) / 2
    if kind == "achieve":
        icon = trophy(s, 38, cy, 0.8)
    elif kind == "leader":
        icon = podium(s, 38, cy, 0.8)
    elif kind == "race":
        icon = group([bug(s, 0, 0, 30, CYAN, CYAN_L, CYAN_D, legs=False)], "translate(44 %g) scale(0.9)" % (cy + 2)) + \
            group([bug(s, 0, 0, 30, ORANGE, ORANGE_L, ORANGE_D, legs=False)], "translate(30 %g) scale(0.9)" % (cy - 2))
    else:
        icon = person(s, 38, cy, 0.8)
    return s.add(button(s, w, h, T(MENU_WORDS[kind]), scheme, size=26, icon=icon))


def trophy(s, cx, cy, k):
    fill = s.gradient([(0, GOLD_L), (1, GOLD_D)])
    return group([path("M-14 -14 C-24 -14 -24 0 -10 2 M14 -14 C24 -14 24 0 10 2", stroke=INK, sw=3.5),
                  path("M-14 -18 L14 -18 L12 0 C10 8 -10 8 -12 0 Z", fill, INK, 3),
                  rrect(-4, 6, 8, 8, 1, GOLD_D, INK, 2), rrect(-12, 13, 24, 7, 2, WOOD, INK, 2.5)],
                 "translate(%g %g) scale(%g)" % (cx, cy, k))


def podium(s, cx, cy, k):
    return group([rrect(-24, -2, 16, 20, 2, CREAM_D, INK, 2.5), rrect(-8, -12, 16, 30, 2, GOLD, INK, 2.5),
                  rrect(8, 4, 16, 14, 2, WOOD_L, INK, 2.5), poly(star_points(0, -20, 7, 3), GOLD_L, INK, 1.5)],
                 "translate(%g %g) scale(%g)" % (cx, cy, k))


def person(s, cx, cy, k):
    return group([circle(0, -9, 8, CREAM, INK, 2.5), path("M-15 16 C-15 2 15 2 15 16 Z", CREAM, INK, 2.5)],
                 "translate(%g %g) scale(%g)" % (cx, cy, k))


add_words("mainmenu/{lang}/title.png", "menu", title)
add_words("mainmenu/{lang}/mainmenu_stage.png", "menu", lambda: menu_card("stage"))
add_words("mainmenu/{lang}/mainmenu_time.png", "menu", lambda: menu_card("time"))
add_words("mainmenu/{lang}/mainmenu_dark.png", "menu", lambda: menu_card("dark"))
add_words("mainmenu/{lang}/slide_achieve.png", "menu", lambda: slide_item("achieve"))
add_words("mainmenu/{lang}/slide_leader.png", "menu", lambda: slide_item("leader"))
add_words("mainmenu/{lang}/slide_race.png", "menu", lambda: slide_item("race"))
add_words("mainmenu/slide_signin.png", "menu", lambda: slide_item("signin"))
add_words("mainmenu/slide_signout.png", "menu", lambda: slide_item("signout"))


@pic("mainmenu/slide.png", "menu")
def slide_panel():
    s = Svg(350, 800)
    out = [rrect(0, -20, 380, 840, 30, s.gradient([(0, WOOD), (1, WOOD_D)], 0, 0, 1, 0), INK, 4)]
    out.append(rrect(18, 10, 340, 780, 20, CREAM, INK, 3))
    rnd = random.Random(5)
    for i in range(8):
        out.append(leaf(30 + rnd.uniform(0, 300), 740 - i * 90, 22, rnd.uniform(0, 360), LEAF_L, LEAF_D, 1.5))
    # the header stays above the items, which the game lays from y 510 down
    out.append(rrect(40, 40, 300, 150, 24, CREAM_D, WOOD_D, 2))
    # the game writes the player's name beside the bug
    out.append(group(bug(s, 0, 0, 30, ORANGE, ORANGE_L, ORANGE_D), "translate(100 115) scale(2.4)"))
    return s.add(*out)


def top_icon_button(kind):
    s = Svg(72, 60)
    out = [sticker(s, 3, 3, 66, 50, 16, "wood", sw=3)]
    if kind == "back":
        out.append(icon_arrow(36, 27, 34, -90, CREAM, 3))
    else:
        teeth = "".join(group(rrect(-4, -19, 8, 9, 2, CREAM, INK, 2.5), "rotate(%d)" % (i * 45)) for i in range(8))
        out.append(group([teeth, circle(0, 0, 13, CREAM, INK, 2.5), circle(0, 0, 5, WOOD_D, INK, 2)], "translate(36 27)"))
    return s.add(*out)


add("mainmenu/button_back.png", "menu", lambda: top_icon_button("back"))
add("mainmenu/button_option.png", "menu", lambda: top_icon_button("option"))


def circle_menu_button(kind):
    s = Svg(104, 104)
    c = 52
    if kind == "achieve":
        inner, scheme = trophy(s, c, c, 1.5), "gold"
    elif kind == "leader":
        inner, scheme = podium(s, c, c + 2, 1.4), "cyan"
    else:
        inner, scheme = "".join(rrect(c - 26 + i % 2 * 28, c - 26 + i // 2 * 28, 24, 24, 6, col, INK, 2.5)
                                for i, col in enumerate([ORANGE, GOLD, CYAN, LEAF])), "cream"
    return s.add(round_button(s, 104, scheme, inner))


add("mainmenu/mainmenu_achive.png", "menu", lambda: circle_menu_button("achieve"))
add("mainmenu/mainmenu_leader.png", "menu", lambda: circle_menu_button("leader"))
add("mainmenu/mainmenu_more.png", "menu", lambda: circle_menu_button("more"))


@pic("mainmenu/lock.png", "menu")
def lock():
    s = Svg(52, 60)
    return s.add(padlock(s, 26, 30, 46))


@pic("mainmenu/popup.png", "menu")
def popup_panel():
    # nine-slice source: the 18-unit border holds the frame, the 12 x 12
    # centre is flat cream so that it stretches without seams
    s = Svg(48, 48)
    return s.add(rrect(1.5, 1.5, 45, 45, 12, WOOD, INK, 3), rrect(7, 7, 34, 34, 8, CREAM, WOOD_D, 2),
                 rrect(5, 3.5, 38, 2.2, 1.1, WOOD_L, opacity=0.9))


@pic("mainmenu/popup_close.png", "menu")
def popup_close():
    s = Svg(58, 58)
    d = "M20 20 L38 38 M38 20 L20 38"
    return s.add(round_button(s, 58, "red", path(d, stroke=INK, sw=9) + path(d, stroke=CREAM, sw=4.5)))


@pic("mainmenu/main_share.png", "menu")
def main_share():
    s = Svg(64, 52)
    return s.add(sticker(s, 2, 2, 60, 44, 14, "cyan", sw=2.5), group(share_icon(s, 60), "translate(2 -4) scale(0.9)"))


@pic("mainmenu/facebook-btn.png", "menu")
def social_btn():
    s = Svg(64, 52)
    bubble = path("M14 12 L50 12 C54 12 56 14 56 18 L56 32 C56 36 54 38 50 38 L30 38 L20 45 L22 38 L14 38 "
                  "C10 38 8 36 8 32 L8 18 C8 14 10 12 14 12 Z", CREAM, INK, 2.5)
    dots = "".join(circle(22 + 10 * i, 25, 2.6, WOOD_D) for i in range(3))
    return s.add(sticker(s, 2, 2, 60, 44, 14, "night", sw=2.5), bubble, dots)


@pic("mainmenu/main_control000.png", "menu")
def side_handle():
    s = Svg(70, 52)
    return s.add(sticker(s, 2, 2, 66, 44, 14, "wood", sw=2.5), person(s, 24, 23, 0.9),
                 icon_arrow(52, 23, 18, -90, CREAM, 2))


@words_pic("mainmenu/darkmode_unlock000.png", "menu")
def dark_unlock():
    s = Svg(340, 200)
    out = [rrect(4, 4, 332, 192, 20, NIGHT, INK, 3)]
    # The stars keep clear of the two lines of words, which reach the edges
    # in the longer languages.
    for x, y in ((30, 30), (300, 40), (24, 120), (316, 122), (170, 22)):
        out.append(poly(star_points(x, y, 6, 2.5), GOLD_L))
    out.append(circle(110, 80, 34, "#ffe9a8", INK, 3))
    out.append(circle(124, 70, 28, NIGHT))
    out.append(padlock(s, 215, 80, 62))
    out.append(label(170, 152, T("DARK_LOCKED"), 26, fill=GOLD, maxw=300))
    out.append(label(170, 180, T("DARK_LOCKED_SUB"), 18, fill=LILAC, maxw=300))
    return s.add(*out)


@words_pic("mainmenu/everyday.png", "menu")
def everyday():
    s = Svg(420, 120)
    out = [sticker(s, 20, 58, 380, 54, 27, "red", sw=3)]
    out.append(label(210, 40, T("DAILY_GIFT"), 56, fill=GOLD, letter=2, maxw=380))
    out.append(label(210, 86, T("DAILY_GIFT_SUB"), 22, maxw=340))
    return s.add(*out)


@words_pic("mainmenu/get.png", "menu")
def get_btn():
    s = Svg(220, 84)
    return s.add(button(s, 220, 84, T("GET"), "green", size=36))


@pic("mainmenu/item.png", "menu")
def gift():
    s = Svg(190, 190)
    box = s.gradient([(0, RED_L), (1, RED_D)])
    lid = s.gradient([(0, RED_L), (1, RED)])
    out = [ellipse(95, 176, 70, 10, INK, opacity=0.3),
           rrect(30, 80, 130, 94, 10, box, INK, 3.5), rrect(20, 58, 150, 32, 10, lid, INK, 3.5),
           rrect(83, 58, 24, 116, 3, GOLD, INK, 3),
           path("M95 58 C70 20 40 30 60 58 Z", GOLD, INK, 3), path("M95 58 C120 20 150 30 130 58 Z", GOLD, INK, 3),
           circle(95, 58, 9, GOLD_D, INK, 3)]
    glass = s.radial([(0, "#e9fbff", 1), (1, CYAN_L, 1)])
    out.append(group([path("M10 10 L24 24", stroke=INK, sw=9), path("M10 10 L24 24", stroke=WOOD, sw=5),
                      circle(0, 0, 16, glass, INK, 3.5)], "translate(140 130)"))
    return s.add(*out)


@pic("mainmenu/shine.png", "menu")
def shine():
    s = Svg(360, 360)
    glow = s.radial([(0, GOLD_L, 0.9), (0.5, GOLD, 0.35), (1, GOLD, 0)])
    out = [circle(180, 180, 180, glow)]
    for i in range(12):
        a0, a1 = math.radians(i * 30 - 6), math.radians(i * 30 + 6)
        out.append(poly([(180, 180), (180 + 175 * math.cos(a0), 180 + 175 * math.sin(a0)),
                         (180 + 175 * math.cos(a1), 180 + 175 * math.sin(a1))], GOLD_L, opacity=0.45))
    return s.add(*out)


# ---------------------------------------------------------------- stage selection

@pic("stage/bg.png", "stage")
def stage_bg():
    s = Svg(480, 800)
    out = [rrect(0, 0, 480, 800, 0, s.gradient([(0, "#a6d45a"), (1, "#7fb238")]))]
    rnd = random.Random(9)
    for _ in range(120):
        x, y = rnd.uniform(0, 480), rnd.uniform(0, 800)
        out.append(path("M%.1f %.1f l-3 -9 M%.1f %.1f l0 -11 M%.1f %.1f l3 -9" % (x, y, x + 2, y, x + 4, y),
                        stroke=LEAF_D, sw=1.6, opacity=0.5))
    for _ in range(30):
        x, y = rnd.uniform(0, 480), rnd.uniform(0, 800)
        c = rnd.choice([CREAM, GOLD_L, "#ffc6e0"])
        out.append("".join(circle(x + 3.5 * math.cos(a), y + 3.5 * math.sin(a), 2.8, c, INK, 0.8)
                           for a in [i * math.pi * 2 / 5 for i in range(5)]) + circle(x, y, 2, GOLD_D))
    return s.add(*out)


def path_line(w, h, dark):
    s = Svg(w, h)
    horizontal = w > h
    edge, mid = (("#3a2208", "#c9964f") if not dark else ("#14162f", "#8e96e0"))
    t = min(w, h)
    out = [rrect(0, 0, w, h, t / 2, edge), rrect(2.5, 2.5, w - 5, h - 5, (t - 5) / 2, mid)]
    n = int((w if horizontal else h) // 24)
    for i in range(n):
        p = 12 + i * 24
        if horizontal:
            out.append(circle(p, h / 2, 1.6, edge, opacity=0.5))
        else:
            out.append(circle(w / 2, p, 1.6, edge, opacity=0.5))
    return s.add(*out)


add("stage/line_h.png", "stage", lambda: path_line(372, 14, False))
add("stage/line_v.png", "stage", lambda: path_line(14, 152, False))
add("stage/line_h_dark.png", "stage", lambda: path_line(372, 14, True))
add("stage/line_v_dark.png", "stage", lambda: path_line(14, 152, True))


def stage_button(dark):
    s = Svg(92, 92)
    if dark:
        ring = s.radial([(0, "#7c87c9", 1), (1, NIGHT, 1)])
        face = s.radial([(0, "#ffffff", 1), (1, LILAC, 1)], cy=0.35)
    else:
        ring = s.radial([(0, WOOD_L, 1), (1, WOOD_D, 1)])
        face = s.radial([(0, "#fffdf5", 1), (1, CREAM_D, 1)], cy=0.35)
    out = [circle(46, 49, 42, INK, opacity=0.35), circle(46, 46, 42, ring, INK, 3),
           circle(46, 46, 31, face, INK, 2.5)]
    for a in range(0, 360, 40):
        r = math.radians(a)
        out.append(circle(46 + 36.5 * math.cos(r), 46 + 36.5 * math.sin(r), 1.8, INK, opacity=0.35))
    out.append(ellipse(40, 28, 14, 5, WHITE, opacity=0.6))
    return s.add(*out)


add("stage/stage.png", "stage", lambda: stage_button(False))
add("stage/darkmode_stage.png", "stage", lambda: stage_button(True))


@pic("stage/stage_lock.png", "stage")
def stage_lock():
    s = Svg(92, 92)
    return s.add(circle(46, 46, 43, "#3a3a44", opacity=0.55), padlock(s, 46, 62, 30))


add("stage/stage_star1.png", "stage", lambda: (lambda s: s.add(star(s, 13, 13, 11.5, sw=2, shadow=False)))(Svg(26, 26)))
add("stage/stage_star2.png", "stage", lambda: (lambda s: s.add(star(s, 15, 15, 13.5, sw=2, shadow=False)))(Svg(30, 30)))


@pic("stage/perfect_s.png", "stage")
def perfect_mark():
    # a golden laurel around the stage number, which the game draws on top
    s = Svg(84, 64)
    cx, cy, r = 42, 28, 27
    out = []
    for i in range(5):
        for a, tangent in ((100 + i * 17, 90 - 22), (80 - i * 17, -90 + 22)):
            rad = math.radians(a)
            out.append(leaf(cx + r * math.cos(rad), cy + r * math.sin(rad), 14, a + tangent, GOLD, GOLD_D, 1.2))
    out.append(poly(star_points(cx, cy + r + 2, 6.5, 2.8), GOLD_L, INK, 1.2))
    return s.add(*out)


@words_pic("stage/subtitle.png", "stage")
def subtitle():
    s = Svg(190, 54)
    return s.add(label(95, 25, T("STAGE"), 40, fill=GOLD, letter=3, maxw=186))


@words_pic("stage/darkmode.png", "stage")
def dark_title():
    s = Svg(190, 54)
    return s.add(label(95, 25, T("DARK_MODE"), 32, fill=LILAC, letter=1, maxw=186))


def total_plate(dark):
    s = Svg(120, 46)
    out = [sticker(s, 2, 2, 116, 38, 19, "night" if dark else "wood", sw=2.5)]
    if dark:
        out.append(group(bulb_shape(s), "translate(5 1) scale(0.82)"))
    else:
        out.append(star(s, 22, 20, 14, sw=2, shadow=False))
    out.append(rrect(44, 8, 68, 26, 13, NIGHT_D if dark else "#5b3b18", opacity=0.55))
    return s.add(*out)


add("stage/total.png", "stage", lambda: total_plate(False))
add("stage/total_dark.png", "stage", lambda: total_plate(True))


@words_pic("stage/tutorial.png", "stage")
def tutorial_mark():
    s = Svg(84, 60)
    return s.add(group(hand(s, 0, 0, 0.42), "translate(28 0)"), label(42, 46, T("LEARN"), 17, fill=ORANGE, maxw=82))


# ---------------------------------------------------------------- popups

def popup_word(text, scheme, w=280, h=78, icon=None, size=None):
    s = Svg(w, h)
    return s.add(button(s, w, h, text, scheme, icon=icon(s, h) if icon else None, size=size))


def speaker(s, h, on):
    cy = (h - 4) / 2
    out = [poly([(22, cy - 8), (32, cy - 8), (44, cy - 18), (44, cy + 18), (32, cy + 8), (22, cy + 8)], CREAM, INK, 3)]
    if on:
        out += [path("M51 %g a10 10 0 0 1 0 14" % (cy - 7), stroke=INK, sw=6), path("M51 %g a10 10 0 0 1 0 14" % (cy - 7), stroke=CREAM, sw=3),
                path("M57 %g a18 18 0 0 1 0 26" % (cy - 13), stroke=INK, sw=6), path("M57 %g a18 18 0 0 1 0 26" % (cy - 13), stroke=CREAM, sw=3)]
    else:
        d = "M51 %g L65 %g M65 %g L51 %g" % (cy - 8, cy + 8, cy - 8, cy + 8)
        out += [path(d, stroke=INK, sw=7), path(d, stroke=RED_L, sw=3.5)]
    return "".join(out)


add_words("popup/sound_on.png", "popup", lambda: popup_word(T("SOUND_ON"), "green", icon=lambda s, h: speaker(s, h, True)))
add_words("popup/sound_off.png", "popup", lambda: popup_word(T("SOUND_OFF"), "wood", icon=lambda s, h: speaker(s, h, False)))
add_words("popup/menu.png", "popup", lambda: popup_word(T("MAIN_MENU"), "wood", icon=lambda s, h: group(home_icon(s, 60), "translate(6 6) scale(0.95)")))
add_words("popup/retry.png", "popup", lambda: popup_word(T("RETRY"), "orange", icon=lambda s, h: group(retry_icon(s, 60), "translate(8 5) scale(0.95)")))
add_words("popup/continue.png", "popup", lambda: popup_word(T("CONTINUE"), "green", icon=lambda s, h: group(next_icon(s, 60), "translate(8 6) scale(0.95)")))
add_words("popup/review.png", "popup", lambda: popup_word(T("RATE_THE_GAME"), "gold", icon=lambda s, h: star(s, 38, 36, 20, "gold", sw=2.5, shadow=False)))
add_words("popup/facebook.png", "popup", lambda: popup_word(T("COMMUNITY"), "night", icon=lambda s, h: person(s, 38, 36, 1.0)))
add_words("popup/more.png", "popup", lambda: popup_word(T("MORE"), "cyan", w=136, h=74))
add_words("popup/{lang}/yes.png", "popup", lambda: popup_word(T("YES"), "green", 136, 74, size=32))
add_words("popup/{lang}/no.png", "popup", lambda: popup_word(T("NO"), "red", 136, 74, size=32))
add_words("popup/{lang}/ok.png", "popup", lambda: popup_word(T("OK"), "green", 136, 74, size=32))


def control_choice(kind):
    s = Svg(132, 112)
    out = [sticker(s, 3, 3, 126, 102, 20, "cream", sw=3)]
    if kind == "drag":
        out.append(path("M28 40 L100 40", stroke=ORANGE, sw=8, opacity=0.55))
        out.append(icon_arrow(104, 40, 20, 90, ORANGE, 2))
        out.append(group(hand(s, 0, 0, 0.5), "translate(36 30)"))
        text = T("SWIPE")
    else:
        for a in (0, 90, 180, 270):
            out.append(group(icon_arrow(0, -19, 18, 0, ORANGE, 2), "translate(66 50) rotate(%d)" % a))
        out.append(circle(66, 50, 7, WOOD, INK, 2))
        text = T("PAD")
    out.append(label(66, 92, text, 18, fill=WOOD_L, maxw=120))
    return s.add(*out)


add_words("popup/button_drag.png", "popup", lambda: control_choice("drag"))
add_words("popup/button_pad.png", "popup", lambda: control_choice("pad"))


def check_mark(w, h):
    s = Svg(w, h)
    k = w / 44.0
    d = "M%g %g L%g %g L%g %g" % (8 * k, 23 * k, 18 * k, 34 * k, 38 * k, 9 * k)
    return s.add(path(d, stroke=INK, sw=11 * k), path(d, stroke=LEAF, sw=6 * k))


add("popup/check.png", "popup", lambda: check_mark(44, 44))


@words_pic("popup/text_select.png", "popup")
def text_select():
    s = Svg(370, 64)
    return s.add(label(185, 30, T("CHOOSE_CONTROLS"), 30, fill=GOLD, maxw=360))


@words_pic("popup/howtoplay.png", "popup")
def how_to_play():
    s = Svg(460, 600)
    out = [rrect(4, 4, 452, 592, 24, CREAM, INK, 4), rrect(14, 14, 432, 60, 18, WOOD, INK, 3),
           label(230, 44, T("HOW_TO_PLAY"), 36, fill=GOLD, letter=2, maxw=420)]
    rows = [
        (T("HELP_SWIPE"), T("HELP_SWIPE_TEXT"), "swipe"),
        (T("HELP_GOAL"), T("HELP_GOAL_TEXT"), "gate"),
        (T("HELP_STARS"), T("HELP_STARS_TEXT"), "star"),
        (T("HELP_DARK"), T("HELP_DARK_TEXT"), "bulb"),
    ]
    for i, (head, text, kind) in enumerate(rows):
        y = 96 + i * 124
        out.append(rrect(24, y, 412, 110, 16, "#fffaf0", WOOD_D, 2))
        ix, iy = 80, y + 55
        out.append(circle(ix, iy, 40, LEAF_L, INK, 2.5))
        if kind == "swipe":
            out.append(group(bug(s, 0, 0, 30, ORANGE, ORANGE_L, ORANGE_D), "translate(%g %g) rotate(90) scale(1.6)" % (ix, iy)))
        elif kind == "gate":
            out.append(group(gate_inline(s), "translate(%g %g) scale(1.6)" % (ix - 31, iy - 31)))
        elif kind == "star":
            out.append(star(s, ix, iy, 28, sw=2.5, shadow=False))
        else:
            out.append(group(bulb_shape(s), "translate(%g %g) scale(1.3)" % (ix - 29, iy - 30)))
        out.append(plain_text(140, y + 30, head, 26, WALL, anchor="start", maxw=285))
        out.append(plain_text(140, y + 74, text, 19, INK, anchor="start", weight="normal", maxw=285, maxh=52, lines=2))
    return s.add(*out)


def gate_inline(s):
    g = gate(0, RED, RED_L, RED_D)
    s.defs.extend(g.defs)
    return "".join(g.body)


# ---------------------------------------------------------------- help and logo

@pic("more/CI_quintar480x800.png", "more")
def maker_logo():
    s = Svg(480, 800)
    out = [rrect(0, 0, 480, 800, 0, WHITE)]
    out.append(circle(240, 330, 92, s.radial([(0, ORANGE_L, 1), (1, ORANGE, 1)]), INK, 5))
    out.append(circle(240, 330, 58, WHITE, INK, 4))
    out.append(path("M278 368 L318 412", stroke=INK, sw=22))
    out.append(path("M278 368 L318 412", stroke=ORANGE, sw=12))
    out.append(plain_text(240, 500, "QUINTAR", 64, INK))
    out.append(plain_text(240, 550, "GAMES", 26, ORANGE_D, weight="normal"))
    return s.add(*out)


@pic("more/board_v.png", "more")
def help_board():
    s = Svg(480, 800)
    out = [rrect(0, 0, 480, 800, 0, s.gradient([(0, "#b7e07a"), (1, "#86c23a")]))]
    rnd = random.Random(21)
    for _ in range(24):
        out.append(leaf(rnd.uniform(0, 480), rnd.uniform(0, 800), rnd.uniform(20, 34), rnd.uniform(0, 360), LEAF_L, LEAF_D, 1.5))
    return s.add(*out)


def bar(top):
    s = Svg(100, 90)
    beam = s.gradient([(0, WOOD_L), (0.5, WOOD), (1, WOOD_D)])
    if top:
        return s.add(rrect(-10, -10, 120, 96, 0, beam), rrect(-10, 83, 120, 4, 0, INK))
    return s.add(rrect(-10, 4, 120, 96, 0, beam), rrect(-10, 3, 120, 4, 0, INK))


add("more/top.png", "more", lambda: bar(True))
add("more/bottom.png", "more", lambda: bar(False))


def hand_frame(frame):
    s = Svg(66, 96)
    press = frame  # the finger presses down over the three frames
    out = []
    if frame == 2:
        out.append(circle(30, 8, 8, GOLD_L, GOLD_D, 2, opacity=0.8))
    out.append(group(hand(s, 0, 0, 1.0), "translate(2 %g) scale(1 %g)" % (4 + press * 2, 1 - press * 0.03)))
    return s.add(*out)


for f in range(3):
    add("more/button00%d.png" % f, "more", (lambda f=f: hand_frame(f)))


def pressed(fn):
    """The pressed look of a button: a little smaller and dimmer."""
    def recipe():
        s = fn()
        s.body = ['<g opacity="0.85" transform="translate(%g %g) scale(0.96)">' % (s.w * 0.02, s.h * 0.02)] + s.body + ["</g>"]
        return s
    return recipe


def more_btn():
    s = Svg(110, 74)
    return s.add(button(s, 110, 74, T("MORE"), "cyan", size=26))


def start_btn():
    s = Svg(270, 74)
    return s.add(button(s, 270, 74, T("PLAY"), "green", size=36))


add_words("more/button_more_v00.png", "more", more_btn)
add_words("more/button_more_v01.png", "more", pressed(more_btn))
add_words("more/button_start_v_e00.png", "more", start_btn)
add_words("more/button_start_v_e01.png", "more", pressed(start_btn))


# ---------------------------------------------------------------- keyboard focus

@pic("ui/focus.png", "ui")
def focus_frame():
    # nine-slice source like the popup panel: 18-unit rounded corners, a
    # 12 x 12 centre that is see-through, so it rings any button
    s = Svg(48, 48)
    return s.add(rrect(4, 4, 40, 40, 13, "none", INK, 7), rrect(4, 4, 40, 40, 13, "none", GOLD, 3.5),
                 rrect(6.5, 3.2, 35, 1.4, 0.7, GOLD_L, opacity=0.9))


# Word-free pieces of the settings: a key cap / small button (nine-slice,
# like the popup panel) in wood, the same in green for what is on or
# chosen, and one step of a volume bar (tinted grey by the game when off).
def ui_pill(scheme):
    s = Svg(48, 48)
    return s.add(sticker(s, 2, 2, 44, 40, 14, scheme, sw=2.5, shadow=3))


add("ui/pill.png", "ui", lambda: ui_pill("wood"))
add("ui/pill_on.png", "ui", lambda: ui_pill("green"))
add("ui/level.png", "ui", lambda: Svg(12, 26).add(rrect(1.5, 1.5, 9, 23, 3, GOLD, INK, 2)))


@pic("ui/focus_round.png", "ui")
def focus_ring():
    # the same ring for round buttons, scaled as a whole to each button
    s = Svg(128, 128)
    return s.add(circle(64, 64, 58, "none", INK, 7), circle(64, 64, 58, "none", GOLD, 3.5))


# ---------------------------------------------------------------- terms agreement

@pic("agree/popup.png", "agree")
def agree_panel():
    s = Svg(48, 48)
    return s.add(rrect(1.5, 1.5, 45, 45, 10, "#fbfbf7", WOOD_D, 3))


@pic("agree/notice_check_00.png", "agree")
def agree_check():
    s = Svg(440, 70)
    out = [sticker(s, 3, 5, 434, 58, 18, "cream", sw=2.5, shadow=3)]
    out.append(rrect(30, 17, 40, 36, 8, WHITE, INK, 3))
    out.append(plain_text(90, 33, "위 내용을 읽었으며 동의합니다", 24, INK, lang="ko", anchor="start", maxw=330))
    return s.add(*out)


add("agree/notice_check_01.png", "agree", lambda: check_mark(44, 44))


# ---------------------------------------------------------------- consent (WebP)

def gdpr_button(text, scheme, w=176, h=68):
    s = Svg(w, h)
    return s.add(button(s, w, h, text, scheme, size=26))


add("res/gdpr/board.webp", "gdpr", lambda: (lambda s: s.add(
    rrect(4, 8, 432, 432, 28, INK, opacity=0.35), rrect(4, 4, 432, 432, 28, WOOD, INK, 4),
    rrect(16, 16, 408, 408, 20, CREAM, WOOD_D, 2.5)))(Svg(440, 444)))
add_words("res/gdpr/title_gdpr.webp", "gdpr", lambda: word(T("PRIVACY_TITLE"), 380, 64, 40, GOLD))
add_words("res/gdpr/title_notice.webp", "gdpr", lambda: word(T("WITHDRAW_TITLE"), 380, 64, 34, RED_L))


def text_block(text, w=380, h=150, size=19):
    s = Svg(w, h)
    return s.add(paragraph(w / 2, h / 2, w - 10, h - 6, text, size, INK))


add_words("res/gdpr/content_gdpr.webp", "gdpr", lambda: text_block(T("PRIVACY_TEXT")))
add_words("res/gdpr/content_notice.webp", "gdpr", lambda: text_block(T("WITHDRAW_TEXT")))


def learn_more():
    s = Svg(110, 34)
    text = T("LEARN_MORE")
    _, size, xs = fit(text, 18, 104)
    half = min(52, text_width(text, size) * xs / 2)
    return s.add(plain_text(55, 16, text, 18, CYAN_D, maxw=104), path("M%g 28 L%g 28" % (55 - half, 55 + half), stroke=CYAN_D, sw=2))


add_words("res/gdpr/learnmore.webp", "gdpr", learn_more)
add_words("res/gdpr/bt_agree_a.webp", "gdpr", lambda: gdpr_button(T("I_AGREE"), "green", 280, 76))
add_words("res/gdpr/bt_agree_b.webp", "gdpr", lambda: gdpr_button(T("KEEP"), "green"))
add_words("res/gdpr/bt_disagree.webp", "gdpr", lambda: gdpr_button(T("WITHDRAW"), "red"))
add_words("res/gdpr/bt_yes.webp", "gdpr", lambda: gdpr_button(T("YES"), "red"))
add_words("res/gdpr/bt_no.webp", "gdpr", lambda: gdpr_button(T("NO"), "green"))
add_words("res/gdpr/bt_option_gdpr.webp", "gdpr", lambda: popup_word(T("PRIVACY"), "cyan", icon=lambda s, h: padlock(s, 38, 34, 34)))


@words_pic("res/etc/more_480.webp", "gdpr")
def more_banner():
    s = Svg(124, 48)
    out = [sticker(s, 2, 2, 120, 40, 14, "gold", sw=2.5)]
    out += ["".join(rrect(10 + i % 2 * 14, 8 + i // 2 * 14, 11, 11, 3, col, INK, 1.5)
                    for i, col in enumerate([ORANGE, CYAN, LEAF, RED]))]
    out.append(label(78, 20, T("MORE"), 20, maxw=76))
    return s.add(*out)


@pic("res/etc/youtube_480x800.webp", "gdpr")
def video_btn():
    s = Svg(64, 52)
    return s.add(sticker(s, 2, 2, 60, 44, 14, "red", sw=2.5), rrect(14, 11, 36, 24, 7, CREAM, INK, 2.5),
                 poly([(28, 16), (38, 23), (28, 30)], RED, INK, 1.5))


# ---------------------------------------------------------------- flags

add("flag/none.png", "flags", flags.none_flag)
for code in flags.CODES:
    add("flag/%s.png" % code, "flags", (lambda c=code: flags.flag(c)))


# ---------------------------------------------------------------- the desktop layer's screens

platform_art.register(add)


# ---------------------------------------------------------------- driver

def groups():
    return sorted({g for g, _, _ in PICTURES.values()})


def names(group_name):
    return sorted(n for n, (g, _, _) in PICTURES.items() if g == group_name)


def used_keys():
    """The keys the word pictures read (every recipe asks for the same keys
    in every language)."""
    set_language("en")
    for name in LOCALIZED:
        PICTURES[name.format(lang="en")][1]()
    return USED_KEYS


def gaps():
    """(language, key) pairs of the words a language lacks."""
    keys = sorted(used_keys())
    return [(code, key) for code in LANGUAGES for key in keys if not words(code).get(key)]


def render(name, out_dir, tmp_dir):
    _, recipe, code = PICTURES[name]
    set_language(code)
    svg = recipe()
    target = os.path.join(out_dir, name)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    src = os.path.join(tmp_dir, name.replace("/", "__") + ".svg")
    with open(src, "w", encoding="utf-8") as f:
        f.write(svg.text())
    if name.endswith(".webp"):
        png = src[:-4] + ".png"
        subprocess.run(["rsvg-convert", "-w", str(svg.w), "-h", str(svg.h), "-o", png, src], check=True)
        subprocess.run(["cwebp", "-quiet", "-q", "92", "-alpha_q", "100", "-exact", png, "-o", target], check=True)
    else:
        subprocess.run(["rsvg-convert", "-w", str(svg.w), "-h", str(svg.h), "-o", target, src], check=True)


def main(argv):
    if len(argv) == 2 and argv[1] == "--groups":
        print(";".join(groups()))
    elif len(argv) == 3 and argv[1] == "--list":
        print(";".join(names(argv[2])))
    elif len(argv) == 5 and argv[1] == "--build":
        group_name, out_dir, tmp_dir = argv[2:5]
        os.makedirs(tmp_dir, exist_ok=True)
        for name in names(group_name):
            render(name, out_dir, tmp_dir)
    elif len(argv) == 2 and argv[1] == "--localized":
        print("\n".join(n for n in LOCALIZED if "{lang}" not in n))
    elif len(argv) == 3 and argv[1] == "--words-of" and argv[2] in LANGUAGES:
        code = argv[2]
        for name in LOCALIZED:
            if "{lang}" in name:
                print(name.format(lang=FOLDERS.get(code, code)))
            else:
                print(name if code == "en" else "lang/%s/%s" % (code, name))
    elif len(argv) == 2 and argv[1] == "--gaps":
        for code, key in gaps():
            print("%s: %s" % (code, key))
    elif len(argv) == 2 and argv[1] == "--unknown":
        unknown = sorted({k for code in LANGUAGES for k in words(code)} - used_keys())
        print("\n".join(unknown))
        return 1 if unknown else 0
    elif len(argv) == 4 and argv[1] == "--one":
        os.makedirs(argv[3], exist_ok=True)
        render(argv[2], argv[3], argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
