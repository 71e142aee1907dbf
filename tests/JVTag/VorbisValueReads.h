// The check both Vorbis comment formats (FLAC, Ogg) share: a file holding "NAME=value"
// comments has those values for mutagen, and reads as one text through the facade, under
// the tag key (a translated read) and under the comment's own name alike.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "tests/JVTag/MutagenOracle.h"

// One case of several comments of a field: the comments written, the tag key of a translated
// read and the text both reads give.
struct ValueRow {
    std::vector<std::string> comments;
    const char* key;
    const char* read;
};

// The cases every Vorbis comment format shares: each distinct value once, in the file's order,
// joined with "; ", whatever the case of the names; the track number and the date take their
// first value. Each format adds the comments of its own.
inline std::vector<ValueRow> sharedValueRows() {
    return {
        {{"ARTIST=A", "ARTIST=B"}, "TPE1", "A; B"},
        {{"ARTIST=Upper", "artist=lower"}, "TPE1", "Upper; lower"},
        {{"ARTIST=A", "ARTIST=B", "ARTIST=A"}, "TPE1", "A; B"},
        {{"ARTIST=", "ARTIST=B"}, "TPE1", "B"},
        {{"TITLE=One", "TITLE=Two"}, "TIT2", "One; Two"},
        {{"GENRE=Rock", "GENRE=Jazz", "GENRE=Blues"}, "TCON", "Rock; Jazz; Blues"},
        {{"TRACKNUMBER=3", "TRACKNUMBER=4"}, "TRCK", "3"},
        {{"DATE=2001", "DATE=1999"}, "TYER", "2001"},
    };
}

inline void expectValuesRead(const CString& path, const std::vector<std::string>& comments,
                             const char* key, const char* read) {
    const std::string name = comments.front().substr(0, comments.front().find('='));
    std::vector<std::string> written;
    for (const std::string& c : comments) written.push_back(c.substr(c.find('=') + 1));
    std::string lower;
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const MutagenReading reading = readWithMutagen(path.str());
    ASSERT_TRUE(reading.readable) << reading.error;
    EXPECT_EQ(reading.tags.at(lower), written);

    JVTag translated;
    ASSERT_EQ(translated.read(path, 1), 1) << translated.lastError();
    EXPECT_EQ(translated.get(key), read);
    JVTag named;
    ASSERT_EQ(named.read(path, 0), 1) << named.lastError();
    EXPECT_EQ(named.get(name.c_str()), read);
}
