#!/usr/bin/python3
"""The readme step of scripts/option_texts.py: each "@option KEY@" line becomes the table's entry,
indented as the line, and every way an option's entry can be missing or misplaced stops it with
a reason that names the option, writing nothing.

  option_texts_test.py OPTION_TEXTS_PY
"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None

# A table of three switches: a check box, and a group of two buttons whose first carries the
# group's paragraph and entry. Every test changes one thing of it.
ROWS = {
    "Convert": '''{.key = "Convert", .labelId = 200,
     .page = HelpPage::kUsage,
     .pageJapanese = "【画像を変換】\\n"
                     "説明",
     .pageEnglish = "[Convert picture]\\n"
                    "Text",
     .readmeJapanese = "【画像を変換】［初期設定：オフ］\\n"
                       "  チェックすると作ります。",
     .readmeEnglish = "「画像を変換」 Convert picture [Initially: off]\\n"
                      "  When ticked, see \\"Files written\\"."}''',
    "FormatTGA": '''{.key = "FormatTGA", .labelId = 202, .headingId = 201,
     .page = HelpPage::kConvert,
     .pageJapanese = "【フォーマットは(.TGA)】\\n"
                     "形式",
     .pageEnglish = "[Format: (.TGA)]\\n"
                    "The format",
     .readmeJapanese = "フォーマットは（.TGA / .BMP）\\n"
                       "  形式です。\\n"
                       "    .TGA  32 ビット",
     .readmeEnglish = "「フォーマットは」 Format\\n"
                      "  The format.\\n"
                      "    .TGA  32 bits"}''',
    "FormatBMP": '''{.key = "FormatBMP", .labelId = 203, .headingId = 201}''',
}

SOURCE = {
    "ja": "■ 設定項目 @VERSION@\n\n  @option Convert@\n\n    @option FormatTGA@\n\n\n■ 次\n",
    "en": "■ Options @VERSION@\n\n  @option Convert@\n\n    @option FormatTGA@\n\n\n■ Next\n",
}

WRITTEN = {
    "ja": "■ 設定項目 3.10\n\n"
          "  【画像を変換】［初期設定：オフ］\n"
          "    チェックすると作ります。\n\n"
          "    フォーマットは（.TGA / .BMP）\n"
          "      形式です。\n"
          "        .TGA  32 ビット\n\n\n"
          "■ 次\n",
    "en": "■ Options 3.10\n\n"
          "  「画像を変換」 Convert picture [Initially: off]\n"
          "    When ticked, see \"Files written\".\n\n"
          "    「フォーマットは」 Format\n"
          "      The format.\n"
          "        .TGA  32 bits\n\n\n"
          "■ Next\n",
}


def table(rows):
    return ("// clang-format off\nconstexpr OptionWords kWords[] = {\n    " +
            ",\n    ".join(rows.values()) + ",\n};\n")


def without(row, field):
    """`row` without the field `field` (a table row as text)."""
    start = row.index("." + field + " = ")
    stop = row.find(",\n     .", start)
    if stop < 0:
        return row[:row.rindex(",\n     .", 0, start)] + "}"
    return row[:start] + row[stop + len(",\n     "):]


class ReadmeStep(unittest.TestCase):
    def run_step(self, rows, source, language):
        with tempfile.TemporaryDirectory() as folder:
            words = os.path.join(folder, "option_words.cpp")
            readme = os.path.join(folder, "readme.txt")
            out = os.path.join(folder, "out.txt")
            with open(words, "w", encoding="utf-8") as file:
                file.write(table(rows))
            with open(readme, "w", encoding="utf-8", newline="\n") as file:
                file.write(source)
            result = subprocess.run([sys.executable, SCRIPT, "readme", words, readme, out,
                                     language, "3.10"], capture_output=True, encoding="utf-8")
            written = None
            if os.path.exists(out):
                with open(out, encoding="utf-8", newline="") as file:
                    written = file.read()
            return result, written

    def test_each_marker_becomes_its_entry_indented_as_the_marker(self):
        for language in ("ja", "en"):
            with self.subTest(language=language):
                result, written = self.run_step(ROWS, SOURCE[language], language)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(written, WRITTEN[language])

    def test_every_missing_or_misplaced_entry_stops_the_step_naming_the_option(self):
        ja = SOURCE["ja"]
        cases = [
            ("a paragraph's row without its Japanese entry",
             {**ROWS, "Convert": without(ROWS["Convert"], "readmeJapanese")}, ja,
             "Convert: no .readmeJapanese"),
            ("a paragraph's row without its English entry (writing the Japanese readme)",
             {**ROWS, "FormatTGA": without(ROWS["FormatTGA"], "readmeEnglish")}, ja,
             "FormatTGA: no .readmeEnglish"),
            ("an entry on a group's other button",
             {**ROWS, "FormatBMP": ROWS["FormatBMP"][:-1] + ', .readmeJapanese = "x"}'}, ja,
             "FormatBMP: .readmeJapanese on a group's other button"),
            ("a marker for a key the table lacks", ROWS,
             ja.replace("■ 次", "  @option Bogus@\n\n■ 次"), "@option Bogus@ names no option"),
            ("a marker for a group's other button", ROWS,
             ja.replace("■ 次", "  @option FormatBMP@\n\n■ 次"),
             "@option FormatBMP@ names an option without a readme entry"),
            ("an entry without its marker", ROWS, ja.replace("    @option FormatTGA@\n", ""),
             "no line \"@option FormatTGA@\""),
            ("a marker twice", ROWS, ja.replace("■ 次", "  @option Convert@\n\n■ 次"),
             "@option Convert@ is there 2 times"),
            ("a hand-written entry left under its marker", ROWS,
             ja.replace("  @option Convert@\n", "  @option Convert@\n  【画像を変換】\n"),
             "text under @option Convert@"),
            ("a marker with text after it", ROWS,
             ja.replace("  @option Convert@", "  @option Convert@ 画像"),
             "a malformed option line"),
        ]
        for name, rows, source, reason in cases:
            with self.subTest(name):
                result, written = self.run_step(rows, source, "ja")
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(reason, result.stderr)
                self.assertIsNone(written, "a readme written all the same")


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    unittest.main()
