"""The shared look of every Lumivale picture: one palette and a handful of
shapes (sticker panels, wooden buttons, outlined lettering, stars, the bug)
that the picture recipes in art.py combine.

Every shape is drawn with the same dark-brown ink outline and a soft shadow
offset downwards, so that a screen built from many pictures still reads as
one drawing.  Coordinates are design units: one pixel per unit.
"""

import math

# Palette.  The maze wall colour and the two trail colours are fixed by the
# game code; everything else is chosen to sit with them.
INK = "#4a2e10"
WALL = "#785019"          # (120, 80, 25)
WOOD_L = "#f4c985"
WOOD = "#d9984c"
WOOD_D = "#a7672a"
LEAF_L = "#c2e47e"
LEAF = "#8fc43d"          # (143, 196, 61), the main menu's ground
LEAF_D = "#4f8a2a"
LEAF_DD = "#2f5e1e"
CREAM = "#fff4d6"
CREAM_D = "#f0dca8"
SOIL = "#efe3bb"
ORANGE = "#ff7a21"        # (255, 122, 33), the player
ORANGE_L = "#ffb067"
ORANGE_D = "#c4500c"
CYAN = "#21b8ff"          # (33, 184, 255), the opponent
CYAN_L = "#8ddcff"
CYAN_D = "#0b78b8"
GOLD = "#ffd23f"
GOLD_L = "#fff0a0"
GOLD_D = "#e0960f"
RED = "#e8483a"
RED_L = "#ff8a72"
RED_D = "#a82418"
NIGHT = "#2a2f5c"
NIGHT_L = "#4a5596"
NIGHT_D = "#14162f"
LILAC = "#c9c4ff"
GREY = "#9a9a9a"
WHITE = "#ffffff"

# Button and panel colour schemes: (light, mid, dark) gradient stops.
SCHEMES = {
    "wood": (WOOD_L, WOOD, WOOD_D),
    "green": ("#c8ee82", "#86c23a", "#4f8a2a"),
    "red": (RED_L, RED, RED_D),
    "orange": (ORANGE_L, ORANGE, ORANGE_D),
    "cyan": (CYAN_L, CYAN, CYAN_D),
    "night": ("#6a76c0", NIGHT_L, NIGHT),
    "gold": (GOLD_L, GOLD, GOLD_D),
    "cream": ("#fffaf0", CREAM, CREAM_D),
    "grey": ("#d8d4cc", "#a29c92", "#6e6860"),
}

LATIN = "Noto Sans, DejaVu Sans, sans-serif"
# The faces of each language's lettering (the game's language codes): Noto
# throughout, the CJK face of the language's own Han forms, and Noto Sans
# behind the Thai and Devanagari faces for the Latin letters they lack.
FONTS = {
    "ko": "Noto Sans CJK KR, Noto Sans, sans-serif",
    "ja": "Noto Sans CJK JP, Noto Sans, sans-serif",
    "zhs": "Noto Sans CJK SC, Noto Sans, sans-serif",
    "zht": "Noto Sans CJK TC, Noto Sans, sans-serif",
    "th": "Noto Sans Thai, Noto Sans, sans-serif",
    "hi": "Noto Sans Devanagari, Noto Sans, sans-serif",
}
# xml:lang of each language's text, which also picks Pango's faces.
XML_LANG = {"in": "id", "zhs": "zh-CN", "zht": "zh-TW"}
# Scripts whose letters must not be spaced apart: spacing would break their
# clusters or look wrong.
UNSPACED = {"ko", "ja", "zhs", "zht", "th", "hi"}
# The marks after which a line break falls between phrases: punctuation, in
# Hindi its danda, and in Thai (no punctuation, no spaces between words) the
# space between phrases.
PHRASE_BREAKS = {"ja": "、。，！？：；", "zhs": "、。，！？：；", "zht": "、。，！？：；", "th": " ", "hi": "।,!?"}
PHRASE_BREAKS_ELSEWHERE = ".,!?:;"

# The language being drawn; recipes read their words through art.py's T().
_language = ["en"]


def set_language(code):
    _language[0] = code


def language():
    return _language[0]


def font_family(lang):
    return FONTS.get(lang, LATIN)


