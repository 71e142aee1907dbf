/*
 * Translates between genre names and numeric genre codes, where a code is the position of the name
 * in one fixed table. Two global maps hold the table in both directions with codes written as
 * "(17)"; they are empty until loadGenreTable() runs, and genreName() depends on them.
 * genreValues() and genreCode() read the table itself, so they work without that call.
 * genreValues() splits a tag text into separate names, and genreCode() builds on it to get from a
 * text back to a number.
 */
#include "JVTag/GenreTable.h"

#include <algorithm>

#include "util/String.h"

// Both maps keep codes with their parentheses, so a bare "17" has to be wrapped before it is
// looked up.
CMapStringToString genreNameToCode;
CMapStringToString genreCodeToName;

namespace {

// Indexed by the ID3v1 code; the spelling is the program's own.
const char* const kGenreNames[] = {"Blues",
                                   "Classic rock",
                                   "Country",
                                   "Dance",
                                   "Disco",
                                   "Funk",
                                   "Grunge",
                                   "Hip-Hop",
                                   "Jazz",
                                   "Metal",
                                   "New Age",
                                   "Oldies",
                                   "Other",
                                   "Pop",
                                   "R & B",
                                   "Rap",
                                   "Reggae",
                                   "Rock",
                                   "Techno",
                                   "Industrial",
                                   "Alternative",
                                   "Ska",
                                   "Death Metal",
                                   "Pranks",
                                   "Soundtrack",
                                   "Euro Techno",
                                   "Ambient",
                                   "Trip Hop",
                                   "Vocal",
                                   "Jazz+Funk",
                                   "Fusion",
                                   "Trance",
                                   "Classical",
                                   "Instrumental",
                                   "Acid",
                                   "House",
                                   "Game",
                                   "Sound Clip",
                                   "Gospel",
                                   "Noise",
                                   "Alternrock",
                                   "Bass",
                                   "Soul",
                                   "Punk",
                                   "Space",
                                   "Meditative",
                                   "Instrumental Pop",
                                   "Instrumental Rock",
                                   "Ethnic",
                                   "Gothic",
                                   "Darkwave",
                                   "Techno-Industrial",
                                   "Electronic",
                                   "Pop-Folk",
                                   "Eurodance",
                                   "Dream",
                                   "Southern Rock",
                                   "Comedy",
                                   "Cult",
                                   "Gangsta",
                                   "Top 40",
                                   "Christian",
                                   "Pop/Funk",
                                   "Jungle",
                                   "Native American",
                                   "Cabaret",
                                   "New Wave",
                                   "Psychadelic",
                                   "Rave",
                                   "Showtunes",
                                   "Trailer",
                                   "Lo-Fi",
                                   "Tribal",
                                   "Acid Punk",
                                   "Acid Jazz",
                                   "Polka",
                                   "Retro",
                                   "Musical",
                                   "Rock & Roll",
                                   "Hard Rock",
                                   "Folk",
                                   "Folk-Rock",
                                   "National Folk",
                                   "Swing",
                                   "Fast Fusion",
                                   "Bebob",
                                   "Latin",
                                   "Revival",
                                   "Celtic",
                                   "Bluegrass",
                                   "Avantgarde",
                                   "Gothic Rock",
                                   "Progressive Rock",
                                   "Psychedelic Rock",
                                   "Symphonic Rock",
                                   "Slow Rock",
                                   "Big Band",
                                   "Chorus",
                                   "Easy Listening",
                                   "Acoustic",
                                   "Humour",
                                   "Speech",
                                   "Chanson",
                                   "Opera",
                                   "Chamber Music",
                                   "Sonata",
                                   "Symphony",
                                   "Booty Bass",
                                   "Primus",
                                   "Porn Groove",
                                   "Satire",
                                   "Slow Jam",
                                   "Club",
                                   "Tango",
                                   "Samba",
                                   "Folklore",
                                   "Ballad",
                                   "Power Ballad",
                                   "Rhythmic Soul",
                                   "Freestyle",
                                   "Duet",
                                   "Punk Rock",
                                   "Drum Solo",
                                   "a Capella",
                                   "Euro-House",
                                   "Dance Hall"};

constexpr int kGenreCount = static_cast<int>(sizeof kGenreNames / sizeof kGenreNames[0]);
// Names are found by position, so one inserted or removed in the middle would shift every later
// code. The assertion notices a changed count, but not two names that swapped places.
static_assert(kGenreCount == 126);

}  // namespace

