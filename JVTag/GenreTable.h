// The ID3v1 genre table (codes "(0)" to "(125)") and the conversion of genre texts that hold
// a code to genre names. The maps are empty until loadGenreTable runs (the music library
// runs it when it initialises); they are read-only afterwards.
#pragma once

#include "platform/CMapString.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"

extern CMapStringToString genreNameToCode;  // "Rock" -> "(17)"
extern CMapStringToString genreCodeToName;  // "(17)" -> "Rock"

// Fills both maps; running it again changes nothing.
void loadGenreTable();
// The genre name of a code text ("(17)", "17", "(17)Rock" all give "Rock"); a text without
// a known code comes back unchanged, or as its first parenthesised part when it has one.
CString genreName(CString& text);
// Inserts every genre name into names, keeping them sorted (case-sensitive).
void getGenreNames(CStringArray& names);