class Svg:
    """One picture being built: a list of SVG elements plus shared defs."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._ids = 0

    def uid(self, stem):
        self._ids += 1
        return "%s%d" % (stem, self._ids)

    def add(self, *elements):
        self.body.extend(elements)
        return self

    def gradient(self, stops, x1=0, y1=0, x2=0, y2=1):
        gid = self.uid("g")
        parts = "".join('<stop offset="%g" stop-color="%s"/>' % (o, c) for o, c in stops)
        self.defs.append('<linearGradient id="%s" x1="%g" y1="%g" x2="%g" y2="%g">%s</linearGradient>'
                         % (gid, x1, y1, x2, y2, parts))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
        gid = self.uid("r")
        parts = "".join('<stop offset="%g" stop-color="%s" stop-opacity="%g"/>' % s for s in stops)
        focus = ""
        if fx is not None:
            focus = ' fx="%g" fy="%g"' % (fx, fy)
        self.defs.append('<radialGradient id="%s" cx="%g" cy="%g" r="%g"%s>%s</radialGradient>'
                         % (gid, cx, cy, r, focus, parts))
        return "url(#%s)" % gid

    def text(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                '<defs>%s</defs>%s</svg>\n' % (self.w, self.h, self.w, self.h,
                                              "".join(self.defs), "".join(self.body)))


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def group(inner, transform="", opacity=None):
    extra = ""
    if transform:
        extra += ' transform="%s"' % transform
    if opacity is not None:
        extra += ' opacity="%g"' % opacity
    return "<g%s>%s</g>" % (extra, "".join(inner) if isinstance(inner, list) else inner)


def rrect(x, y, w, h, r, fill, stroke=None, sw=0, opacity=None):
    s = '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"' % (x, y, w, h, r, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%g"' % (stroke, sw)
    if opacity is not None:
        s += ' opacity="%g"' % opacity
    return s + "/>"


def circle(cx, cy, r, fill, stroke=None, sw=0, opacity=None):
    s = '<circle cx="%g" cy="%g" r="%g" fill="%s"' % (cx, cy, r, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%g"' % (stroke, sw)
    if opacity is not None:
        s += ' opacity="%g"' % opacity
    return s + "/>"


def ellipse(cx, cy, rx, ry, fill, stroke=None, sw=0, opacity=None):
    s = '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"' % (cx, cy, rx, ry, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%g"' % (stroke, sw)
    if opacity is not None:
        s += ' opacity="%g"' % opacity
    return s + "/>"


def path(d, fill="none", stroke=None, sw=0, opacity=None, cap="round", join="round"):
    s = '<path d="%s" fill="%s"' % (d, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%g" stroke-linecap="%s" stroke-linejoin="%s"' % (stroke, sw, cap, join)
    if opacity is not None:
        s += ' opacity="%g"' % opacity
    return s + "/>"


def poly(points, fill, stroke=None, sw=0, opacity=None):
    d = "M" + " L".join("%.2f %.2f" % p for p in points) + " Z"
    return path(d, fill, stroke, sw, opacity)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


class _Measure:
    """Text widths from Pango, the text engine rsvg-convert draws with, so
    that a word is fitted to its box with the faces, fallbacks and shaping
    it will really be drawn with."""

    def __init__(self):
        import gi
        gi.require_version("Pango", "1.0")
        gi.require_version("PangoCairo", "1.0")
        from gi.repository import Pango, PangoCairo
        self.Pango = Pango
        self.context = PangoCairo.FontMap.new().create_context()
        self.cache = {}

    def layout(self, s, size, lang, weight, width=None):
        P = self.Pango
        self.context.set_language(P.Language.from_string(XML_LANG.get(lang, lang)))
        layout = P.Layout.new(self.context)
        desc = P.FontDescription.from_string(font_family(lang))
        desc.set_weight(P.Weight.BOLD if weight == "bold" else P.Weight.NORMAL)
        desc.set_absolute_size(size * P.SCALE)
        layout.set_font_description(desc)
        if width:
            layout.set_width(int(width * P.SCALE))
            # Between words only: a word too long for the line stays whole
            # (and the fitting condenses or shrinks it) rather than
            # breaking between two of its letters.
            layout.set_wrap(P.WrapMode.WORD)
        layout.set_text(s, -1)
        keep = self.korean_words(s)
        if keep:
            layout.set_attributes(keep)
        return layout

    def korean_words(self, s):
        """Korean breaks between words; the rules Pango follows would also
        break between any two syllables. Runs of Hangul allow no break."""
        P = self.Pango
        attrs, start, at = None, None, 0
        for ch in s + "\0":
            hangul = "\uac00" <= ch <= "\ud7a3" or "\u1100" <= ch <= "\u11ff" or "\u3130" <= ch <= "\u318f"
            if hangul and start is None:
                start = at
            elif not hangul and start is not None:
                keep = P.attr_allow_breaks_new(False)
                keep.start_index, keep.end_index = start, at
                attrs = attrs or P.AttrList()
                attrs.insert(keep)
                start = None
            at += len(ch.encode("utf-8"))
        return attrs

    def width(self, s, size, lang, weight):
        key = (s, size, lang, weight)
        if key not in self.cache:
            _, logical = self.layout(s, size, lang, weight).get_extents()
            self.cache[key] = logical.width / self.Pango.SCALE
        return self.cache[key]

    def lines(self, s, size, lang, weight, width):
        """The text broken into lines no wider than width where the
        language allows a break (between Thai words, between CJK
        characters, at spaces elsewhere); a word longer than width stays
        whole on a line of its own."""
        data = s.encode("utf-8")
        out = []
        for line in self.layout(s, size, lang, weight, width).get_lines_readonly():
            out.append(data[line.start_index:line.start_index + line.length].decode("utf-8").strip())
        return [l for l in out if l]

    def balanced_lines(self, s, size, lang, weight, width):
        """The text in as many lines as a break at width gives, but broken
        at the narrowest width that still gives that many, so that the lines
        come out about as long as each other instead of a full line over a
        last word alone."""
        lines = self.lines(s, size, lang, weight, width)
        if len(lines) < 2:
            return lines
        if len(lines) == 2:
            # Two lines that break after a comma or a full stop (in Thai, at
            # a space) read as two phrases rather than one cut in two.
            best, best_ratio = None, 0.4
            marks = PHRASE_BREAKS.get(lang, PHRASE_BREAKS_ELSEWHERE)
            for i, ch in enumerate(s[:-1]):
                if ch in marks and (lang in PHRASE_BREAKS or s[i + 1] == " "):
                    pair = [s[:i + 1].strip(), s[i + 1:].strip()]
                    widths = [self.width(p, size, lang, weight) for p in pair]
                    ratio = min(widths) / max(widths)
                    if max(widths) <= width and ratio >= best_ratio:
                        best, best_ratio = pair, ratio
            if best:
                return best
        lo, hi = width / len(lines), width
        for _ in range(10):
            mid = (lo + hi) / 2
            if len(self.lines(s, size, lang, weight, mid)) == len(lines):
                hi = mid
            else:
                lo = mid
        return self.lines(s, size, lang, weight, hi)


_measure = []


def measure():
    if not _measure:
        _measure.append(_Measure())
    return _measure[0]


def text_width(s, size, lang=None, weight="bold", letter=0):
    lang = lang or language()
    return measure().width(s, size, lang, weight) + letter * len(s)


LINE = 1.18   # line pitch of stacked lines, in font sizes


def fit(s, size, maxw, lang=None, weight="bold", letter=0, maxh=None, max_lines=1):
    """How a text fits a box maxw wide (and maxh high): returns (lines,
    size, x-scale). A text that is too wide is first condensed a little,
    then, where there is room for it, broken into lines, and else made
    smaller: it is never cut."""
    lang = lang or language()
    if maxw is None:
        return [s], size, 1.0
    w = text_width(s, size, lang, weight, letter)
    if w <= maxw:
        return [s], size, 1.0
    if w * 0.85 <= maxw:
        return [s], size, maxw / w
    # One line: as large as fits with at most a little condensing.
    one_size = size * maxw / (w * 0.9)
    # Widths do not shrink quite in step with the size: condense by what the
    # text really measures at that size.
    best = ([s], one_size, min(0.9, maxw / text_width(s, one_size, lang, weight, letter)))
    if max_lines >= 2:
        limit = maxh if maxh else size * LINE * max_lines
        trial = size
        while trial > one_size:
            lines = measure().balanced_lines(s, trial, lang, weight, maxw / 0.9)
            if 2 <= len(lines) <= max_lines and len(lines) * trial * LINE <= limit:
                widths = [text_width(l, trial, lang, weight, letter) for l in lines]
                # A lone syllable on a line of its own reads worse than
                # smaller letters; so does a word too long for its line.
                if min(widths) >= 0.4 * max(widths) and max(widths) <= maxw / 0.9 + 0.5:
                    return lines, trial, min(1.0, maxw / max(widths))
            trial *= 0.95
    return best


def _text_elements(x, y, lines, size, xs, anchor, attrs, lang, letter):
    """One <text> per line, the block centred on y, each line squeezed
    about its own anchor when xs < 1. rsvg ignores textLength and shifts a
    scaled middle-anchored text by its unscaled half width, so a squeezed
    line is drawn start-anchored from its computed left end."""
    out = []
    top = y - (len(lines) - 1) * size * LINE / 2
    for i, line in enumerate(lines):
        ly = top + i * size * LINE
        lx, la = x, anchor
        if xs < 1 and anchor == "middle":
            lx, la = x - text_width(line, size, lang, "bold" if "bold" in attrs else "normal", letter) * xs / 2, "start"
        t = '<text x="%g" y="%g" text-anchor="%s" %s>%s</text>' % (lx / xs if xs < 1 else lx, ly + size * 0.36, la, attrs, esc(line))
        if xs < 1:
            t = '<g transform="scale(%.4f 1)">%s</g>' % (xs, t)
        out.append(t)
    return "".join(out)


def label(x, y, s, size, fill=CREAM, stroke=INK, sw=None, lang=None, maxw=None,
          anchor="middle", weight="bold", shadow=True, letter=0, maxh=None, lines=1):
    """Outlined lettering centred vertically on y: the game's one text style.
    A text wider than maxw is condensed, broken into up to `lines` lines
    (within maxh) or made smaller, never cut."""
    lang = lang or language()
    if lang in UNSPACED:
        letter = 0
    if sw is None:
        sw = max(2.0, size * 0.16)
    rows, fitted, xs = fit(s, size, None if maxw is None else maxw - sw, lang, weight, letter, maxh, lines)
    sw = sw * fitted / size
    common = ('font-family="%s" font-weight="%s" font-size="%g" xml:lang="%s"'
              % (font_family(lang), weight, fitted, XML_LANG.get(lang, lang)))
    if letter:
        common += ' letter-spacing="%g"' % letter
    out = []
    if shadow:
        out.append(group(_text_elements(x, y + max(2, fitted * 0.08), rows, fitted, xs, anchor,
                                        common + ' fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round"' % (INK, INK, sw),
                                        lang, letter), opacity=0.35))
    out.append(_text_elements(x, y, rows, fitted, xs, anchor,
                              common + ' fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" paint-order="stroke"'
                              % (fill, stroke, sw), lang, letter))
    return "".join(out)


def plain_text(x, y, s, size, fill=INK, lang=None, anchor="middle", weight="bold", maxw=None, maxh=None, lines=1):
    lang = lang or language()
    rows, fitted, xs = fit(s, size, maxw, lang, weight, 0, maxh, lines)
    common = ('font-family="%s" font-weight="%s" font-size="%g" xml:lang="%s" fill="%s"'
              % (font_family(lang), weight, fitted, XML_LANG.get(lang, lang), fill))
    return _text_elements(x, y, rows, fitted, xs, anchor, common, lang, 0)


def paragraph(x, y, w, h, s, size, fill=INK, lang=None, weight="normal"):
    """A text broken into lines of about one length to fit a box w x h
    centred on (x, y), smaller when it needs more lines than the box holds."""
    lang = lang or language()
    while True:
        rows = measure().balanced_lines(s, size, lang, weight, w)
        widest = max(measure().width(r, size, lang, weight) for r in rows)
        if (len(rows) * size * 1.4 <= h and widest <= w) or size < 8:
            break
        size *= 0.94
    common = ('font-family="%s" font-weight="%s" font-size="%g" xml:lang="%s" fill="%s"'
              % (font_family(lang), weight, size, XML_LANG.get(lang, lang), fill))
    out = []
    top = y - (len(rows) - 1) * size * 1.4 / 2
    for i, row in enumerate(rows):
        out.append('<text x="%g" y="%g" text-anchor="middle" %s>%s</text>' % (x, top + i * size * 1.4 + size * 0.36, common, esc(row)))
    return "".join(out)


def sticker(svg, x, y, w, h, r, scheme="wood", sw=3, shadow=4, gloss=True):
    """A rounded, outlined, lit-from-above shape: the base of every button,
    plate and panel."""
    light, mid, dark = SCHEMES[scheme]
    fill = svg.gradient([(0, light), (0.55, mid), (1, dark)])
    out = []
    if shadow:
        out.append(rrect(x, y + shadow, w, h, r, INK, opacity=0.35))
    out.append(rrect(x, y, w, h, r, fill, INK, sw))
    if gloss:
        out.append(rrect(x + sw + 2, y + sw + 1, w - 2 * sw - 4, h * 0.42, max(1, r - sw - 1), WHITE, opacity=0.28))
    return "".join(out)


def button(svg, w, h, text, scheme="wood", lang=None, size=None, icon=None, pad=6):
    """A full-picture button: a sticker filling the picture with a word on it.
    icon, when given, is SVG drawn at the button's left, the word moving right."""
    size = size or min(h * 0.46, 34)
    r = min(h * 0.32, 22)
    out = [sticker(svg, pad / 2, pad / 2, w - pad, h - pad - 4, r, scheme)]
    cx, maxw = w / 2, w - 30
    if icon:
        out.append(icon)
        cx, maxw = w / 2 + h * 0.3, w - h - 20
    if text:
        out.append(label(cx, (h - 4) / 2, text, size, lang=lang, maxw=maxw, maxh=h - pad - 12, lines=2))
    return "".join(out)


