#include "JVTag/GenreTable.h"

#include "util/String.h"

CMapStringToString genreNameToCode;
CMapStringToString genreCodeToName;

namespace {

// The ID3v1 genres (0 to 79) and the common extension (80 to 125), spelled as this program
// has always shown them.
const char* const kGenres[] = {"Blues",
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

}  // namespace

void loadGenreTable() {
    int code = 0;
    for (const char* name : kGenres) {
        CString text;
        text.Format("(%d)", code++);
        genreNameToCode[name] = text;
    }
    CString name, text;
    for (POSITION pos = genreNameToCode.GetStartPosition(); pos;) {
        genreNameToCode.GetNextAssoc(pos, name, text);
        genreCodeToName[text] = name;
    }
}

CString genreName(CString& text) {
    CString r = text;
    CString name;
    if (genreCodeToName.Lookup(r, name))
        return name;
    if (genreCodeToName.Lookup("(" + text + ")", name))
        return name;
    const int open = r.Find('(');
    const int close = r.Find(')');
    if (open >= 0 && close >= open + 2) {
        r = r.Mid(open, close - open + 1);
        if (genreCodeToName.Lookup(r, name))
            r = name;
    }
    return r;
}

void getGenreNames(CStringArray& names) {
    for (const char* name : kGenres) String::insertSortArray(names, name);
}
