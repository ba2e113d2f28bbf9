"""Checks the release zip that scripts/package wrote.

Usage: /usr/bin/python3 check_package.py ZIP VERSION_FILE TREE_ROOT

Reads the zip as a user's unzip would and the programs' resources with pefile (an independent
reader of PE files): the exact list of entries, the readmes' encodings, line ends, sections and
the options they name (the panel's labels, read from the program's own string table), the items
of the window's File menu (read from its menu resource) and the status bar's texts they quote,
every licence (and a licence folder for every library build/windows-deps/prefix/built-from.txt
says the build linked in), the version information of both programs against the file VERSION,
and no trace of the build (time stamp, the tree's path) in the programs. Prints one line per
check and a closing "N passed, N failed" line; exits 1 when any check failed.
"""
import hashlib
import io
import re
import struct
import sys
import zipfile

import pefile

PROGRAMS = ("vellumar.exe", "vellumar-cli.exe")

# Licence files: each with phrases that show it is the text it should be.
LICENCES = {
    "licenses/Vellumar.txt": ["MIT License", "Copyright (C) the Vellumar developers",
                              "Permission is hereby granted, free of charge"],
    "licenses/zlib/LICENSE.txt": ["Jean-loup Gailly and Mark Adler"],
    "licenses/zlib/debian-copyright.txt": ["Upstream-Name: zlib", "License: Zlib"],
    "licenses/libpng/LICENSE.txt": ["PNG Reference Library License version 2"],
    "licenses/libpng/debian-copyright.txt": ["libpng"],
    "licenses/libjpeg-turbo/LICENSE.txt": ["The Modified (3-clause) BSD License",
                                           "Redistribution and use in source and binary forms"],
    "licenses/libjpeg-turbo/README.ijg.txt": ["LEGAL ISSUES",
                                              "This software is copyright (C) 1991-2020"],
    "licenses/libjpeg-turbo/debian-copyright.txt": ["License: Zlib", "simd/"],
    "licenses/libdeflate/COPYING.txt": ["Eric Biggers", "Permission is hereby granted"],
    "licenses/libdeflate/debian-copyright.txt": ["Upstream-Name: libdeflate"],
    "licenses/libwebp/COPYING.txt": ["Copyright (c) 2010, Google Inc.",
                                     "Redistribution and use in source and binary forms"],
    "licenses/libwebp/PATENTS.txt": ["Additional IP Rights Grant (Patents)"],
    "licenses/libwebp/debian-copyright.txt": ["Pascal Massimino"],
    "licenses/giflib/COPYING.txt": ["Eric S. Raymond", "Permission is hereby granted"],
    "licenses/giflib/debian-copyright.txt": ["Upstream-Name: giflib"],
    "licenses/libstb/LICENSE.txt": ["Sean Barrett", "Permission is hereby granted"],
    "licenses/libstb/debian-copyright.txt": ["Upstream-Name: stb"],
    "licenses/mingw-w64/COPYING.MinGW-w64-runtime.txt": ["MinGW-w64 runtime licensing"],
    "licenses/mingw-w64/winpthreads-COPYING.txt": ["mingw-w64 project",
                                                   "Permission is hereby granted"],
    "licenses/mingw-w64/debian-copyright.txt": ["Upstream-Name: mingw-w64",
                                                "mingw-w64-libraries/winpthreads/*"],
    "licenses/gcc/debian-copyright.txt": ["GCC RUNTIME LIBRARY EXCEPTION", "libstdc++"],
    "licenses/gcc/GPL-3.txt": ["GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007"],
}

# The libraries scripts/build-windows builds from Debian source packages (as its built-from.txt
# names them), each with the licence folder that must carry its texts. A library the build links
# in without a row here fails the check, so a new one cannot ship without its licence.
BUILT_LIBRARY_LICENCES = {
    "zlib": "licenses/zlib/",
    "libpng1.6": "licenses/libpng/",
    "libjpeg-turbo": "licenses/libjpeg-turbo/",
    "libdeflate": "licenses/libdeflate/",
    "libwebp": "licenses/libwebp/",
    "giflib": "licenses/giflib/",
    "mingw-w64": "licenses/mingw-w64/",  # the toolchain's runtime, should the list name it
    # stb's resizer and BC encoder, which shape the textures and write the DDS copies.
    "libstb": "licenses/libstb/",
}