def round_button(svg, d, scheme="wood", inner=""):
    r = d / 2 - 4
    light, mid, dark = SCHEMES[scheme]
    fill = svg.radial([(0, light, 1), (0.7, mid, 1), (1, dark, 1)], cy=0.35, r=0.65)
    return "".join([
        circle(d / 2, d / 2 + 3, r, INK, opacity=0.35),
        circle(d / 2, d / 2, r, fill, INK, 3),
        ellipse(d / 2, d / 2 - r * 0.45, r * 0.62, r * 0.32, WHITE, opacity=0.3),
        inner,
    ])


def star(svg, cx, cy, r, fill_scheme="gold", sw=3, shadow=True):
    light, mid, dark = SCHEMES[fill_scheme]
    fill = svg.gradient([(0, light), (0.5, mid), (1, dark)])
    out = []
    if shadow:
        out.append(poly(star_points(cx, cy + max(2, r * 0.08), r, r * 0.5), INK, opacity=0.35))
    out.append(poly(star_points(cx, cy, r, r * 0.5), fill, INK, sw))
    out.append(poly(star_points(cx - r * 0.08, cy - r * 0.12, r * 0.42, r * 0.2), WHITE, opacity=0.4))
    return "".join(out)


def bug(svg, cx, cy, size, body, body_l, body_d, legs=True):
    """The player's figure seen from above, head up: a round beetle."""
    s = size / 30.0
    shell = svg.radial([(0, body_l, 1), (0.6, body, 1), (1, body_d, 1)], cx=0.4, cy=0.35, r=0.7)

    def P(x, y):
        return cx + x * s, cy + y * s

    out = []
    if legs:
        for side in (-1, 1):
            for ly in (-3, 2, 7):
                x0, y0 = P(side * 7, ly)
                x1, y1 = P(side * 13, ly + (ly - 2) * 0.45 + 2)
                out.append(path("M%.2f %.2f L%.2f %.2f" % (x0, y0, x1, y1), stroke=INK, sw=1.8 * s))
        for side in (-1, 1):
            x0, y0 = P(side * 2, -10)
            x1, y1 = P(side * 7, -14.5)
            out.append(path("M%.2f %.2f Q%.2f %.2f %.2f %.2f" % (x0, y0, x0 + side * 1 * s, y1, x1, y1), stroke=INK, sw=1.4 * s))
            out.append(circle(x1, y1, 1.3 * s, INK))
    hx, hy = P(0, -8.5)
    out.append(ellipse(hx, hy, 5.2 * s, 4.2 * s, INK))
    out.append(circle(hx - 2.2 * s, hy - 1.0 * s, 1.1 * s, WHITE))
    out.append(circle(hx + 2.2 * s, hy - 1.0 * s, 1.1 * s, WHITE))
    bx, by = P(0, 2.5)
    out.append(ellipse(bx, by, 9 * s, 10.5 * s, shell, INK, 1.6 * s))
    out.append(path("M%.2f %.2f L%.2f %.2f" % (bx, by - 10.5 * s, bx, by + 10.5 * s), stroke=INK, sw=1.3 * s))
    for dx, dy, rr in ((-4.5, -1, 1.9), (4.5, -1, 1.9), (-4, 5.5, 1.6), (4, 5.5, 1.6)):
        out.append(circle(bx + dx * s, by + dy * s, rr * s, INK, opacity=0.75))
    out.append(ellipse(bx - 3.5 * s, by - 5.5 * s, 2.6 * s, 1.6 * s, WHITE, opacity=0.55))
    return "".join(out)


