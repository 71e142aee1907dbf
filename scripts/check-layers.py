#!/usr/bin/env python3
"""Keeps the source folders in their one-way layers.

Run from the repository root: python3 scripts/check-layers.py [--root DIR] [--self-test]

Each top-level source folder may use only the folders below it in LAYERS (and itself);
tagtool/ sits beside them on the few folders TAGTOOL_BASE names. bench/ and tests/ are not
checked and may use anything. A file breaks the layering when it
  - includes a project header of a folder it may not use,
  - forward-declares (class X; / struct X;) a class that only a folder it may not use defines,
  - outside platform/, reaches a system facility of PLATFORM_ONLY,
  - outside platform/, opens a file by its path itself (FILE_OPENS).
Each violation is printed as file:line: reason and makes the exit status 1.
--self-test runs the check on a small made-up tree that breaks every rule once and fails
unless exactly those violations are found.
"""

import argparse
import os
import re
import sys
import tempfile

# Lowest first: a folder may include its own headers and those of the folders before it.
LAYERS = [
    "platform",
    "selfcheck",
    "util",
    "JVTag",
    "config",
    "library",
    "controls",
    "remote",
    "player",
]

# The tag tool is a program of its own over the tag library; no layer may include it.
TAGTOOL = "tagtool"
TAGTOOL_BASE = ["platform", "selfcheck", "util", "JVTag"]

# Folders of project headers that no layer may include.
UNLAYERED = ["tests", "bench"]

SOURCE_SUFFIXES = (".h", ".cpp", ".c")

# What only platform/ may touch, with the reason a reader is given. An include is matched
# by its exact <name>; a call by the function's name followed by "(".
PLATFORM_ONLY = [
    ("include", "termios.h", "serial-line set-up belongs in platform/SerialDevice"),
    ("include", "dlfcn.h", "loading shared libraries belongs in platform/SharedLibrary"),
    ("include", "sys/file.h", "flock belongs in platform/FileLock"),
    ("call", "tcgetattr", "serial-line set-up belongs in platform/SerialDevice"),
    ("call", "tcsetattr", "serial-line set-up belongs in platform/SerialDevice"),
    ("call", "tcflush", "serial-line set-up belongs in platform/SerialDevice"),
    ("call", "cfmakeraw", "serial-line set-up belongs in platform/SerialDevice"),
    ("call", "dlopen", "loading shared libraries belongs in platform/SharedLibrary"),
    ("call", "dlsym", "loading shared libraries belongs in platform/SharedLibrary"),
    ("call", "dlclose", "loading shared libraries belongs in platform/SharedLibrary"),
    ("call", "flock", "file locks belong in platform/FileLock"),
]
# Opening a file by its path, which only platform/ does: there a file that is read is opened
# without blocking and only when it is a regular file, so that a FIFO or a device put in its
# place is refused instead of waited on, and every open is counted. Each entry is a pattern
# over the code (comments and string literals blanked) and what it names in the report.
# opendir is not among them: it opens with O_DIRECTORY, which neither waits nor takes anything
# but a folder.
FILE_OPEN_WHY = "files are opened through platform/ (FileOpen, CFile, AtomicFile)"
FILE_OPENS = [
    # A file stream type; the line that includes <fstream> is no use of it.
    (re.compile(r"(?<![\w:])(?:std\s*::\s*)?(?:basic_)?([io]?fstream)\b"), "uses std::%s"),
    (re.compile(r"(?<![\w.>:])(?:(?:std)?\s*::\s*)?(fopen|freopen|openat)\s*\("), "calls %s"),
    # open(2): called as ::open, or as open with O_ flags (a member open is neither).
    (re.compile(r"(?<![\w.>:])::\s*(open)\s*\("), "calls ::%s"),
    (re.compile(r"(?<![\w.>:])(open)\s*\((?=(?:[^()]|\([^()]*\))*\bO_[A-Z]+)"), "calls %s"),
    # A Qt file object made with a name, as a variable or a temporary.
    (
        re.compile(r"(?<![\w:])(QFile|QSaveFile|QTemporaryFile)\b\s*(?:\w+\s*)?[({]\s*[^\s)}]"),
        "opens a %s on a path",
    ),
    # Qt's picture readers, which open the file themselves: made with a name, or told to load
    # one (a picture is read through platform/ and handed over as bytes: loadFromData).
    (
        re.compile(r"(?<![\w:])(QImageReader|QMovie)\b\s*(?:\w+\s*)?[({]\s*[^\s)}]"),
        "opens a %s on a path",
    ),
    (re.compile(r"\.(load)\s*\(\s*(?:toQString|QString|QStringLiteral)\b"), "calls %s on a path"),
]

