// The ID3v1 genre table (codes "(0)" to "(125)") and the conversion of "(n)" genre texts to
// genre names. The maps are process-wide and empty until loadGenreTable() runs, which the
// music library does when it initialises; they are filled on the user-interface thread and
// only read afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/CMapString.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"

// Genre name to code text "(n)", and code text to name.
extern CMapStringToString genreNameToCode;
extern CMapStringToString genreCodeToName;

// Fills both maps; calling it again changes nothing.
void loadGenreTable();

// The genre name of a code text: "(17)", "17" and "(17)Rock" give "Rock". A plain name comes
// back unchanged; a text whose first parenthesised part is not a code gives that part alone.
CString genreName(const CString& text);

// The genres of one genre text of an ID3v2 frame, each code ("17", "(17)", "RX", "CR")
// given by its name: "(17)(8)" and "(17)Jazz" give Rock and Jazz, "((Live)" gives
// "(Live)". An unknown code stops the reading of codes: "(200)" stays as it is. Reads the
// built-in table, not the maps, so it needs no loadGenreTable() and serves any thread.
std::vector<std::string> genreValues(const std::string& text);

// The ID3v1 code of the first genre of a genre text ("(17)", "17", "(17)Jazz", "rock" and
// "Rock; Jazz" give 17), -1 when it has none (ID3v1 holds no other genre). Reads the built-in
// table.
int genreCode(const std::string& text);

// Inserts every genre name into names at its byte-order place.
void getGenreNames(CStringArray& names);
