#!/usr/bin/python3
"""Writes the texts that list every option from the option words' table (strings/option_words.cpp).

  option_texts.py help-pages WORDS TEMPLATE OUT LANGUAGE
      Lays out the help pages of one language (ja or en) from TEMPLATE (a resource script with
      the layout directives below) into OUT: each page's option paragraphs come from the table.
  option_texts.py readme WORDS SOURCE OUT LANGUAGE VERSION
      Writes a readme (LANGUAGE ja: readme.txt, en: readme_en.txt) from its UTF-8 SOURCE into
      OUT, still UTF-8 with LF line ends: each line "@option KEY@" becomes the table's entry for
      KEY in that language, every line of it indented as the marker line, and "@VERSION@"
      becomes VERSION. Every option with a help paragraph has its entry in both languages and
      exactly one marker line, followed by a blank line; a marker for a key without an entry
      fails.

A failure names the option and what it lacks, and exits with status 1, so a new option cannot be
left out of the help pages or the readmes.

The help pages' template is a resource script whose help dialogs are laid out from the top down.
Inside a dialog's BEGIN ... END:
  @column X WIDTH GAP@         the paragraphs' left edge, width and the space above each one
  @paragraphs PAGE [TO]@       the paragraphs of PAGE (usage, convert, accessory, effect) not laid
                               out yet, in the table's order, up to option TO's (to the page's
                               last one without TO)
  @advance N@                  moves the layout's position down by N
  @y@, @y+N@                   in a line of the template: the layout's position (plus N)
  @line@                       in a line of the template: the layout's position, then one line down
A dialog's header takes @height@, the layout's position at its END. Every paragraph of a page
must be laid out on its page exactly once.
"""

import re
import sys

LINE_PITCH = 12  # one line of text: 8 dialog units high, 4 apart
LINE_HEIGHT = 8
PAGES = {"usage": "kUsage", "convert": "kConvert", "accessory": "kAccessory", "effect": "kEffect"}


class Failure(Exception):
    pass


# --- the table ---------------------------------------------------------------------------------

TOKEN = re.compile(r'''\s+|//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|[A-Za-z_][\w:]*|\d+|.''', re.S)
ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'"}


def unquote(literal):
    body = literal[1:-1]
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(0)), body)


def tokens(text):
    for match in TOKEN.finditer(text):
        token = match.group(0)
        if token.isspace() or token.startswith("//") or token.startswith("/*"):
            continue
        yield token


def read_words(path):
    """The table's rows, in its order, as dictionaries of their fields (strings and integers)."""
    text = open(path, encoding="utf-8").read()
    start = text.find("kWords[] = {")
    if start < 0:
        raise Failure(f"{path}: no table kWords")
    stop = text.find("\n};", start)
    rows = []
    row = None
    stream = list(tokens(text[start + len("kWords[] = {"):stop]))
    i = 0
    while i < len(stream):
        token = stream[i]
        if token == "{":
            row = {}
        elif token == "}":
            rows.append(row)
            row = None
        elif token == "." and row is not None:
            name = stream[i + 1]
            if stream[i + 2] != "=":
                raise Failure(f"{path}: .{name} without a value")
            i += 3
            value = None
            while i < len(stream) and stream[i] not in (",", "}"):
                part = stream[i]
                if part.startswith('"'):
                    value = (value or "") + unquote(part)
                elif part.isdigit():
                    value = int(part)
                elif part == "nullptr":
                    value = None
                else:
                    value = part
                i += 1
            row[name] = value
            continue
        i += 1
    if not rows:
        raise Failure(f"{path}: the table has no rows")
    return rows


def paragraph_rows(rows):
    """The rows that carry a help paragraph, checked: a switch named by its own label and the
    first button of each group has one in both languages and its page; the others have none."""
    problems = []
    groups = set()
    chosen = []
    for row in rows:
        key = row.get("key")
        heading = row.get("headingId", 0)
        needs = heading == 0 or heading not in groups
        if heading:
            groups.add(heading)
        has = [name for name in ("page", "pageJapanese", "pageEnglish") if row.get(name)]
        if row.get("page") == "HelpPage::kNone":
            has.remove("page")
        if needs:
            for name in ("page", "pageJapanese", "pageEnglish"):
                if name not in has:
                    problems.append(f"{key}: no .{name} (its paragraph on its help page)")
            if row.get("page") and row["page"].split("::")[-1] not in PAGES.values():
                problems.append(f"{key}: .page names no help page: {row['page']}")
            chosen.append(row)
        elif has:
            problems.append(f"{key}: a paragraph on a group's other button (the group's first "
                            "button carries it)")
    if problems:
        raise Failure("\n".join(problems))
    return chosen


def page_of(row):
    return next(name for name, value in PAGES.items() if row["page"].endswith("::" + value))


# --- the help pages ----------------------------------------------------------------------------

def rc_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '""') + '"'