# Violations that wait for a change in the files named, each with what that change is. An entry
# that no longer matches anything fails the check, so it is removed with the change it waits for.
KNOWN_EXCEPTIONS = []

PLATFORM_ONLY_INCLUDES = {name: why for kind, name, why in PLATFORM_ONLY if kind == "include"}
PLATFORM_ONLY_CALLS = {name: why for kind, name, why in PLATFORM_ONLY if kind == "call"}

INCLUDE_RE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">]+)[">]', re.MULTILINE)
FORWARD_RE = re.compile(r"(?<![\w.])(enum[ \t]+)?(?:class|struct)\s+(\w+)\s*;")
# A definition opens its body or its base list right after the name; "enum class" is no class.
DEFINITION_RE = re.compile(r"(?<![\w.])(enum\s+)?(?:class|struct)\s+(\w+)\s*(?:final\s*)?[:{]")
CALL_RE = re.compile(
    r"(?<![\w.>])(?:::\s*)?(%s)\s*\("
    % "|".join(re.escape(name) for kind, name, _ in PLATFORM_ONLY if kind == "call")
)


def allowed_folders(folder):
    """The folders whose headers a file of folder may use, its own included."""
    if folder == TAGTOOL:
        return set(TAGTOOL_BASE) | {TAGTOOL}
    return set(LAYERS[: LAYERS.index(folder) + 1])


def strip_code(text, keep_strings):
    """text with comments (and, unless keep_strings, string and character literals) blanked.

    Newlines stay where they are, so offsets keep their line numbers."""
    out = []
    i, n = 0, len(text)

    def blank(chunk):
        return "".join(c if c == "\n" else " " for c in chunk)

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(blank(text[i:end]))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(blank(text[i:end]))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2 : open_paren] if open_paren >= 0 else ""
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if open_paren < 0 or end < 0 else end + len(delimiter) + 2
            literal = text[i:end]
            out.append(literal if keep_strings else blank(literal))
            i = end
        elif c == '"' or (c == "'" and not is_digit_separator(text, i)):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            end = min(j + 1, n)
            literal = text[i:end]
            out.append(literal if keep_strings else c + blank(literal[1:-1]) + c)
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def is_digit_separator(text, i):
    """Whether the ' at i sits inside a number such as 1'000'000."""
    j = i - 1
    while j >= 0 and (text[j].isalnum() or text[j] in "_'"):
        j -= 1
    return j + 1 < i and text[j + 1].isdigit()


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def source_files(root):
    """(folder, path relative to root) of every checked source file, in a stable order."""
    for folder in LAYERS + [TAGTOOL]:
        base = os.path.join(root, folder)
        for directory, subfolders, files in os.walk(base):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(directory, name)
                    yield folder, os.path.relpath(path, root)


def read_sources(root):
    sources = []
    for folder, relative in source_files(root):
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as f:
            text = f.read()
        sources.append((folder, relative, strip_code(text, True), strip_code(text, False)))
    return sources


def class_owners(sources):
    """Class name -> {folder: first header defining it} over every checked folder."""
    owners = {}
    for folder, relative, _, code in sources:
        if not relative.endswith(".h"):
            continue
        for match in DEFINITION_RE.finditer(code):
            if match.group(1):
                continue
            owners.setdefault(match.group(2), {}).setdefault(folder, relative)
    return owners


def include_violations(folder, relative, text):
    allowed = allowed_folders(folder)
    known = set(LAYERS) | {TAGTOOL} | set(UNLAYERED)
    for match in INCLUDE_RE.finditer(text):
        header = match.group(2)
        if match.group(1) == "<" and header in PLATFORM_ONLY_INCLUDES and folder != "platform":
            yield line_of(text, match.start()), (
                "includes <%s>: %s" % (header, PLATFORM_ONLY_INCLUDES[header])
            )
        target = header.split("/", 1)[0]
        if "/" not in header or target not in known or target in allowed:
            continue
        if target in UNLAYERED:
            reason = "%s/ is not part of the program" % target
        elif target == TAGTOOL:
            reason = "tagtool/ is a program of its own"
        else:
            reason = "%s/ is above %s/" % (target, folder)
        yield line_of(text, match.start()), "includes %s: %s" % (header, reason)