def leaf(cx, cy, length, angle, fill, vein=None, sw=2):
    """One leaf: a pointed ellipse, outlined, rotated about its base."""
    l = length
    d = ("M0 0 C%.1f %.1f %.1f %.1f %.1f 0 C%.1f %.1f %.1f %.1f 0 0 Z"
         % (l * 0.25, -l * 0.38, l * 0.75, -l * 0.38, l, l * 0.75, l * 0.38, l * 0.25, l * 0.38))
    out = [path(d, fill, INK, sw)]
    if vein:
        out.append(path("M%.1f 0 L%.1f 0" % (l * 0.1, l * 0.85), stroke=vein, sw=max(1, sw * 0.6)))
    return group(out, "translate(%g %g) rotate(%g)" % (cx, cy, angle))


def icon_arrow(cx, cy, size, direction=0, fill=CREAM, sw=3):
    """A chunky arrow pointing up (direction 0), rotated clockwise by degrees."""
    s = size / 2
    pts = [(0, -s), (s * 0.9, -s * 0.05), (s * 0.38, -s * 0.05), (s * 0.38, s), (-s * 0.38, s),
           (-s * 0.38, -s * 0.05), (-s * 0.9, -s * 0.05)]
    return group(poly(pts, fill, INK, sw), "translate(%g %g) rotate(%g)" % (cx, cy, direction))


