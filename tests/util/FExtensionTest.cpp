#include "util/FExtension.h"

#include <gtest/gtest.h>

TEST(FExtensionTest, SplitsAtTheLastDotAfterTheFirstCharacter) {
    struct Case {
        const char* path;
        const char* filename;
        const char* ext;
    } cases[] = {
        {"/one/two/three.txt", "/one/two/three", "txt"},
        {"/music/Album.Live.2005.flac", "/music/Album.Live.2005", "flac"},
        {"archive.tar.gz", "archive.tar", "gz"},
        {"Cover.PNG", "Cover", "PNG"},  // case is kept
        {"song.", "song", ""},
        {"name", "", ""},
        {"/music/rock/name", "", ""},
        {".m3u", "", ""},  // a leading dot does not count
        {"", "", ""},
        {".", "", ""},
        {"..", ".", ""},
        {"/music/.hidden", "/music/", "hidden"},  // only the whole path's first character
        {"/my.dir/readme", "/my", "dir/readme"},  // folders are searched too
        {"/my.dir/song.mp3", "/my.dir/song", "mp3"},
    };
    for (const Case& c : cases) {
        const FExtension split(c.path);
        EXPECT_EQ(split.filename(), c.filename) << c.path;
        EXPECT_EQ(split.ext(), c.ext) << c.path;
    }
}
