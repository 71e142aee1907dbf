// What mutagen, the Python tag library, reads from a file: the oracle the tag readers are
// checked against. It runs Debian's python3 with python3-mutagen (a dependency of the
// benchmarks, installed by scripts/install-deps.sh).
#pragma once

#include <map>
#include <string>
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