def padlock(svg, cx, cy, size):
    s = size / 48.0
    body = svg.gradient([(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
    return "".join([
        path("M%.1f %.1f L%.1f %.1f A%.1f %.1f 0 0 1 %.1f %.1f L%.1f %.1f"
             % (cx - 11 * s, cy, cx - 11 * s, cy - 10 * s, 11 * s, 11 * s, cx + 11 * s, cy - 10 * s, cx + 11 * s, cy),
             stroke=INK, sw=9 * s),
        path("M%.1f %.1f L%.1f %.1f A%.1f %.1f 0 0 1 %.1f %.1f L%.1f %.1f"
             % (cx - 11 * s, cy, cx - 11 * s, cy - 10 * s, 11 * s, 11 * s, cx + 11 * s, cy - 10 * s, cx + 11 * s, cy),
             stroke="#c8c8d0", sw=4.5 * s),
        rrect(cx - 17 * s, cy - 4 * s + 3 * s, 34 * s, 26 * s, 6 * s, INK, opacity=0.35),
        rrect(cx - 17 * s, cy - 4 * s, 34 * s, 26 * s, 6 * s, body, INK, 3 * s),
        circle(cx, cy + 6 * s, 3.6 * s, INK),
        rrect(cx - 1.6 * s, cy + 6 * s, 3.2 * s, 8 * s, 1.5 * s, INK),
    ])
