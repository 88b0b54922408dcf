"""Simplified national flags, 30 x 20, by lower-case two-letter country
code, plus the neutral "none" flag.  Details that would be a blur at this
size (coats of arms, text) are reduced to a dot or left out; the shapes and
colours are what make a flag recognisable at a glance.
"""


from svgkit import Svg, INK, rrect, circle, poly, path, star_points, group

W, H = 30, 20

RED, WHITE, BLUE, NAVY, GREEN, YELLOW, BLACK = "#d52b1e", "#ffffff", "#0055a4", "#012169", "#009246", "#ffcc00", "#1a1a1a"
SKY, ORANGE, SAFFRON, MAROON, GOLD = "#74acdf", "#ff883e", "#ff9933", "#9e3039", "#fcd116"


def stripes(colours, horizontal=True, weights=None):
    weights = weights or [1] * len(colours)
    total = float(sum(weights))
    out, pos = [], 0.0
    for c, wgt in zip(colours, weights):
        size = (H if horizontal else W) * wgt / total
        if horizontal:
            out.append(rrect(0, pos, W, size + 0.05, 0, c))
        else:
            out.append(rrect(pos, 0, size + 0.05, H, 0, c))
        pos += size
    return out


def h(*c, weights=None):
    return stripes(list(c), True, weights)


def v(*c, weights=None):
    return stripes(list(c), False, weights)


def nordic(bg, cross, inner=None):
    out = [rrect(0, 0, W, H, 0, bg), rrect(8, 0, 5, H, 0, cross), rrect(0, 7.5, W, 5, 0, cross)]
    if inner:
        out += [rrect(9.25, 0, 2.5, H, 0, inner), rrect(0, 8.75, W, 2.5, 0, inner)]
    return out


def disc(cx, cy, r, c):
    return [circle(cx, cy, r, c)]


def five_star(cx, cy, r, c):
    return [poly(star_points(cx, cy, r, r * 0.42), c)]


def crescent(cx, cy, r, c, bg, dx=1.6, with_star=True):
    out = [circle(cx, cy, r, c), circle(cx + dx, cy, r * 0.8, bg)]
    if with_star:
        out += five_star(cx + r * 1.15, cy, r * 0.45, c)
    return out


def union_jack(x=0, y=0, w=W, hh=H):
    sx, sy = w / 30.0, hh / 20.0
    d1 = "M0 0 L30 20 M30 0 L0 20"
    return [group([rrect(0, 0, 30, 20, 0, NAVY),
                   path(d1, stroke=WHITE, sw=4, cap="butt"), path(d1, stroke="#c8102e", sw=1.4, cap="butt"),
                   rrect(12, 0, 6, 20, 0, WHITE), rrect(0, 7, 30, 6, 0, WHITE),
                   rrect(13.3, 0, 3.4, 20, 0, "#c8102e"), rrect(0, 8.3, 30, 3.4, 0, "#c8102e")],
                  "translate(%g %g) scale(%g %g)" % (x, y, sx, sy))]


def us():
    out = stripes(["#b22234", WHITE] * 3 + ["#b22234"], True)
    out.append(rrect(0, 0, 13, 10.8, 0, "#3c3b6e"))
    for r in range(4):
        for c in range(5):
            out.append(circle(1.6 + c * 2.5 + (r % 2) * 1.2, 1.6 + r * 2.5, 0.55, WHITE))
    return out


def korea():
    out = [rrect(0, 0, W, H, 0, WHITE), circle(15, 10, 5, "#0047a0"),
           path("M10 10 A5 5 0 0 1 20 10 A2.5 2.5 0 0 1 15 10 A2.5 2.5 0 0 0 10 10 Z", "#cd2e3a")]
    for cx, cy, a in ((5, 4, 33), (25, 4, -33), (5, 16, -33), (25, 16, 33)):
        out.append(group([rrect(-2.5, -1.8, 5, 0.9, 0, BLACK), rrect(-2.5, -0.45, 5, 0.9, 0, BLACK),
                          rrect(-2.5, 0.9, 5, 0.9, 0, BLACK)], "translate(%g %g) rotate(%g)" % (cx, cy, a)))
    return out


