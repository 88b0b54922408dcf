"""How the picture builder fits a word or a sentence to its box
(tools/assetgen/svgkit.py fit): never wider than the box, nothing lost,
and two lines of about the same length rather than a full line over one
last word, which used to be refused in favour of much smaller letters."""

import html
import os
import re
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "assetgen"))

import svgkit  # noqa: E402

# The help screen's row text: 19 units, 285 wide, two lines within 52.
SIZE, MAXW, MAXH = 19, 285, 52


def fitted(lang, text, size=SIZE, maxw=MAXW, maxh=MAXH, lines=2):
    rows, got, xs = svgkit.fit(text, size, maxw, lang, "normal", 0, maxh, lines)
    widths = [svgkit.text_width(r, got, lang, "normal") * xs for r in rows]
    return rows, got, widths


class PictureFitTest(unittest.TestCase):
    # Texts whose greedy break at the box's width leaves a word or two
    # alone on the second line.
    STRANDED = [
        ("tr", "Süre bitmeden kırmızı çiçekli kapıyı bul."),
        ("tr", "Üç yıldız için hızlı bitir. İpuçları yolu gösterir."),
        ("ru", "Жучок сам бежит до следующей развилки."),
        ("en", "Find the red flower gate before the time is up."),
        ("zhs", "在黑暗模式中，用灯泡和闪电看清迷宫。"),
    ]

    def test_two_balanced_lines_at_full_size(self):
        for lang, text in self.STRANDED:
            with self.subTest(lang=lang, text=text):
                rows, size, widths = fitted(lang, text)
                self.assertEqual(len(rows), 2)
                self.assertEqual(size, SIZE)
                self.assertGreaterEqual(min(widths), 0.6 * max(widths), rows)

    def test_two_lines_break_between_phrases(self):
        # Balanced at any break, these cut ヒント and 灯泡 in two, the Thai one
        # split สามดาว (three stars) rather than at its space, and the others
        # broke inside a sentence rather than between their two.
        cases = [
            ("ja", "はやくクリアすると星3つ。ヒントが道を教えてくれます。", "はやくクリアすると星3つ。"),
            ("zhs", "在黑暗模式中，用灯泡和闪电看清迷宫。", "在黑暗模式中，"),
            ("th", "ผ่านด่านให้เร็วเพื่อรับสามดาว คำใบ้จะช่วยบอกทาง", "ผ่านด่านให้เร็วเพื่อรับสามดาว"),
            ("hi", "तीन सितारों के लिए जल्दी पूरा करें। संकेत रास्ता दिखाते हैं।", "तीन सितारों के लिए जल्दी पूरा करें।"),
            ("en", "Clear quickly for three stars. Hints show the way.", "Clear quickly for three stars."),
        ]
        for lang, text, first in cases:
            with self.subTest(lang=lang):
                rows, size, widths = fitted(lang, text)
                self.assertEqual(rows[0], first)
                self.assertEqual(len(rows), 2)
                self.assertLessEqual(max(widths), MAXW + 0.5)

    def test_korean_breaks_between_words(self):
        # Pango alone broke 번개로 after its first syllable.
        text = "다크 모드에서는 전구와 번개로 미로를 비춰 보세요."
        rows, _, _ = fitted("ko", text)
        self.assertEqual(len(rows), 2)
        self.assertEqual(" ".join(rows), text)

    def test_never_wider_than_the_box_and_nothing_lost(self):
        cases = self.STRANDED + [
            ("en", "Reach the flower"),
            ("th", "หาประตูดอกไม้สีแดงให้เจอก่อนหมดเวลา"),
            ("hi", "समय ख़त्म होने से पहले लाल फूल वाला द्वार ढूँढें।"),
            ("de", "Im Dunkelmodus zeigen dir Glühbirnen und Blitze das Labyrinth, "
                   "und das ist viel zu lang für zwei Zeilen in diesem Kasten."),
        ]
        for lang, text in cases:
            with self.subTest(lang=lang, text=text):
                rows, size, widths = fitted(lang, text)
                self.assertLessEqual(max(widths), MAXW + 0.5)
                self.assertLessEqual(len(rows) * size * svgkit.LINE, MAXH + 0.01)
                self.assertEqual("".join(rows).replace(" ", ""), text.replace(" ", ""))

    def test_paragraph_ends_on_a_full_line(self):
        # The consent text in Thai: broken greedily, its last line held one
        # word of two letters.
        text = ("Lumivale และพันธมิตรใช้ข้อมูลจากอุปกรณ์นี้เพื่อบันทึกความคืบหน้าของคุณ "
                "จัดการแข่งออนไลน์ และแสดงข้อเสนอ โปรดยอมรับเพื่อเล่นต่อ")
        svg = svgkit.paragraph(190, 75, 370, 144, text, 19, lang="th")
        size = float(re.search(r'font-size="([0-9.]+)"', svg).group(1))
        rows = [html.unescape(r) for r in re.findall(r">([^<]+)</text>", svg)]
        widths = [svgkit.text_width(r, size, "th", "normal") for r in rows]
        self.assertGreaterEqual(len(rows), 2)
        self.assertLessEqual(max(widths), 370 + 0.5)
        self.assertGreaterEqual(widths[-1], 0.5 * max(widths), rows)
        self.assertEqual("".join(rows).replace(" ", ""), text.replace(" ", ""))

    def test_a_word_is_never_broken_between_its_letters(self):
        # The more-games button, 110 wide: balanced on two lines this read
        # LAIN over NYA.
        for lang, word in (("in", "LAINNYA"), ("de", "DUNKELMODUS"), ("ru", "КОНФИДЕНЦИАЛЬНОСТЬ")):
            with self.subTest(word=word):
                rows, size, xs = svgkit.fit(word, 26, 76, lang, "bold", 0, 56, 2)
                self.assertEqual(rows, [word])
                self.assertLessEqual(svgkit.text_width(word, size, lang, "bold") * xs, 76 + 0.5)

    def test_short_text_keeps_one_line_and_its_size(self):
        rows, size, _ = fitted("en", "Reach the flower")
        self.assertEqual((rows, size), (["Reach the flower"], SIZE))


if __name__ == "__main__":
    unittest.main()
