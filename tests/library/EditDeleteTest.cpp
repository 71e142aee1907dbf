// Tag edits written back into real audio files, and deletes from the library, with their
// questions answered by the scripted prompter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "library/MusicLib.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

class EditDeleteTest : public LibraryFixture {
protected:
    EditDeleteTest() {
        setRegString("DbLocation", dataDir());
        lib.init(1);
        fs::create_directories(music().str());
    }

    CString music() const { return root_.path() + "/music"; }
    // A copy of a fixture, tagged through the tag library, read into the library.
    CString addFile(const char* name, const char* from, const char* genre, const char* artist,
                    const char* album, const char* title) {
        const CString path = music() + "/" + name;
        fs::copy_file(fixture(from), path.str(), fs::copy_options::overwrite_existing);
        JVTag tag(path);
        for (const auto& [key, value] : {std::pair{"TCON", genre}, std::pair{"TPE1", artist},
                                         std::pair{"TALB", album}, std::pair{"TIT2", title}}) {
            if (*value)
                tag.set(key, value);
        }
        if (*genre || *artist || *album || *title) {
            EXPECT_EQ(tag.write(), 1) << name;
        }
        EXPECT_EQ(lib.addSongToDb(nullptr, mdb::MusicLib::createSongFromFile(path), path), 1);
        return path;
    }
    // What jvtag shows of a file.
    static std::string jvtag(const CString& path) {
        const ProcessResult r = runProcess({JVTAG_BINARY, path.str()});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    static SongPtr edits(const char* key, const char* value) {
        SongPtr s(new CSong);
        s->set(key, value);
        return s;
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const auto& box : prompter_.boxes()) out.push_back(box.caption.str());
        return out;
    }
    Texts genreRows() {
        ListRows rows;
        lib.getGenres(rows);
        Texts out;
        for (const ListRow& r : rows) out.push_back(r.text.str());
        return out;
    }

    mdb::MusicLib lib;
};

}  // namespace

TEST_F(EditDeleteTest, AGenreEditIsWrittenIntoTheFilesAndTheLibraryFollows) {
    const CString ogg = addFile("a.ogg", "untagged.ogg", "Rock", "Band", "First", "Song A");
    const CString flac = addFile("b.flac", "untagged.flac", "Rock", "Band", "First", "");
    const CString other = addFile("c.ogg", "untagged.ogg", "Jazz", "Else", "Other", "Song C");
    lib.addSongToPlaylist(lib.library().songByFile(flac));
    lib.addSongToPlaylist(lib.library().songByFile(other));
    ASSERT_EQ(lib.library().songByFile(flac)->get("TIT2", FALSE), flac);  // stand-in title
    lib.writeDb();

    ASSERT_EQ(lib.preModifyID3(song("Rock", "", "", "", ""), edits("TCON", "Pop")), 1);
    ASSERT_EQ(captions(), Texts{"Confirmation"});
    EXPECT_EQ(prompter_.last().text,
              "The following files will be modified.\r\nClick OK to continue or Cancel to "
              "abort.\r\n\r\nChange:\r\nGenre   From:\tRock\r\n        To:\tPop\r\n\r\n" +
                  flac + "\r\n" + ogg + "\r\n");
    // The files hold the new genre; the FLAC file's missing title stays missing.
    JVTag tag;
    ASSERT_EQ(tag.read(flac, 1), 1);
    EXPECT_EQ(tag.get("TCON"), "Pop");
    EXPECT_EQ(tag.get("TIT2"), "");
    EXPECT_EQ(tag.get("TPE1"), "Band");
    const std::string shown = jvtag(ogg);
    EXPECT_NE(shown.find("Pop"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Song A"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(ogg.str() + "\n"), std::string::npos) << shown;
    // The library, the playlist and the statistics follow, also after a reload.
    // The emptied genre is gone from the lists.
    EXPECT_EQ(genreRows(), (Texts{"Pop", "Jazz", " all"}));
    EXPECT_EQ(lib.playlist().first->song->get("TCON", FALSE), "Pop");
    EXPECT_EQ(lib.playlist().last->song->get("TCON", FALSE), "Jazz");
    EXPECT_EQ(lib.getStatistics(), "2 Genres, 2 Artists, 2 Albums, 3 Songs");
    EXPECT_TRUE(logHas("modifyID3: updated " + ogg.str()));
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songByFile(ogg)->get("TCON", FALSE), "Pop");
    EXPECT_EQ(reloaded.library().songCount, 3);
}

TEST_F(EditDeleteTest, QuestionsRefuseOrCancelAndNothingIsWritten) {
    const CString a = addFile("a.ogg", "untagged.ogg", "Rock", "Band", "First", "A");
    const CString b = addFile("b.ogg", "untagged.ogg", "Rock", "Band", "First", "B");
    const std::string before = TempDir::read(a);
    {
        // The user may reach both files and write a, not b.
        chmod(root_.path(), 0755);
        chmod(a, 0666);
        chmod(b, 0444);
        AsUnprivilegedUser user;
        EXPECT_EQ(lib.preModifyID3(song("Rock", "", "", "", ""), edits("TPE1", "New")), 0);
    }
    EXPECT_EQ(prompter_.last().caption, "Can't perform edit");
    EXPECT_EQ(prompter_.last().text,
              "The following file(s) are unwriteable.\r\nEdit not performed.\r\n\r\n" + b +
                  ": Permission denied\r\n");
    // Both writable now, the edit asks, and the answer cancels it.
    chmod(b, 0644);
    prompter_.addAnswer(0);
    EXPECT_EQ(lib.preModifyID3(song("Rock", "", "", "", ""), edits("TPE1", "New")), 0);
    EXPECT_TRUE(logHas("Edit cancelled"));
    EXPECT_EQ(TempDir::read(a), before);
    // " unknown" as a new value is no change; nothing is written.
    EXPECT_EQ(lib.preModifyID3(song("Rock", "", "", "", ""), edits("TPE1", " unknown")), 1);
    EXPECT_EQ(TempDir::read(a), before);
    EXPECT_EQ(lib.library().songByFile(a)->get("TPE1", FALSE), "Band");
}

TEST_F(EditDeleteTest, AFileGoneBeforeItsWriteIsReportedAndTheOthersAreWritten) {
    const CString a = addFile("a.ogg", "untagged.ogg", "Rock", "Band", "First", "A");
    const CString b = addFile("b.ogg", "untagged.ogg", "Rock", "Band", "First", "B");
    SongList songs;
    lib.searchForMp3s(songs, song("Rock", "", "", "", ""));
    fs::remove(b.str());
    CString errors;
    lib.modifyID3(nullptr, &songs, edits("TALB", "Second"), &errors);
    EXPECT_EQ(errors, b + " is unreadable\r\n");
    EXPECT_EQ(lib.library().songByFile(a)->get("TALB", FALSE), "Second");
    EXPECT_EQ(lib.library().songByFile(b)->get("TALB", FALSE), "First");
}

TEST_F(EditDeleteTest, ASearchIsPutBackBeforeAnEditAndTheSavedFilesAgree) {
    addFile("a.ogg", "untagged.ogg", "Rock", "Band", "First", "Alpha");
    const CString b = addFile("b.ogg", "untagged.ogg", "Jazz", "Else", "Other", "Beta");
    lib.writeDb();
    lib.SearchSetup();
    ASSERT_EQ(lib.Search("alpha"), 1);
    ASSERT_EQ(lib.preModifyID3(song("Jazz", "", "", "", ""), edits("TIT2", "Gamma")), 1);
    EXPECT_EQ(lib.library().songByFile(b)->get("TIT2", FALSE), "Gamma");
    lib.SearchCancel();
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, 2);
    EXPECT_EQ(reloaded.getStatistics(), "2 Genres, 2 Artists, 2 Albums, 2 Songs");
}

