// The place a run keeps while songs play (PlaceFile): written whole and read back, file names of
// any byte but NUL included; everything else found at its name is no place, said in the log,
// and never waited on or followed.
#include "player/playback/PlaceFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

TEST(PlaceFileTest, APlaceRoundTripsWhateverItsFileIsNamed) {
    TempDir home;
    const PlaceFile file(home.file("place"));
    for (const char* name : {"/music/a.mp3", "/music/line\nbreak\r.mp3", "/music/ü 夏 🎵.flac",
                             "/music/trailing space .ogg"}) {
        ASSERT_TRUE(file.write({4, name, 61.25}));
        PlaceFile::Place read;
        ASSERT_TRUE(file.read(read)) << name;
        EXPECT_EQ(read.row, 4);
        EXPECT_EQ(read.file, name);
        EXPECT_DOUBLE_EQ(read.seconds, 61.25);
    }
    // Nothing open is a place too: the next start then resumes nothing.
    ASSERT_TRUE(file.write({-1, "", 0}));
    PlaceFile::Place none{3, "x", 1};
    ASSERT_TRUE(file.read(none));
    EXPECT_EQ(none.row, -1);
    EXPECT_TRUE(none.file.IsEmpty());
    // New, the file is the user's alone; removed, nothing is read and nothing is said.
    struct stat st {};
    ASSERT_EQ(stat(file.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    file.remove();
    testsupport::LogCapture log;
    EXPECT_FALSE(file.read(none));
    EXPECT_EQ(log.text(), "");
}

TEST(PlaceFileTest, AnythingElseAtItsNameIsNoPlaceAndSaysWhy) {
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"no line end", "1 2000"},
        {"no file line", "1 2000\n"},
        {"letters", "one 2000\n/a.mp3\n"},
        {"a row past an int", "2147483648 0\n/a.mp3\n"},
        {"a negative time", "1 -5\n/a.mp3\n"},
        {"a time past the store's", "1 2147483648\n/a.mp3\n"},
        {"a NUL", std::string("1 5\n/a\0b.mp3\n", 13)},
        {"a line cut short", "1 5\n/a.mp3"},
        {"too large", "1 5\n/" + std::string(PlaceFile::kMaxBytes, 'a') + "\n"},
    };
    TempDir home;
    const PlaceFile file(home.file("place"));
    for (const auto& c : damaged) {
        TempDir::write(file.path(), c.bytes);
        testsupport::LogCapture log;
        PlaceFile::Place place;
        EXPECT_FALSE(file.read(place)) << c.what;
        EXPECT_EQ(log.linesStarting("Resume: the place of the last run in").size(), 1u) << c.what;
    }
    // A FIFO, a folder and a link at the name: refused at once, the link not followed.
    ASSERT_EQ(std::remove(file.path().c_str()), 0);
    const CString target = home.file("target");
    TempDir::write(target, "0 1000\n/a.mp3\n");
    for (const char* what : {"fifo", "folder", "link"}) {
        const std::string kind = what;
        if (kind == "fifo")
            ASSERT_EQ(mkfifo(file.path().c_str(), 0600), 0);
        else if (kind == "folder")
            ASSERT_EQ(mkdir(file.path().c_str(), 0700), 0);
        else
            ASSERT_EQ(symlink(target.c_str(), file.path().c_str()), 0);
        testsupport::LogCapture log;
        PlaceFile::Place place;
        EXPECT_FALSE(file.read(place)) << what;
        EXPECT_EQ(log.linesStarting("Resume: the place of the last run cannot be read").size(),
                  1u)
            << what << "\n"
            << log.text();
        if (kind == "folder")
            ASSERT_EQ(rmdir(file.path().c_str()), 0);
        else
            ASSERT_EQ(unlink(file.path().c_str()), 0);
    }
    // A write where no file can be made fails with the reason in the log (a file stands where
    // its folder should).
    TempDir::write(home.file("notafolder"), "");
    const PlaceFile nowhere(home.file("notafolder") + "/place");
    testsupport::LogCapture log;
    EXPECT_FALSE(nowhere.write({0, "/a.mp3", 1}));
    EXPECT_FALSE(nowhere.write({0, "/a.mp3", 31}));
    EXPECT_EQ(log.linesStarting("Resume: the place could not be stored:").size(), 1u) << log.text();
    // Once the folder is there, a write works and says so.
    ASSERT_EQ(std::remove(home.file("notafolder").c_str()), 0);
    ASSERT_EQ(mkdir(home.file("notafolder").c_str(), 0700), 0);
    EXPECT_TRUE(nowhere.write({0, "/a.mp3", 61}));
    EXPECT_EQ(log.linesStarting("Resume: the place is stored again").size(), 1u);
}

}  // namespace