def brazil():
    return [rrect(0, 0, W, H, 0, "#009c3b"), poly([(15, 2), (28, 10), (15, 18), (2, 10)], "#ffdf00"),
            circle(15, 10, 4.6, "#002776"), path("M10.6 9 Q15 8 19.4 10.8", stroke=WHITE, sw=0.9)]


def south_africa():
    return [rrect(0, 0, W, 10, 0, "#e03c31"), rrect(0, 10, W, 10, 0, "#001489"),
            poly([(0, 0), (0, 20), (13, 10)], WHITE), path("M0 0 L13 10 L30 10 M0 20 L13 10", stroke=WHITE, sw=6, cap="butt"),
            path("M0 0 L13 10 L30 10 M0 20 L13 10", stroke="#007749", sw=3.6, cap="butt"),
            poly([(0, 2.6), (0, 17.4), (9.5, 10)], "#ffb612"), poly([(0, 4.4), (0, 15.6), (7.2, 10)], BLACK)]


def tanzania():
    return [poly([(0, 0), (30, 0), (0, 20)], "#1eb53a"), poly([(30, 0), (30, 20), (0, 20)], "#00a3dd"),
            path("M-1 21 L31 -1", stroke="#fcd116", sw=6.5, cap="butt"), path("M-1 21 L31 -1", stroke=BLACK, sw=4.2, cap="butt")]


def congo():
    return [rrect(0, 0, W, H, 0, "#007fff"), path("M-1 21 L31 -1", stroke="#f7d618", sw=7, cap="butt"),
            path("M-1 21 L31 -1", stroke="#ce1021", sw=4.5, cap="butt")] + five_star(6, 5, 3.6, "#f7d618")