// Fills both maps, for example "Rock" to "(17)" and "(17)" to "Rock". Names in the table must be
// distinct: a repeated one would overwrite its earlier code in the first map, and that code would
// then be absent from the second. Running it again stores the same pairs.
void loadGenreTable() {
    for (int n = 0; n < kGenreCount; ++n) {
        CString code;
        code.Format("(%d)", n);
        genreNameToCode.SetAt(kGenreNames[n], code);
    }
    CString name;
    CString code;
    // The reverse map is built from the first one; GetNextAssoc moves pos forward and leaves it
    // null after the last pair, which ends the loop.
    for (POSITION pos = genreNameToCode.GetStartPosition(); pos;) {
        genreNameToCode.GetNextAssoc(pos, name, code);
        genreCodeToName.SetAt(code, name);
    }
}

// Returns one name for a text that is or contains a code. The whole text is tried first, then the
// text in parentheses, then the first parenthesised part: "(17)", "17" and "Foo (17)" all give
// "Rock". A text without parentheses that matches no code, such as "Rock" or an empty one, comes
// back unchanged.
CString genreName(const CString& text) {
    CString r = text;
    CString name;
    if (genreCodeToName.Lookup(r, name))
        return name;
    if (genreCodeToName.Lookup("(" + text + ")", name))
        return name;
    const int open = r.Find('(');
    const int close = r.Find(')');
    // At least one character must stand between the parentheses, so "()" is not looked up. In "Foo
    // (17)" open is 4 and close is 7, and Mid(4, 4) cuts out "(17)", the form the map uses as its
    // key.
    if (open >= 0 && close >= 0 && close >= open + 2) {
        r = r.Mid(open, close - open + 1);
        if (genreCodeToName.Lookup(r, name))
            r = name;
    }
    return r;
}

namespace {

bool allDigits(const std::string& text) {
    // The limits protect std::stoi in nameOfCode(), which throws on an empty text and on a number
    // too large for int; three digits reach 999 at most.
    return !text.empty() && text.size() <= 3 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The name of a code ("17", "RX", "CR"); "" when the text is no known code.
std::string nameOfCode(const std::string& code) {
    if (code == "RX")
        return "Remix";
    if (code == "CR")
        return "Cover";
    if (!allDigits(code))
        return std::string();
    const int n = std::stoi(code);
    // The digit check lets through numbers beyond the table, so the range is tested here: 125 is
    // the last code with a name, and 126 gives "". Leading zeros do not matter, "017" is 17.
    return n < kGenreCount ? kGenreNames[n] : std::string();
}

}  // namespace

// Splits a genre text into names in the order they appear, keeping duplicates. "17" gives Rock
// alone, "(4)(17)Live" gives Disco, Rock and Live, and an empty text gives an empty list.
std::vector<std::string> genreValues(const std::string& text) {
    std::vector<std::string> out;
    if (const std::string name = nameOfCode(text); !name.empty())
        return {name};
    // ID3v2.3 puts codes in parentheses before a name; "((" starts a name that begins with
    // a parenthesis.
    size_t pos = 0;
    // Each turn takes one code and moves pos behind its closing parenthesis, so codes are
    // recognised only in an unbroken run from the start of the text.
    while (pos < text.size() && text[pos] == '(' && text.compare(pos, 2, "((") != 0) {
        const size_t close = text.find(')', pos);
        if (close == std::string::npos)
            break;
        const std::string code = text.substr(pos + 1, close - pos - 1);
        const std::string name = nameOfCode(code);
        // An unknown code ends the run with pos still at its opening parenthesis, so the text is
        // kept as part of a name: "(Live) Rock" comes out whole.
        if (name.empty())
            break;
        out.push_back(name);
        pos = close + 1;
    }
    std::string rest = text.substr(pos);
    // The doubled parenthesis is an escape, and one of the two is dropped: "(4)((Foo)" gives Disco
    // and "(Foo)".
    if (rest.compare(0, 2, "((") == 0)
        rest.erase(0, 1);
    if (!rest.empty())
        out.push_back(rest);
    return out;
}

// Returns the table position of the first genre in the text, or -1 when there is none or it is not
// in the table. "(4)Eurodisco" gives 4, because the code comes before the name; "RX" gives -1,
// since Remix is a name without a table entry.
int genreCode(const std::string& text) {
    const std::vector<std::string> genres = genreValues(text);
    if (genres.empty())
        return -1;
    // Several genres read joined ("Rock; Jazz"): the first counts.
    const std::string first = genres.front().substr(0, genres.front().find("; "));
    // Both sides are lowered before comparing, so "ROCK" also finds 17. Without a "; " in the
    // text, find returns npos and substr keeps the whole name.
    const std::string wanted = String::toLower(CString(first.c_str())).str();
    for (int code = 0; code < kGenreCount; ++code) {
        if (String::toLower(kGenreNames[code]).str() == wanted)
            return code;
    }
    return -1;
}

// Adds the table's names through insertSortArray, so their order in the array says nothing about
// their codes; use genreCode() to get a code from a chosen name. The array is not emptied first.
void getGenreNames(CStringArray& names) {
    for (const char* name : kGenreNames) String::insertSortArray(names, name);
}