def forward_violations(folder, code, owners):
    allowed = allowed_folders(folder)
    for match in FORWARD_RE.finditer(code):
        if match.group(1):
            continue
        name = match.group(2)
        defined_in = owners.get(name, {})
        if not defined_in or any(f in allowed for f in defined_in):
            continue
        owner_folder = sorted(defined_in)[0]
        yield line_of(code, match.start(2)), "declares class %s, defined in %s (%s/ may not use %s/)" % (
            name,
            defined_in[owner_folder],
            folder,
            owner_folder,
        )


def call_violations(folder, code):
    if folder == "platform":
        return
    for match in CALL_RE.finditer(code):
        name = match.group(1)
        yield line_of(code, match.start(1)), "calls %s: %s" % (name, PLATFORM_ONLY_CALLS[name])


def file_open_violations(folder, code):
    if folder == "platform":
        return
    for pattern, what in FILE_OPENS:
        for match in pattern.finditer(code):
            line_start = code.rfind("\n", 0, match.start()) + 1
            if code[line_start:match.start()].lstrip().startswith("#"):
                continue
            yield line_of(code, match.start(1)), "%s: %s" % (what % match.group(1), FILE_OPEN_WHY)


def check(root, exceptions):
    """(number of files checked, sorted "file:line: reason" lines, exceptions that matched).

    A violation that an entry of exceptions (file, start of the reason, why) covers is left
    out; an entry that covers nothing is reported as a violation of its own."""
    sources = read_sources(root)
    owners = class_owners(sources)
    violations = []
    for folder, relative, text, code in sources:
        found = list(include_violations(folder, relative, text))
        found += forward_violations(folder, code, owners)
        found += call_violations(folder, code)
        found += file_open_violations(folder, code)
        violations += [(relative, line, reason) for line, reason in found]
    used = set()
    kept = []
    for relative, line, reason in violations:
        covering = [
            i
            for i, (file, start, _) in enumerate(exceptions)
            if file == relative and reason.startswith(start)
        ]
        used.update(covering)
        if not covering:
            kept.append((relative, line, reason))
    for i, (file, start, _) in enumerate(exceptions):
        if i not in used:
            kept.append((file, 0, "the known exception '%s' no longer applies: remove it" % start))
    kept.sort()
    return len(sources), ["%s:%d: %s" % v for v in kept], len(used)


# A made-up tree that breaks each rule once, next to the look-alikes the check must let pass.
SELF_TEST_TREE = {
    "platform/Lock.h": "#include <sys/file.h>\nclass Lock {};\n",
    "platform/Lock.cpp": '#include "platform/Lock.h"\nint f(int fd) { return flock(fd, 2); }\n',
    "util/Text.h": "#pragma once\nstruct Text {\n};\n",
    "config/Settings.h": (
        '#include "util/Text.h"\n'
        '#include "controls/Button.h"\n'
        "class Button;\n"
        "struct Text;\n"
        "enum class Mode;\n"
        "// a Button; is mentioned only in words, as is flock(fd)\n"
    ),
    "controls/Button.h": "template <class T> class Button\n    : public T {\n};\n",
    "remote/Port.cpp": (
        "#include <termios.h>\n"
        "const char* text = \"dlopen(x)\";\n"
        "int lock(int fd) {\n"
        "    int big = 1'000;\n"
        "    return ::flock(fd, big) + fd_.flock(1);\n"
        "}\n"
    ),
    "tagtool/Tool.cpp": '#include "JVTag/Tag.h"\n#include "library/Db.h"\n',
    "library/Uses.cpp": '#include "tagtool/Tool.h"\n#include "tests/Fake.h"\n',
    "tests/Anything.cpp": '#include "player/Window.h"\n#include <dlfcn.h>\nvoid* h = dlopen(0, 0);\n',
    "util/Waiting.h": "class Button;\n",
    "platform/Open.cpp": "#include <fstream>\nstd::ifstream in(\"x\");\nFILE* f = fopen(p, \"r\");\n",
    "player/Reads.cpp": (
        "#include <fstream>\n"
        "std::ifstream in(path);\n"
        "FILE* f = std::fopen(path, \"rb\");\n"
        "int fd = ::open(path.c_str(), O_RDONLY);\n"
        "QFile file(path);\n"
        "int g = open(path.c_str(), O_RDONLY | O_NONBLOCK);\n"
        "auto* t = new QTemporaryFile(folder + \"/x\");\n"
        "FILE* h = freopen(path, \"r\", stdin);\n"
        "std::ofstream out(path, std::ios::app);\n"
        "picture.load(toQString(path)); QImageReader reader(name);\n"
    ),
    "controls/LooksLikeOpen.cpp": (
        "// std::ofstream out(path); and fopen(path) in words\n"
        "const char* text = \"::open(x, O_RDONLY) QFile f(x)\";\n"
        "bool Port::open() { return file.open(path, 0) && open(path, mode); }\n"
        "int fd = platform::openFile(path, O_RDONLY);\n"
        "bool opened = QFile::exists(path) && reader->open(O_RDONLY);\n"
        "QFile unnamed;\n"
        "auto* model = new QFileSystemModel(this); QFileInfo info(path);\n"
        "bool open(const CString& path);\n"
        "picture.loadFromData(bytes); skin_.load(folder); QImageReader reader;\n"
    ),
}

