// Audio files for the library tests that edit, delete or save beside real files: a fixture
// copied and tagged, added to a library, and the flac tools as an oracle for FLAC files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "JVTag/JVTag.h"
#include "library/MusicLib.h"
#include "platform/CString.h"
#include "tests/support/Process.h"

namespace taggedfiles {

// Copies the audio fixture `from` to path, tags it (genre Rock, artist Band, album First,
// the title given) and adds it to lib. The path.
inline CString addTagged(mdb::MusicLib& lib, const CString& path, const std::string& from,
                         const char* title) {
    std::filesystem::copy_file(from, path.str(), std::filesystem::copy_options::overwrite_existing);
    JVTag tag(path);
    tag.set("TCON", "Rock");
    tag.set("TPE1", "Band");
    tag.set("TALB", "First");
    tag.set("TIT2", title);
    EXPECT_EQ(tag.write(), 1) << path.c_str();
    EXPECT_EQ(lib.addSongToDb(nullptr, mdb::MusicLib::createSongFromFile(path), path), 1);
    return path;
}

inline bool haveFlacTools() {
    return access("/usr/bin/flac", X_OK) == 0 && access("/usr/bin/metaflac", X_OK) == 0;
}

// Whether the flac tool finds the file whole (its frames and checksums).
inline bool flacIsWhole(const CString& path) {
    return runProcess({"/usr/bin/flac", "-t", "-s", "--", path.str()}).status == 0;
}

// metaflac's line for the tag, "NAME=value\n"; empty without one.
inline std::string flacTag(const CString& path, const char* name) {
    return runProcess({"/usr/bin/metaflac", std::string("--show-tag=") + name, path.str()}).out;
}

}  // namespace taggedfiles
