// Playlist files: names, m3u bytes, loading with missing files, Last and Previous, renames,
// deletes, old playlists and their move, and bad names and bad files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/MusicLib.h"
#include "tests/library/LibraryFixture.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

class PlaylistFilesTest : public LibraryFixture {
protected:
    PlaylistFilesTest() {
        setRegString("DbLocation", dataDir());
        lib.init(1);
        fs::create_directories(music().str());
        for (const char* name : {"one", "two", "three"}) {
            const CString path = music() + "/" + name + ".ogg";
            TempDir::write(path, "not audio");
            lib.library.addSong(song("G", "Art", "Alb", name, path, "", ""));
        }
    }
    ~PlaylistFilesTest() override { lib.library.dirty = 0; }

    CString music() const { return root_.path() + "/music"; }
    CString file(const char* name) const { return music() + "/" + name + ".ogg"; }
    std::string playlistBytes(const char* name) const {
        return TempDir::read(dataDir() + "/playlists/" + name + ".m3u");
    }
    void writePlaylist(const char* name, const std::string& bytes) {
        fs::create_directories((dataDir() + "/playlists").str());
        TempDir::write(dataDir() + "/playlists/" + name + ".m3u", bytes);
    }
    Texts playlistFiles() {
        Texts out;
        for (SongListNode* n = lib.playlist.first; n; n = n->next)
            out.push_back(n->song->get("FILE", FALSE).str());
        return out;
    }
    Texts names() {
        CStringArray list;
        lib.getPlaylistNames(list);
        Texts out;
        for (int i = 0; i < list.GetSize(); ++i) out.push_back(list[i].str());
        return out;
    }

    mdb::MusicLib lib;
};

}  // namespace

TEST_F(PlaylistFilesTest, SavedPlaylistsAreFullPathsWithCrLf) {
    lib.addSongToPlaylist(lib.library.songByFile(file("two")));
    lib.addSongToPlaylist(lib.library.songByFile(file("one")));
    lib.addSongToPlaylist(lib.library.songByFile(file("two")));
    ASSERT_EQ(lib.savePlaylist("Mix"), 1);
    EXPECT_EQ(playlistBytes("Mix"),
              (file("two") + "\r\n" + file("one") + "\r\n" + file("two") + "\r\n").str());
    CStringArray paths;
    paths.Add("/x/Café ☕.mp3");
    ASSERT_EQ(lib.savePlaylist(paths, "Utf"), 1);
    EXPECT_EQ(playlistBytes("Utf"), "/x/Café ☕.mp3\r\n");
    SongList empty;
    ASSERT_EQ(lib.savePlaylist(empty, "Empty"), 1);
    EXPECT_EQ(playlistBytes("Empty"), "");
    // Nothing but the playlists is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator((dataDir() + "/playlists").str()))
        ++entries;
    EXPECT_EQ(entries, 3);
}

TEST_F(PlaylistFilesTest, LastRotatesIntoPreviousOnlyWhenThereIsALast) {
    CStringArray first;
    first.Add("/p/first");
    ASSERT_EQ(lib.savePlaylist(first, "Previous"), 1);
    lib.addSongToPlaylist(lib.library.songByFile(file("one")));
    ASSERT_EQ(lib.savePlaylist("Last"), 1);
    // No Last file before: Previous is kept.
    EXPECT_EQ(playlistBytes("Previous"), "/p/first\r\n");
    lib.addSongToPlaylist(lib.library.songByFile(file("two")));
    ASSERT_EQ(lib.savePlaylist("Last"), 1);
    EXPECT_EQ(playlistBytes("Previous"), (file("one") + "\r\n").str());
    EXPECT_EQ(playlistBytes("Last"), (file("one") + "\r\n" + file("two") + "\r\n").str());
    // The path form never rotates, also for "Last".
    ASSERT_EQ(lib.savePlaylist(first, "Last"), 1);
    EXPECT_EQ(playlistBytes("Previous"), (file("one") + "\r\n").str());
}

TEST_F(PlaylistFilesTest, NamesComeLastPreviousThenByteOrder) {
    for (const char* name : {"b", "Zed", "a", "last", "Previous", "Last"}) writePlaylist(name, "");
    fs::create_directories((dataDir() + "/playlists/Dir.m3u").str());
    EXPECT_EQ(names(), (Texts{"Last", "Previous", "Zed", "a", "b", "last"}));
    ListRows rows;
    lib.getPlaylistNames(rows);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2].text, "Zed");
}

TEST_F(PlaylistFilesTest, LoadingReadsAnyLineEndsAndReportsWhatIsMissing) {
    const std::string ogg = (music() + "/real.ogg").str();
    fs::copy_file(fixture("tagged.ogg"), ogg);
    writePlaylist("Mixed", (file("one") + "\n\n" + file("two") + "\r\r\n/gone/x.mp3\n#comment\n" +
                            ogg + "\n" + file("three") + " ")
                               .str());
    CString errors;
    EXPECT_EQ(lib.loadPlaylist("Mixed", errors), 1);
    EXPECT_EQ(playlistFiles(), (Texts{file("one").str(), file("two").str(), ogg}));
    EXPECT_EQ(errors, "not found: /gone/x.mp3\r\nnot found: #comment\r\nnot found: " +
                          file("three") + " \r\n");
    // The readable file went into the library as well.
    EXPECT_FALSE(lib.library.songByFile(ogg.c_str())->pairs().IsEmpty());

    CStringArray descriptions;
    CStringArray paths;
    std::vector<int> lengths;
    EXPECT_EQ(lib.getSongsInPlaylist("Mixed", descriptions, paths, lengths), 0);
    ASSERT_EQ(descriptions.GetSize(), 6);
    EXPECT_EQ(descriptions[0], "one by Art on Alb in G");
    EXPECT_EQ(descriptions[2], "X /gone/x.mp3");
    EXPECT_EQ(paths[5], file("three") + " ");
    EXPECT_EQ(descriptions[5], "X " + file("three") + " ");
    EXPECT_EQ(lengths.size(), 6u);
}