TEST_F(EditDeleteTest, DeletingAGenreAsksNamesItAndKeepsTheFiles) {
    const CString a = addFile("a.ogg", "untagged.ogg", "Rock", "Band", "First", "A");
    // A count taken long ago must not make one genre "the whole library".
    lib.countStatistics();
    ASSERT_EQ(lib.songTotal(), 1);
    addFile("b.ogg", "untagged.ogg", "Jazz", "Else", "Other", "B");
    addFile("c.ogg", "untagged.ogg", "Jazz", "Else", "Other", "C");
    lib.writeDb();
    CStringArray paths;
    prompter_.addAnswer(0);
    EXPECT_EQ(lib.preDeleteSong(song("Rock", "", "", "", ""), &paths), 0);
    EXPECT_TRUE(logHas("Delete from Library cancelled"));
    ASSERT_EQ(paths.GetSize(), 1);
    EXPECT_EQ(prompter_.last().text,
              "Are you sure you want to delete\r\n\r\nGenre:\t\"Rock\"\r\nArtist:\t\"All\"\r\n"
              "Album:\t\"All\"\r\nTitle:\t\"All\"\r\n(1 files) from the library?\r\n"
              "They will not be removed from disk.\r\n\r\n");
    EXPECT_EQ(lib.preDeleteSong(song("Rock", "", "", "", ""), &paths), 1);
    EXPECT_TRUE(fs::exists(a.str()));
    EXPECT_TRUE(fs::exists(dataFile("Jukovant.jv").str()));
    EXPECT_EQ(lib.getStatistics(), "1 Genres, 1 Artists, 1 Albums, 2 Songs");
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, 2);
    EXPECT_TRUE(reloaded.library().songByFile(a)->pairs().IsEmpty());

    // What is left is recognised as everything: the database files go.
    EXPECT_EQ(lib.preDeleteSong(song("Jazz", "", "", "", ""), &paths), 1);
    EXPECT_NE(prompter_.last().text.Find("delete\r\n\r\nall (2 files) from the library?"), -1);
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jv").str()));
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jvfls").str()));
    EXPECT_EQ(lib.library().songCount, 0);
}