FLAGS = {
    # the consent countries
    "at": lambda: h("#ed2939", WHITE, "#ed2939"),
    "be": lambda: v(BLACK, "#fdda24", "#ef3340"),
    "bg": lambda: h(WHITE, "#00966e", "#d62612"),
    "cy": lambda: [rrect(0, 0, W, H, 0, WHITE), poly([(7, 8), (13, 5.5), (22, 6), (24, 8), (17, 11), (9, 10.5)], "#d57800"),
                   path("M10 15 Q15 17.5 20 15", stroke="#4e5b31", sw=1.3)],
    "cz": lambda: h(WHITE, "#d7141a") + [poly([(0, 0), (15, 10), (0, 20)], "#11457e")],
    "de": lambda: h(BLACK, "#dd0000", "#ffce00"),
    "dk": lambda: nordic("#c8102e", WHITE),
    "ee": lambda: h("#0072ce", BLACK, WHITE),
    "es": lambda: h("#aa151b", "#f1bf00", "#aa151b", weights=[1, 2, 1]) + [rrect(6.5, 7.5, 3.5, 5, 0.8, "#aa151b")],
    "fi": lambda: nordic(WHITE, "#002f6c"),
    "fr": lambda: v("#0055a4", WHITE, "#ef4135"),
    "gb": lambda: union_jack(),
    "gr": lambda: stripes(["#0d5eaf", WHITE] * 4 + ["#0d5eaf"], True) + [rrect(0, 0, 11.1, 11.1, 0, "#0d5eaf"),
                                                                         rrect(4.45, 0, 2.2, 11.1, 0, WHITE), rrect(0, 4.45, 11.1, 2.2, 0, WHITE)],
    "hr": lambda: h("#ff0000", WHITE, "#171796") + [rrect(12, 5, 6, 8, 1.5, "#ff0000", WHITE, 0.6),
                                                    rrect(12, 5, 3, 2.7, 0, WHITE), rrect(15, 7.7, 3, 2.7, 0, WHITE)],
    "hu": lambda: h("#ce2939", WHITE, "#477050"),
    "ie": lambda: v("#169b62", WHITE, "#ff883e"),
    "it": lambda: v("#009246", WHITE, "#ce2b37"),
    "lt": lambda: h("#fdb913", "#006a44", "#c1272d"),
    "lu": lambda: h("#ed2939", WHITE, "#00a1de"),
    "lv": lambda: h(MAROON, WHITE, MAROON, weights=[2, 1, 2]),
    "mt": lambda: v(WHITE, "#cf142b") + [rrect(2.5, 2, 3.2, 3.2, 0.4, "#a0a0a0"), rrect(3.6, 1.4, 1, 4.4, 0, "#a0a0a0")],
    "nl": lambda: h("#ae1c28", WHITE, "#21468b"),
    "pl": lambda: h(WHITE, "#dc143c"),
    "pt": lambda: v("#006600", "#ff0000", weights=[2, 3]) + [circle(12, 10, 4, "#ffcc00"), rrect(10.4, 8, 3.2, 4.2, 0.8, "#ff0000", WHITE, 0.6)],
    "ro": lambda: v("#002b7f", "#fcd116", "#ce1126"),
    "se": lambda: nordic("#006aa7", "#fecc00"),
    "si": lambda: h(WHITE, "#0000ff", "#ff0000") + [path("M6 4 L12 4 L12 9 Q9 12.5 6 9 Z", "#0000ff", "#ff0000", 0.7),
                                                   poly([(7, 8.6), (9, 5.6), (11, 8.6)], WHITE)],
    "sk": lambda: h(WHITE, "#0b4ea2", "#ee1c25") + [path("M6 4.5 L14 4.5 L14 11 Q10 16 6 11 Z", "#ee1c25", WHITE, 0.9),
                                                   rrect(9.3, 6, 1.4, 7, 0, WHITE), rrect(7.5, 7.2, 5, 1.2, 0, WHITE),
                                                   rrect(8, 9.4, 4, 1.2, 0, WHITE)],
    "is": lambda: nordic("#02529c", WHITE, "#dc1e35"),
    "li": lambda: h("#002b7f", "#ce1126") + [path("M5 6 L6 3 L7.5 5 L9 2.6 L10.5 5 L12 3 L13 6 Z", "#ffd83d", BLACK, 0.4)],
    "no": lambda: nordic("#ba0c2f", WHITE, "#00205b"),
    # the most populous countries beyond them
    "cn": lambda: [rrect(0, 0, W, H, 0, "#de2910")] + five_star(5, 5, 3, "#ffde00") + sum(
        (five_star(x, y, 1, "#ffde00") for x, y in ((10, 2), (12, 4), (12, 7), (10, 9))), []),
    "in": lambda: h(SAFFRON, WHITE, "#138808") + [circle(15, 10, 2.6, "none", "#000080", 0.8), circle(15, 10, 0.6, "#000080")],
    "us": us,
    "id": lambda: h("#ff0000", WHITE),
    "pk": lambda: v(WHITE, "#01411c", weights=[1, 3]) + crescent(18.5, 10, 5, WHITE, "#01411c", dx=1.8),
    "ng": lambda: v("#008751", WHITE, "#008751"),
    "br": brazil,
    "bd": lambda: [rrect(0, 0, W, H, 0, "#006a4e"), circle(13.5, 10, 6, "#f42a41")],
    "ru": lambda: h(WHITE, "#0039a6", "#d52b1e"),
    "mx": lambda: v("#006847", WHITE, "#ce1126") + [circle(15, 10, 2.6, "#8c5a2b"), path("M12.5 12 Q15 14 17.5 12", stroke="#006847", sw=0.8)],
    "jp": lambda: [rrect(0, 0, W, H, 0, WHITE), circle(15, 10, 6, "#bc002d")],
    "et": lambda: h("#078930", "#fcdd09", "#da121a") + [circle(15, 10, 5, "#0f47af")] + five_star(15, 10.3, 3.4, "#fcdd09"),
    "ph": lambda: h("#0038a8", "#ce1126") + [poly([(0, 0), (17.3, 10), (0, 20)], WHITE), circle(6, 10, 2.5, "#fcd116")],
    "eg": lambda: h("#ce1126", WHITE, BLACK) + [circle(15, 10, 2.2, "#c09300")],
    "cd": congo,
    "vn": lambda: [rrect(0, 0, W, H, 0, "#da251d")] + five_star(15, 10.6, 6, "#ffff00"),
    "ir": lambda: h("#239f40", WHITE, "#da0000") + [circle(15, 10, 2.3, "none", "#da0000", 1)],
    "tr": lambda: [rrect(0, 0, W, H, 0, "#e30a17")] + crescent(11, 10, 5, WHITE, "#e30a17", dx=1.4),
    "th": lambda: h("#a51931", WHITE, "#2d2a4a", WHITE, "#a51931", weights=[1, 1, 2, 1, 1]),
    "tz": tanzania,
    "za": south_africa,
    "ke": lambda: h(BLACK, WHITE, "#bb0000", WHITE, "#006600", weights=[6, 1, 6, 1, 6]) + [
        path("M15 3 Q19.5 10 15 17 Q10.5 10 15 3 Z", "#bb0000", BLACK, 0.8), rrect(14.5, 6, 1, 8, 0.5, WHITE)],
    "mm": lambda: h("#fecb00", "#34b233", "#ea2839") + five_star(15, 11, 7, WHITE),
    "co": lambda: h("#fcd116", "#003893", "#ce1126", weights=[2, 1, 1]),
    "kr": korea,
    # a few large player bases more
    "tw": lambda: [rrect(0, 0, W, H, 0, "#fe0000"), rrect(0, 0, 15, 10, 0, "#000095"), circle(7.5, 5, 2.6, WHITE)] + [
        poly(star_points(7.5, 5, 4.2, 2.4, 12), WHITE)],
    "ca": lambda: v("#d80621", WHITE, "#d80621", weights=[1, 2, 1]) + [
        poly([(15, 3.5), (16.4, 6.5), (18.6, 5.6), (17.8, 9.6), (20, 8.4), (19.4, 11), (16, 12.4), (15.5, 15), (14.5, 15),
              (14, 12.4), (10.6, 11), (10, 8.4), (12.2, 9.6), (11.4, 5.6), (13.6, 6.5)], "#d80621")],
    "au": lambda: [rrect(0, 0, W, H, 0, NAVY)] + union_jack(0, 0, 15, 10) + sum(
        (five_star(x, y, r, WHITE) for x, y, r in ((7.5, 15, 2.2), (22, 4, 1.2), (25.5, 8.5, 1.2), (22, 16, 1.2), (19, 9, 1.2))), []),
    "ar": lambda: h(SKY, WHITE, SKY) + [circle(15, 10, 2.2, "#f6b40e")],
    "ua": lambda: h("#0057b7", "#ffd700"),
    "sa": lambda: [rrect(0, 0, W, H, 0, "#006c35"), path("M8 8 Q15 6.5 22 8", stroke=WHITE, sw=1.4),
                   path("M8 13 L22 13", stroke=WHITE, sw=1.2)],
    "my": lambda: stripes(["#cc0001", WHITE] * 7, True) + [rrect(0, 0, 15, 11.4, 0, "#010066")] + crescent(6, 5.7, 3.8, "#ffcc00", "#010066", dx=1.3),
    "ch": lambda: [rrect(0, 0, W, H, 0, "#da291c"), rrect(13, 4, 4, 12, 0, WHITE), rrect(9, 8, 12, 4, 0, WHITE)],
}

CODES = sorted(FLAGS)


def framed(body):
    s = Svg(W, H)
    s.defs.append('<clipPath id="fc"><rect x="0" y="0" width="%d" height="%d" rx="2.5"/></clipPath>' % (W, H))
    s.add('<g clip-path="url(#fc)">', *body, '</g>',
          rrect(0.5, 0.5, W - 1, H - 1, 2.5, "none", INK, 1),
          rrect(1.5, 1.5, W - 3, (H - 3) * 0.45, 1.5, WHITE, opacity=0.12))
    return s


def flag(code):
    return framed(FLAGS[code]())


def none_flag():
    # no country known: a plain globe on a soft grey-blue field
    return framed([rrect(0, 0, W, H, 0, "#c9d6e3"), circle(15, 10, 6.5, "#7fb2d9", INK, 0.9),
                   path("M8.5 10 L21.5 10 M15 3.5 Q11 10 15 16.5 Q19 10 15 3.5", stroke=INK, sw=0.7)])


assert len(CODES) >= 56, "every consent country and the most populous others"