TEST_F(PlaylistFilesTest, UnreadablePlaylistsSayWhyAndChangeNothing) {
    CString errors;
    // The folder does not exist yet.
    EXPECT_EQ(lib.loadPlaylist("None", errors), -1);
    EXPECT_EQ(prompter_.last().caption, "alert");
    EXPECT_EQ(prompter_.last().text,
              "Unable to read playlist " + dataDir() + "/playlists/None.m3u");
    // A folder named like a playlist, and a playlist of garbage bytes and a huge line.
    fs::create_directories((dataDir() + "/playlists/Dir.m3u").str());
    EXPECT_EQ(lib.loadPlaylist("Dir", errors), -1);
    std::string garbage(70000, 'x');
    garbage += "\n\xff\xfe\x01\n/dev/null\n" + music().str() + "\n";
    writePlaylist("Garbage", garbage);
    EXPECT_EQ(lib.loadPlaylist("Garbage", errors), 1);
    EXPECT_EQ(lib.playlist.count, 0);
    EXPECT_EQ(lib.library.songCount, 3);
}

TEST_F(PlaylistFilesTest, NamesCannotLeaveThePlaylistFolder) {
    TempDir::write(dataDir() + "/outside.m3u", "keep\r\n");
    CStringArray paths;
    paths.Add("/x");
    for (const char* bad : {"../outside", "a/b", ".hidden", ""}) {
        EXPECT_EQ(lib.savePlaylist(paths, bad), 0) << bad;
        EXPECT_EQ(lib.renamePlaylist(bad, "ok", 1), -1) << bad;
        lib.deletePlaylist(bad);
    }
    EXPECT_EQ(TempDir::read(dataDir() + "/outside.m3u"), "keep\r\n");
    EXPECT_TRUE(logHas("Refused playlist name: ../outside"));
}

TEST_F(PlaylistFilesTest, RenamesReportTheirRealResult) {
    writePlaylist("A", "a\r\n");
    writePlaylist("B", "b\r\n");
    EXPECT_EQ(lib.renamePlaylist("A", "B", 0), 0);
    EXPECT_EQ(lib.renamePlaylist("A", "A", 1), 1);  // its own name: nothing lost
    EXPECT_EQ(playlistBytes("A"), "a\r\n");
    EXPECT_EQ(lib.renamePlaylist("A", "A", 0), 1);
    EXPECT_EQ(lib.renamePlaylist("Missing", "C", 1), -1);
    EXPECT_EQ(lib.renamePlaylist("A", "B", 1), 1);
    EXPECT_EQ(playlistBytes("B"), "a\r\n");
    EXPECT_FALSE(fs::exists((dataDir() + "/playlists/A.m3u").str()));
    EXPECT_EQ(lib.renamePlaylist("B", "C", 0), 1);
    EXPECT_EQ(names(), Texts{"C"});
    lib.deletePlaylist("C");
    lib.deletePlaylist("C");
    EXPECT_EQ(names(), Texts{});
}

TEST_F(PlaylistFilesTest, AFailedSaveKeepsTheOldPlaylist) {
    writePlaylist("Keep", "old\r\n");
    CStringArray paths;
    paths.Add("/new");
    {
        AsUnprivilegedUser user;
        chmod((dataDir() + "/playlists").c_str(), 0555);
        EXPECT_EQ(lib.savePlaylist(paths, "Keep"), 0);
        chmod((dataDir() + "/playlists").c_str(), 0755);
    }
    EXPECT_EQ(playlistBytes("Keep"), "old\r\n");
    EXPECT_EQ(prompter_.last().text,
              "Unable to save playlist " + dataDir() + "/playlists/Keep.m3u");
}

TEST_F(PlaylistFilesTest, OldPlaylistsAreConvertedOnceAndMoved) {
    // With a path; without one (found by its labels); unknown labels; a cut last entry.
    const std::string entries = std::string("G\0Art\0Alb\0one\0", 14) + file("two").str() +
                                std::string("\0junk\r\n", 7) +
                                std::string("G\0Art\0Alb\0three\0\r\n", 18) +
                                std::string("X\0Y\0Z\0W\0\n", 9) + std::string("G\0Art\0Al", 8);
    TempDir::write(dataDir() + "/Jukovant_Playlist_Old.jvp", entries);
    TempDir::write(dataDir() + "/Jukovant_Playlist_Empty.jvp", "");
    TempDir::write(dataDir() + "/Jukovant.files", "old list");
    lib.MovePlaylistsToDir();
    EXPECT_EQ(playlistBytes("Old"), (file("two") + "\r\n" + file("three") + "\r\n").str());
    EXPECT_EQ(playlistBytes("Empty"), "");
    EXPECT_TRUE(fs::exists((dataDir() + "/playlists/Old.jvp").str()));
    EXPECT_FALSE(fs::exists((dataDir() + "/Jukovant_Playlist_Old.jvp").str()));
    EXPECT_EQ(readData("Jukovant.jvfls"), "old list");
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().caption, "Notice");
    EXPECT_NE(prompter_.last().text.Find("standard m3u format and placed in\r\n\r\n" + dataDir() +
                                         "/playlists"),
              -1);
    EXPECT_TRUE(logHas("moved  " + dataDir().str() + "/Jukovant_Playlist_Empty.jvp  to  "));
    lib.MovePlaylistsToDir();
    EXPECT_EQ(prompter_.count(), 1u);
}
