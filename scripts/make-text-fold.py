#!/usr/bin/env python3
"""Writes util/TextFoldTable.inc, the table behind util/TextFold: for every code point whose
folded form differs from itself, that form in UTF-8. The folded form is Unicode's full case
folding, then, for letters of the Latin and Greek scripts, the letter without its
accents (canonical decomposition, combining marks dropped, composed again), so that "É",
"é" and "e" are one letter and "ß" reads "ss"; the combining accents themselves fold to
nothing (text written decomposed, "e" followed by U+0301). A few letters that carry a stroke
or lack a dot rather than an accent fold to their plain letter as well (ø, ł, đ, ħ, ŧ, ı).
Other scripts keep their marks: a Cyrillic breve (й) or a Japanese dakuten makes another
letter. Run it again after
changing it, with the Python whose Unicode version the comment of the table names; the file
is committed."""
import pathlib
import unicodedata

OUT = pathlib.Path(__file__).resolve().parent.parent / "util/TextFoldTable.inc"

# Latin letters whose mark is no combining accent in Unicode but that readers take for one.
PLAIN = {
    "ø": "o", "Ø": "o", "ł": "l", "Ł": "l", "đ": "d", "Đ": "d", "ħ": "h", "Ħ": "h",
    "ŧ": "t", "Ŧ": "t", "ı": "i",
}


def accented_script(c):
    """Latin (with IPA and the extended blocks) and Greek."""
    cp = ord(c)
    return (cp < 0x0400 or 0x1D00 <= cp < 0x1DC0 or 0x1E00 <= cp < 0x2000
            or 0x2C60 <= cp < 0x2C80 or 0xA720 <= cp < 0xA800 or 0xAB30 <= cp < 0xAB70)


def fold(c):
    folded = c.casefold()
    if unicodedata.category(c) == "Mn" and 0x0300 <= ord(c) < 0x0370:
        return ""
    if not all(accented_script(ch) for ch in folded):
        return folded
    bare = "".join(ch for ch in unicodedata.normalize("NFD", folded)
                   if unicodedata.category(ch) != "Mn")
    return "".join(PLAIN.get(ch, ch) for ch in unicodedata.normalize("NFC", bare))


def c_string(text):
    return '"' + "".join("\\x%02x" % b for b in text.encode("utf-8")) + '"'


def main():
    rows = []
    for cp in range(0x80, 0x110000):
        if 0xD800 <= cp < 0xE000:
            continue
        c = chr(cp)
        if unicodedata.category(c) == "Cn":
            continue
        folded = fold(c)
        if folded != c:
            rows.append((cp, folded))
    # Folding twice must change nothing: the search folds its words and the songs' texts
    # alike.
    for cp, folded in rows:
        again = "".join(fold(ch) if ord(ch) >= 0x80 else ch.lower() for ch in folded)
        assert again == folded, (hex(cp), folded, again)
    lines = [
        "// Written by scripts/make-text-fold.py from Unicode %s; do not edit."
        % unicodedata.unidata_version,
        "// Code point and its folded form in UTF-8, in code point order.",
    ]
    lines += ["{0x%04X, %s}," % (cp, c_string(folded)) for cp, folded in rows]
    OUT.write_text("\n".join(lines) + "\n")
    print("%s: %d code points" % (OUT, len(rows)))


if __name__ == "__main__":
    main()
