#!/usr/bin/python3
"""Writes the texts that list every option from the option words' table (strings/option_words.cpp).

  option_texts.py help-pages WORDS TEMPLATE OUT LANGUAGE
      Lays out the help pages of one language (ja or en) from TEMPLATE (a resource script with
      the layout directives below) into OUT: each page's option paragraphs come from the table.
  option_texts.py readme WORDS SOURCE OUT
      Copies a readme's UTF-8 source with its option entries checked against the table: every
      option that has a help paragraph has exactly one "@option KEY@" entry, and no entry names
      another; the marker lines are left out.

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

MARKER = re.compile(r"@option (\w+)@")


def checked_readme(rows, source, name):
    chosen = [row["key"] for row in paragraph_rows(rows)]
    seen = []
    kept = []
    for line in source.splitlines(keepends=True):
        marker = MARKER.fullmatch(line.strip())
        if marker:
            seen.append(marker.group(1))
            continue
        if "@option" in line:
            raise Failure(f"{name}: a malformed option marker: {line.strip()}")
        kept.append(line)
    problems = [f"{name}: no entry for {key} (a line \"@option {key}@\" before it)"
                for key in chosen if key not in seen]
    problems += [f"{name}: the entry {key} is there {seen.count(key)} times"
                 for key in dict.fromkeys(seen) if seen.count(key) > 1]
    problems += [f"{name}: an entry for {key}, which has no paragraph in the table"
                 for key in dict.fromkeys(seen) if key not in chosen]
    if problems:
        raise Failure("\n".join(problems))
    return "".join(kept)


# --- the commands ------------------------------------------------------------------------------

def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write(text)


def main(argv):
    if len(argv) == 6 and argv[1] == "help-pages" and argv[5] in ("ja", "en"):
        rows = read_words(argv[2])
        template = open(argv[3], encoding="utf-8").read()
        write(argv[4], lay_out_help_pages(rows, template, argv[5]))
    elif len(argv) == 5 and argv[1] == "readme":
        rows = read_words(argv[2])
        write(argv[4], checked_readme(rows, open(argv[3], encoding="utf-8").read(), argv[3]))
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