SELF_TEST_EXCEPTIONS = [
    ("util/Waiting.h", "declares class Button", "covers a violation"),
    ("util/Gone.h", "declares class Button", "covers nothing"),
]

SELF_TEST_EXPECTED = [
    "config/Settings.h:2: includes controls/Button.h: controls/ is above config/",
    "config/Settings.h:3: declares class Button, defined in controls/Button.h"
    " (config/ may not use controls/)",
    "library/Uses.cpp:1: includes tagtool/Tool.h: tagtool/ is a program of its own",
    "library/Uses.cpp:2: includes tests/Fake.h: tests/ is not part of the program",
    "remote/Port.cpp:1: includes <termios.h>: " + PLATFORM_ONLY_INCLUDES["termios.h"],
    "remote/Port.cpp:5: calls flock: " + PLATFORM_ONLY_CALLS["flock"],
    "tagtool/Tool.cpp:2: includes library/Db.h: library/ is above tagtool/",
    "util/Gone.h:0: the known exception 'declares class Button' no longer applies: remove it",
    "player/Reads.cpp:2: uses std::ifstream: " + FILE_OPEN_WHY,
    "player/Reads.cpp:3: calls fopen: " + FILE_OPEN_WHY,
    "player/Reads.cpp:4: calls ::open: " + FILE_OPEN_WHY,
    "player/Reads.cpp:5: opens a QFile on a path: " + FILE_OPEN_WHY,
    "player/Reads.cpp:6: calls open: " + FILE_OPEN_WHY,
    "player/Reads.cpp:7: opens a QTemporaryFile on a path: " + FILE_OPEN_WHY,
    "player/Reads.cpp:8: calls freopen: " + FILE_OPEN_WHY,
    "player/Reads.cpp:9: uses std::ofstream: " + FILE_OPEN_WHY,
    "player/Reads.cpp:10: calls load on a path: " + FILE_OPEN_WHY,
    "player/Reads.cpp:10: opens a QImageReader on a path: " + FILE_OPEN_WHY,
]


def self_test():
    with tempfile.TemporaryDirectory(prefix="check-layers-") as root:
        for relative, text in SELF_TEST_TREE.items():
            path = os.path.join(root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        count, found, excused = check(root, SELF_TEST_EXCEPTIONS)
    ok = True
    if excused != 1:
        print("self-test: %d violations excused, 1 expected" % excused)
        ok = False
    for line in SELF_TEST_EXPECTED:
        if line not in found:
            print("self-test: not reported: " + line)
            ok = False
    for line in found:
        if line not in SELF_TEST_EXPECTED:
            print("self-test: reported wrongly: " + line)
            ok = False
    expected_count = sum(1 for r in SELF_TEST_TREE if not r.startswith("tests/"))
    if count != expected_count:
        print("self-test: %d files checked, %d expected" % (count, expected_count))
        ok = False
    print("layers self-test: " + ("ok" if ok else "FAILED"))
    return 0 if ok else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".", help="the repository root (default: .)")
    parser.add_argument("--self-test", action="store_true", help="check the check itself")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if not all(os.path.isdir(os.path.join(args.root, f)) for f in LAYERS):
        print("check-layers: %s is not the repository root" % os.path.abspath(args.root))
        return 1
    count, violations, excused = check(args.root, KNOWN_EXCEPTIONS)
    for line in violations:
        print(line)
    if violations:
        print("layers: %d violation(s) in %d files" % (len(violations), count))
        return 1
    if excused:
        print("layers: ok (%d files; %d known exception(s) wait for a change)" % (count, excused))
    else:
        print("layers: ok (%d files)" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