def lay_out_help_pages(rows, template, language):
    chosen = paragraph_rows(rows)
    field = "pageJapanese" if language == "ja" else "pageEnglish"
    laid = {row["key"]: 0 for row in chosen}
    out = []
    dialog = None  # the index in `out` of the header of the dialog being laid out
    y = 0
    column = None
    placed_any = False

    def position(match):
        return str(y + int(match.group(1) or 0))

    for number, line in enumerate(template.splitlines(), 1):
        where = f"line {number}"
        directive = re.fullmatch(r"\s*@(\w+)([^@]*)@\s*", line)
        if re.match(r"\w+ DIALOGEX ", line) and "@height@" in line:
            dialog = len(out)
            y, column, placed_any = LINE_PITCH, None, False
            out.append(line)
            continue
        if dialog is not None and line.strip() == "END":
            out[dialog] = out[dialog].replace("@height@", str(y))
            dialog = None
            out.append(line)
            continue
        if directive and dialog is not None:
            name, args = directive.group(1), directive.group(2).split()
            if name == "column":
                column = [int(value) for value in args]
            elif name == "advance":
                y += int(args[0])
            elif name == "paragraphs":
                if column is None:
                    raise Failure(f"{where}: @paragraphs@ before @column@")
                page = args[0]
                if page not in PAGES:
                    raise Failure(f"{where}: no help page {page}")
                waiting = [row for row in chosen if page_of(row) == page and not laid[row["key"]]]
                keys = [row["key"] for row in waiting]
                if len(args) > 1 and args[1] not in keys:
                    raise Failure(f"{where}: {args[1]} is no paragraph of the {page} page still "
                                  "to lay out")
                x, width, gap = column
                for row in waiting[:keys.index(args[1]) + 1 if len(args) > 1 else len(waiting)]:
                    if placed_any:
                        y += gap
                    for text in row[field].split("\n"):
                        out.append(f"    LTEXT {rc_string(text)}, IDC_STATIC, {x}, {y}, "
                                   f"{width}, {LINE_HEIGHT}")
                        y += LINE_PITCH
                    laid[row["key"]] += 1
                    placed_any = True
            else:
                raise Failure(f"{where}: unknown directive @{name}@")
            continue
        if dialog is not None and "@line@" in line:
            line = line.replace("@line@", str(y))
            y += LINE_PITCH
            placed_any = True
        if dialog is not None:
            line = re.sub(r"@y(?:\+(\d+))?@", position, line)
        if "@" in line and re.search(r"@\w+[^@\"]*@", line):
            raise Failure(f"{where}: a directive this layout does not know, or one outside a "
                          f"help dialog: {line.strip()}")
        out.append(line)
    problems = [f"{key}: on no help page" if count == 0 else f"{key}: on a help page {count} times"
                for key, count in laid.items() if count != 1]
    if problems:
        raise Failure("\n".join(problems))
    return "\n".join(out) + "\n"


# --- the readmes -------------------------------------------------------------------------------

MARKER = re.compile(r"( *)@option (\w+)@")
READMES = {"ja": ("readmeJapanese", "readme.txt"), "en": ("readmeEnglish", "readme_en.txt")}


def readme_rows(rows):
    """The rows that carry a readme entry, checked: every row with a help paragraph has its entry
    in both readmes, and no other row has one (a group's first button's entry covers the
    group)."""
    chosen = {row["key"] for row in paragraph_rows(rows)}
    problems = []
    for row in rows:
        key = row["key"]
        for field, readme in READMES.values():
            if key in chosen and not row.get(field):
                problems.append(f"{key}: no .{field} (its entry in {readme}'s option list)")
            elif key not in chosen and row.get(field):
                problems.append(f"{key}: .{field} on a group's other button (the group's first "
                                "button's entry covers the group)")
    if problems:
        raise Failure("\n".join(problems))
    return [row for row in rows if row["key"] in chosen]


def written_readme(rows, source, name, language, version):
    """The readme's source with each "@option KEY@" line replaced by the table's entry for KEY,
    every line of it indented as the marker, and "@VERSION@" replaced by `version`."""
    field = READMES[language][0]
    known = {row["key"] for row in rows}
    entries = {row["key"]: row[field] for row in readme_rows(rows)}
    lines = source.split("\n")
    seen = []
    problems = []
    out = []
    for number, line in enumerate(lines, 1):
        where = f"{name}:{number}"
        marker = MARKER.fullmatch(line)
        if not marker:
            if "@option" in line:
                problems.append(f"{where}: a malformed option line (\"@option KEY@\" alone on "
                                f"its line): {line.strip()}")
            out.append(line.replace("@VERSION@", version))
            continue
        indent, key = marker.groups()
        seen.append(key)
        if key not in known:
            problems.append(f"{where}: @option {key}@ names no option of the table")
        elif key not in entries:
            problems.append(f"{where}: @option {key}@ names an option without a readme entry "
                            "(a group's other button: its group's entry is its first button's)")
        elif number < len(lines) and lines[number].strip():
            problems.append(f"{where}: text under @option {key}@ (the entry comes from the "
                            f"table's .{field}; a blank line follows the marker)")
        else:
            out += [indent + text if text else "" for text in entries[key].split("\n")]
    problems += [f"{name}: no line \"@option {key}@\" for its entry" for key in entries
                 if key not in seen]
    problems += [f"{name}: @option {key}@ is there {seen.count(key)} times"
                 for key in dict.fromkeys(seen) if seen.count(key) > 1]
    if problems:
        raise Failure("\n".join(problems))
    return "\n".join(out)


# --- the commands ------------------------------------------------------------------------------

def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write(text)


def main(argv):
    if len(argv) == 6 and argv[1] == "help-pages" and argv[5] in ("ja", "en"):
        rows = read_words(argv[2])
        template = open(argv[3], encoding="utf-8").read()
        write(argv[4], lay_out_help_pages(rows, template, argv[5]))
    elif len(argv) == 7 and argv[1] == "readme" and argv[5] in READMES:
        rows = read_words(argv[2])
        source = open(argv[3], encoding="utf-8").read()
        write(argv[4], written_readme(rows, source, argv[3], argv[5], argv[6]))
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Failure as failure:
        sys.stderr.write(f"option_texts.py: {failure}\n")
        sys.exit(1)
