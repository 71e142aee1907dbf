// What mutagen, the Python tag library, reads from a file: the oracle the tag readers are
// checked against. It runs Debian's python3 with python3-mutagen (a dependency of the
// benchmarks, installed by scripts/install-deps.sh).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct MutagenReading {
    bool readable = false;
    std::string error;   // mutagen's complaint when it could not read the file
    double length = -1;  // seconds, -1 when mutagen gives none
    // Lower-case names as mutagen's "easy" interfaces give them (title, artist, album,
    // genre, tracknumber, date); for WMA the ASF names are mapped to the same (Title, Author,
    // WM/AlbumTitle, WM/Genre, WM/TrackNumber, WM/Year), and WM/AlbumArtist to albumartist.
    std::map<std::string, std::vector<std::string>> tags;

    // The first value of the name, "" when there is none.
    std::string first(const std::string& name) const {
        const auto found = tags.find(name);
        return found == tags.end() || found->second.empty() ? "" : found->second.front();
    }
};

MutagenReading readWithMutagen(const std::string& path);

// The Vorbis comments of an Ogg Vorbis or FLAC file as mutagen reads them: every comment in
// file order, its name as stored (case kept) and its value; empty when mutagen cannot read
// the file (the test fails then).
std::vector<std::pair<std::string, std::string>> readCommentsWithMutagen(const std::string& path);

// Everything mutagen reads from the ID3 tags of an mp3 file, each tag on its own: the ID3v2
// tag's frames as mutagen upgrades them (TYER and TDAT become TDRC, TT2 becomes TIT2, ...)
// and the ID3v1 tag's fields as the frames mutagen makes of them. A frame is known by its
// HashKey ("TIT2", "COMM:desc:lang", "TXXX:desc") and compared by its repr, which holds
// its encoding and every value.
struct Id3Reading {
    std::string error;    // mutagen's complaint about the ID3v2 tag, "" when it read it
    std::string version;  // the ID3v2 tag's "2.2", "2.3" or "2.4"; "" without one
    std::map<std::string, std::string> v2;
    std::map<std::string, std::string> v1;
};

// The readings of several files in one run of mutagen, by path.
std::map<std::string, Id3Reading> readId3WithMutagen(const std::vector<std::string>& paths);