README_SECTIONS = {
    "readme.txt": ["概要", "動作環境", "インストールとアンインストール", "使い方", "設定項目",
                   "作られるファイル", "変換できないもの", "注意事項", "更新履歴", "ライセンス"],
    "readme_en.txt": ["Overview", "Requirements", "Installing and uninstalling", "Usage",
                      "Options", "Files written", "What is refused", "Notes", "Changes",
                      "Licence"],
}
OPTIONS_SECTION = {"readme.txt": "設定項目", "readme_en.txt": "Options"}
LICENCE_SECTION = {"readme.txt": "ライセンス", "readme_en.txt": "Licence"}
CHANGES_SECTION = {"readme.txt": "更新履歴", "readme_en.txt": "Changes"}
# What the readmes must say in their sections, beyond the panel's labels.
README_MENTIONS = {
    "readme.txt": {
        "動作環境": ["日本語", "英語", "/lang:ja", "/lang:en", "Language=ja", "Language=en"],
        "インストールとアンインストール": ["展開", "削除", "設定", "vellumar.ini",
                                   "%APPDATA%\\Vellumar\\vellumar.ini"],
        "使い方": ["ドロップ", "vellumar.exe のアイコン", "送る", "フォルダー", "直下", "名前順",
                "ステータスバー", "vellumar-cli.exe"],
        "作られるファイル": [".org", "もう一度ドロップ", ".org2", ".org3"],
        "ライセンス": ["licenses\\zlib", "licenses\\libpng", "licenses\\libjpeg-turbo",
                   "licenses\\libdeflate", "licenses\\libwebp", "licenses\\giflib", "licenses\\libstb",
                   "licenses\\mingw-w64", "licenses\\gcc", "Copyright (C) Vellumar の開発者"],
    },
    "readme_en.txt": {
        "Requirements": ["Japanese", "English", "/lang:ja", "/lang:en", "Language=ja",
                         "Language=en"],
        "Installing and uninstalling": ["Unpack", "Delete", "remember", "vellumar.ini",
                                        "%APPDATA%\\Vellumar\\vellumar.ini"],
        "Usage": ["drop", "vellumar.exe icon", "Send to", "folder", "directly inside",
                  "name order", "status bar", "vellumar-cli.exe"],
        "Files written": [".org", "same picture again", ".org2", ".org3"],
        "Licence": ["licenses\\zlib", "licenses\\libpng", "licenses\\libjpeg-turbo",
                    "licenses\\libdeflate", "licenses\\libwebp", "licenses\\giflib",
                    "licenses\\libstb", "licenses\\mingw-w64", "licenses\\gcc",
                    "Copyright (C) the Vellumar developers"],
    },
}
# The libjpeg-turbo licence asks every product's documentation for this sentence.
IJG_SENTENCE = "This software is based in part on the work of the Independent JPEG Group."

# The panel's labels in the string table (the ids of the window's controls).
FIRST_CONTROL_TEXT, LAST_CONTROL_TEXT = 200, 236
# The status bar's texts the readmes quote in their usage sections: the final text, the
# progress text and the failure count's opening.
STATUS_TEXTS = (301, 302, 304)
USAGE_SECTION = {"readme.txt": "使い方", "readme_en.txt": "Usage"}
FILE_MENU = "ファイル"
JAPANESE = 0x0411  # the resources' language id: LANG_JAPANESE, SUBLANG_DEFAULT
COPYRIGHT = "Copyright (C) Vellumar の開発者"
TRANSLATIONS = [(0x0411, 932), (0x0000, 1200)]


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, problems):
        """Records a check; `problems` lists what is wrong (empty when it holds)."""
        if problems:
            self.failed += 1
            print(f"FAILED {name}")
            for problem in problems[:20]:
                print(f"    {problem}")
        else:
            self.passed += 1
            print(f"ok     {name}")


def crlf_problems(data):
    problems = []
    if re.search(rb"(?<!\r)\n", data):
        problems.append("a line ends in LF without CR")
    if re.search(rb"\r(?!\n)", data):
        problems.append("a CR stands without LF")
    if not data.endswith(b"\r\n"):
        problems.append("the last line has no CR LF")
    return problems


def sections(text):
    """The text under each "■ " heading, by heading."""
    found = {}
    current = None
    for line in text.split("\r\n"):
        if line.startswith("■ "):
            current = line[2:].strip()
            found[current] = []
        elif current is not None:
            found[current].append(line)
    return {heading: "\n".join(lines) for heading, lines in found.items()}


def string_table(pe):
    strings = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != pefile.RESOURCE_TYPE["RT_STRING"]:
            continue
        for block in kind.directory.entries:
            strings.update(block.directory.strings)
    return strings


def menu_label(text):
    """A menu or control text as a reader sees it: without the mnemonic mark, the shortcut key
    after a tab and the trailing dots."""
    return re.sub(r"\(&.\)", "", text.split("\t")[0]).replace("&", "").rstrip(".")


def menus(pe):
    """The items of the program's first menu resource in Japanese, by popup label: a standard
    MENU template (a four-byte header, then per item its flags, the command id unless it opens a popup, and
    its NUL-terminated UTF-16 text; MF_END marks the last item of each level)."""
    mf_popup, mf_end = 0x10, 0x80
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != pefile.RESOURCE_TYPE["RT_MENU"]:
            continue
        japanese = [entry for entry in kind.directory.entries[0].directory.entries
                    if entry.id == JAPANESE]
        if not japanese:
            return {}
        language = japanese[0]
        raw = pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
        at = 4
        found = {}

        def read_level(popup):
            nonlocal at
            while at < len(raw):
                (flags,) = struct.unpack_from("<H", raw, at)
                at += 2
                if not flags & mf_popup:
                    at += 2
                end = raw.index(b"\0\0", at)
                while (end - at) % 2:
                    end = raw.index(b"\0\0", end + 1)
                text = raw[at:end].decode("utf-16-le")
                at = end + 2
                if flags & mf_popup:
                    found[menu_label(text)] = []
                    read_level(menu_label(text))
                elif popup is not None and text:
                    found[popup].append(menu_label(text))
                if flags & mf_end:
                    return

        read_level(None)
        return found
    return {}


def translations(pe):
    """The (language, code page) pairs of the version resource's Translation value, read from
    the raw bytes (pefile's summary keeps only the last pair)."""
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != pefile.RESOURCE_TYPE["RT_VERSION"]:
            continue
        language = kind.directory.entries[0].directory.entries[0]
        raw = pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
        # A Var block: wLength, wValueLength (bytes), wType, the key, padding to 32 bits, value.
        key = "Translation".encode("utf-16-le") + b"\0\0"
        key_at = raw.index(key)
        _, value_bytes, _ = struct.unpack_from("<HHH", raw, key_at - 6)
        value_at = key_at + len(key)
        value_at += (-value_at) % 4
        return [struct.unpack_from("<HH", raw, value_at + offset)
                for offset in range(0, value_bytes, 4)]
    return []


def version_problems(pe, program, version):
    problems = []
    major, minor = (int(part) for part in version.split("."))
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        return ["no version information"]
    fixed = pe.VS_FIXEDFILEINFO[0]
    expected_ms, expected_ls = (major << 16) | minor, 0
    for field in ("FileVersion", "ProductVersion"):
        ms, ls = getattr(fixed, field + "MS"), getattr(fixed, field + "LS")
        if (ms, ls) != (expected_ms, expected_ls):
            problems.append(f"fixed {field} is {ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
    blocks = {}
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                blocks[table.LangID.decode().lower()] = {
                    key.decode(): value.decode() for key, value in table.entries.items()}
    expected = {"FileVersion": version, "ProductVersion": version, "ProductName": "Vellumar",
                "LegalCopyright": COPYRIGHT, "OriginalFilename": program}
    for language, code_page in TRANSLATIONS:
        block_name = f"{language:04x}{code_page:04x}"
        block = blocks.get(block_name)
        if block is None:
            problems.append(f"no string block {block_name}")
            continue
        for key, value in expected.items():
            if block.get(key) != value:
                problems.append(f"{block_name} {key} is {block.get(key)!r}, not {value!r}")
        if not block.get("FileDescription"):
            problems.append(f"{block_name} has no FileDescription")
    if translations(pe) != TRANSLATIONS:
        problems.append(f"Translation lists {translations(pe)}, not {TRANSLATIONS}")
    return problems


def main():
    zip_path, version_path, tree_root = sys.argv[1:4]
    version = open(version_path, encoding="ascii").readline().strip()
    folder = f"Vellumar-{version}/"
    checks = Checks()

    checks.check("the zip is named after the version",
                 [] if zip_path.endswith(f"/Vellumar-{version}-win64.zip") else [zip_path])
    data = open(zip_path, "rb").read()
    digest_line = open(zip_path + ".sha256", encoding="ascii").read()
    expected_line = f"{hashlib.sha256(data).hexdigest()}  Vellumar-{version}-win64.zip\n"
    checks.check("the .sha256 file holds the zip's digest",
                 [] if digest_line == expected_line else [digest_line.strip()])

    archive = zipfile.ZipFile(io.BytesIO(data))
    names = archive.namelist()
    expected_files = ["vellumar.exe", "vellumar-cli.exe", "readme.txt", "readme_en.txt",
                      *LICENCES]
    expected_dirs = {"", "licenses/"} | {name.rsplit("/", 1)[0] + "/" for name in LICENCES}
    expected = sorted({folder + name for name in expected_files} |
                      {folder + name for name in expected_dirs})
    problems = [f"unexpected {name}" for name in names if name not in expected]
    problems += [f"missing {name}" for name in expected if name not in names]
    checks.check("the zip holds exactly the programs, the readmes and the licences", problems)
    checks.check("the entries are sorted", [] if names == sorted(names) else ["not sorted"])
    times = {info.date_time for info in archive.infolist()}
    checks.check("every entry carries the same time", [] if len(times) == 1 else [str(times)])

    def member(name):
        return archive.read(folder + name) if folder + name in names else b""

    if any(folder + program not in names for program in PROGRAMS):
        print(f"package check: {checks.passed} passed, {checks.failed + 1} failed "
              "(the programs are missing: nothing more to check)")
        sys.exit(1)

    # The programs' resources.
    programs = {program: pefile.PE(data=member(program)) for program in PROGRAMS}
    strings = string_table(programs["vellumar.exe"])
    labels = [menu_label(strings[i]) for i in range(FIRST_CONTROL_TEXT, LAST_CONTROL_TEXT + 1)
              if i in strings]
    checks.check("the window program's string table has the panel's labels",
                 [] if len(labels) == LAST_CONTROL_TEXT - FIRST_CONTROL_TEXT + 1 else
                 [f"{len(labels)} labels found"])
    status_texts = [strings[i] for i in STATUS_TEXTS if i in strings]
    checks.check("the window program's string table has the status bar's texts",
                 [] if len(status_texts) == len(STATUS_TEXTS) else
                 [f"{len(status_texts)} of {len(STATUS_TEXTS)} found"])
    file_menu = menus(programs["vellumar.exe"]).get(FILE_MENU, [])
    checks.check("the window program's menu has a File menu with items",
                 [] if file_menu else [f"no {FILE_MENU} menu in {menus(programs['vellumar.exe'])}"])
    for program, pe in programs.items():
        checks.check(f"{program}: version information equals VERSION ({version})",
                     version_problems(pe, program, version))
        raw = member(program)
        problems = []
        if pe.FILE_HEADER.TimeDateStamp != 0:
            problems.append(f"PE time stamp {pe.FILE_HEADER.TimeDateStamp:#x}")
        if tree_root.encode() in raw:
            problems.append(f"contains the build's path {tree_root}")
        checks.check(f"{program}: no time stamp and no build path", problems)

    # The readmes.
    decoded = {}
    raw = member("readme.txt")
    try:
        decoded["readme.txt"] = raw.decode("cp932")
        checks.check("readme.txt decodes as code page 932", [])
    except UnicodeDecodeError as error:
        checks.check("readme.txt decodes as code page 932", [str(error)])
    raw = member("readme_en.txt")
    try:
        decoded["readme_en.txt"] = raw.decode("utf-8-sig")
        checks.check("readme_en.txt decodes as UTF-8", [])
    except UnicodeDecodeError as error:
        checks.check("readme_en.txt decodes as UTF-8", [str(error)])
    for readme in README_SECTIONS:
        checks.check(f"{readme}: only CR LF line ends", crlf_problems(member(readme)))
    for readme, text in decoded.items():
        found = sections(text)
        order = [heading for heading in found if heading in README_SECTIONS[readme]]
        problems = [f"no section {heading}" for heading in README_SECTIONS[readme]
                    if heading not in found]
        if not problems and order != README_SECTIONS[readme]:
            problems.append(f"sections in the order {order}")
        checks.check(f"{readme}: has its sections", problems)
        options = found.get(OPTIONS_SECTION[readme], "")
        checks.check(f"{readme}: names every option of the panel",
                     [f"does not name {label}" for label in labels if label not in options])
        usage = found.get(USAGE_SECTION[readme], "")
        problems = [f"does not name {FILE_MENU} → {item}" for item in file_menu
                    if item not in text]
        problems += [f"{USAGE_SECTION[readme]} does not quote {status!r}"
                     for status in status_texts if status not in usage]
        checks.check(f"{readme}: names every item of the File menu and the status texts",
                     problems)
        # A phrase may be wrapped: the lines of a section are read as one, spaces collapsed.
        problems = [f"{heading} does not mention {phrase!r}"
                    for heading, phrases in README_MENTIONS[readme].items()
                    for phrase in phrases
                    if phrase not in " ".join(found.get(heading, "").split())]
        licence = found.get(LICENCE_SECTION[readme], "")
        if IJG_SENTENCE not in licence:
            problems.append("the licence section lacks the Independent JPEG Group sentence")
        if f"Vellumar {version}" not in text:
            problems.append(f"the title does not name version {version}")
        if version not in found.get(CHANGES_SECTION[readme], ""):
            problems.append(f"the changes do not name version {version}")
        if "@VERSION@" in text:
            problems.append("an unreplaced @VERSION@")
        checks.check(f"{readme}: says what it must", problems)

    # The licences.
    built_from = f"{tree_root}/build/windows-deps/prefix/built-from.txt"
    try:
        built = [line.split("_", 1)[0] for line in open(built_from, encoding="ascii")
                 if line.strip()]
        problems = [f"{source} is built into the programs, but no licence folder is known for it"
                    for source in built if source not in BUILT_LIBRARY_LICENCES]
        problems += [f"{source} has no texts in {folder}"
                     for source, folder in BUILT_LIBRARY_LICENCES.items()
                     if folder and not any(name.startswith(folder) for name in LICENCES)]
    except OSError as error:
        problems = [f"cannot read {built_from}: {error}"]
    checks.check("every library the build links in has its licence folder", problems)
    for name, phrases in LICENCES.items():
        raw = member(name)
        problems = crlf_problems(raw) if raw else ["missing or empty"]
        text = raw.decode("utf-8", errors="replace")
        problems += [f"lacks {phrase!r}" for phrase in phrases if phrase not in text]
        checks.check(f"{name}", problems)

    print(f"package check: {checks.passed} passed, {checks.failed} failed")
    sys.exit(1 if checks.failed else 0)


if __name__ == "__main__":
    main()
