// Playlist files: names, m3u bytes, loading with missing files, Last and Previous, renames,
// deletes, old playlists and their move, and bad names and bad files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <filesystem>
#include <string>
#include <vector>

#include "library/MusicLib.h"
#include "platform/TextCodec.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/FileSizeLimit.h"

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
            lib.library().addSong(song("G", "Art", "Alb", name, path, "", ""));
        }
    }
    ~PlaylistFilesTest() override { lib.library().dirty = 0; }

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
        for (SongListNode* n = lib.playlist().first; n; n = n->next)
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
    lib.addSongToPlaylist(lib.library().songByFile(file("two")));
    lib.addSongToPlaylist(lib.library().songByFile(file("one")));
    lib.addSongToPlaylist(lib.library().songByFile(file("two")));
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
    lib.addSongToPlaylist(lib.library().songByFile(file("one")));
    ASSERT_EQ(lib.savePlaylist("Last"), 1);
    // No Last file before: Previous is kept.
    EXPECT_EQ(playlistBytes("Previous"), "/p/first\r\n");
    lib.addSongToPlaylist(lib.library().songByFile(file("two")));
    ASSERT_EQ(lib.savePlaylist("Last"), 1);
    EXPECT_EQ(playlistBytes("Previous"), (file("one") + "\r\n").str());
    EXPECT_EQ(playlistBytes("Last"), (file("one") + "\r\n" + file("two") + "\r\n").str());
    // The path form never rotates, also for "Last".
    ASSERT_EQ(lib.savePlaylist(first, "Last"), 1);
    EXPECT_EQ(playlistBytes("Previous"), (file("one") + "\r\n").str());
}

// A cleared playlist is saved as an empty "Last", which keeps the list before it as
// "Previous"; saving the empty list again (the close after the clear) keeps that "Previous",
// and the empty "Last" loads as an empty playlist without a word.
TEST_F(PlaylistFilesTest, AnEmptyLastIsSavedAndLoadsEmptyAndPreviousKeepsTheListBefore) {
    lib.addSongToPlaylist(lib.library().songByFile(file("one")));
    lib.addSongToPlaylist(lib.library().songByFile(file("two")));
    ASSERT_EQ(lib.savePlaylist("Last"), 1);
    const std::string list = playlistBytes("Last");
    lib.playlist().removeAll();
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_EQ(lib.savePlaylist("Last"), 1);
        EXPECT_EQ(playlistBytes("Last"), "");
        EXPECT_EQ(playlistBytes("Previous"), list);
    }
    lib.addSongToPlaylist(lib.library().songByFile(file("three")));
    CString errors;
    CString unreadable;
    EXPECT_EQ(lib.loadOwnPlaylist("Last", errors, unreadable), 0);
    EXPECT_EQ(unreadable, "");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(playlistFiles(), Texts{file("three").str()});
    EXPECT_EQ(prompter_.count(), 0u) << prompter_.last().text;
}

// A "Last" of the user's own that cannot be read (mode 000) restores nothing and says why;
// the next save, of the empty playlist, still keeps it as "Previous": nothing is lost.
TEST_F(PlaylistFilesTest, AnUnreadableLastIsKeptAsPreviousByTheNextSave) {
    const std::string list = (file("one") + "\r\n").str();
    writePlaylist("Last", list);
    const CString folder = dataDir() + "/playlists";
    const CString last = folder + "/Last.m3u";
    ASSERT_EQ(chmod(root_.path(), 0755), 0);
    ASSERT_EQ(chmod(dataDir(), 0755), 0);
    // The files are the user's own, as in a real data folder (when the tests run as root, the
    // user is "nobody").
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder, 65534, 65534), 0);
        ASSERT_EQ(chown(last, 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(last, 0), 0);
    {
        AsUnprivilegedUser user;
        CString errors;
        CString unreadable;
        EXPECT_EQ(lib.loadOwnPlaylist("Last", errors, unreadable), -1);
        EXPECT_EQ(unreadable, "cannot open " + last + ": Permission denied");
        EXPECT_EQ(lib.playlist().count, 0);
        EXPECT_EQ(lib.savePlaylist("Last"), 1);
    }
    EXPECT_EQ(playlistBytes("Last"), "");
    // (Kept as it was, at mode 000.)
    ASSERT_EQ(chmod(folder + "/Previous.m3u", 0600), 0);
    EXPECT_EQ(playlistBytes("Previous"), list);
    EXPECT_EQ(prompter_.count(), 0u) << prompter_.last().text;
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

TEST_F(PlaylistFilesTest, PlaylistsFollowTheDataFolderWhenItChanges) {
    writePlaylist("Old", file("one").str() + "\r\n");
    const CString moved = root_.path() + "/moved";
    fs::create_directories(moved.str());
    lib.setRunDbLocation(moved);
    EXPECT_EQ(names(), Texts{});
    lib.addSongToPlaylist(lib.library().songByFile(file("two")));
    ASSERT_EQ(lib.savePlaylist("New"), 1);
    EXPECT_EQ(TempDir::read(moved + "/playlists/New.m3u"), (file("two") + "\r\n").str());
    EXPECT_FALSE(fs::exists((dataDir() + "/playlists/New.m3u").str()));
    lib.setRunDbLocation("");
    EXPECT_EQ(names(), Texts{"Old"});
}

TEST_F(PlaylistFilesTest, LoadingReadsAnyLineEndsAndReportsWhatIsMissing) {
    const std::string ogg = (music() + "/real.ogg").str();
    fs::copy_file(fixture("tagged.ogg"), ogg);
    // A comment line names no file.
    writePlaylist("Mixed", (file("one") + "\n\n" + file("two") + "\r\r\n/gone/x.mp3\n#comment\n" +
                            ogg + "\n" + file("three") + " ")
                               .str());
    CString errors;
    EXPECT_EQ(lib.loadPlaylist("Mixed", errors), 1);
    EXPECT_EQ(playlistFiles(), (Texts{file("one").str(), file("two").str(), ogg}));
    EXPECT_EQ(errors, "not found: /gone/x.mp3\r\nnot found: " + file("three") + " \r\n");
    // The readable file went into the library as well.
    EXPECT_FALSE(lib.library().songByFile(ogg.c_str())->pairs().IsEmpty());

    CStringArray descriptions;
    CStringArray paths;
    std::vector<int> lengths;
    EXPECT_EQ(lib.getSongsInPlaylist("Mixed", descriptions, paths, lengths), 0);
    ASSERT_EQ(descriptions.GetSize(), 5);
    EXPECT_EQ(descriptions[0], "one by Art on Alb in G");
    EXPECT_EQ(descriptions[2], "X /gone/x.mp3");
    EXPECT_EQ(paths[4], file("three") + " ");
    EXPECT_EQ(descriptions[4], "X " + file("three") + " ");
    EXPECT_EQ(lengths.size(), 5u);
}

// A NUL byte refuses its own line only: the lines after it still load, at the start's own
// read of "Last" as in a loaded playlist, and the report shows the line whole.
TEST_F(PlaylistFilesTest, ANulByteRefusesItsLineAndNoMore) {
    const std::string bytes = file("one").str() + "\n" + file("two").str() + std::string(1, '\0') +
                              ".mp3\r\n" + file("three").str() + "\n";
    writePlaylist("Nul", bytes);
    writePlaylist("Last", bytes);
    const std::string shown = "not found: " + file("two").str() + "\\0.mp3\r\n";

    CString errors;
    EXPECT_EQ(lib.loadPlaylist("Nul", errors), 1);
    EXPECT_EQ(playlistFiles(), (Texts{file("one").str(), file("three").str()}));
    EXPECT_EQ(errors.str(), shown);

    lib.playlist().removeAll();
    CString unreadable;
    errors.Empty();
    EXPECT_EQ(lib.loadOwnPlaylist("Last", errors, unreadable), 1);
    EXPECT_EQ(playlistFiles(), (Texts{file("one").str(), file("three").str()}));
    EXPECT_EQ(errors.str(), shown);
    EXPECT_TRUE(unreadable.IsEmpty());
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
    EXPECT_EQ(lib.playlist().count, 0);
    EXPECT_EQ(lib.library().songCount, 3);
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
    // The existing text first, then the system's reason.
    const std::string text = prompter_.last().text.str();
    EXPECT_TRUE(text.starts_with(
        ("Unable to save playlist " + dataDir() + "/playlists/Keep.m3u\r\n").str()))
        << text;
    EXPECT_TRUE(text.ends_with(": Permission denied")) << text;
}

TEST_F(PlaylistFilesTest, ASaveCutShortByAFullDiskSaysWhy) {
    writePlaylist("Big", "old\r\n");
    CStringArray paths;
    for (int i = 0; i < 200; ++i) paths.Add(file("one") + CString('x', 100));
    // A file size limit stands for the full disk: writes past it fail as on a full disk.
    int saved{};
    {
        const FileSizeLimit full(4096);
        ASSERT_TRUE(full.set());
        saved = lib.savePlaylist(paths, "Big");
    }
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(playlistBytes("Big"), "old\r\n");
    EXPECT_EQ(prompter_.last().caption, "alert");
    const std::string text = prompter_.last().text.str();
    EXPECT_TRUE(
        text.starts_with(("Unable to save playlist " + dataDir() + "/playlists/Big.m3u\r\n").str()))
        << text;
    EXPECT_TRUE(text.ends_with(std::strerror(EFBIG))) << text;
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

namespace {

// The program's current folder for a scope.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const CString& folder) : old_(fs::current_path()) {
        fs::current_path(folder.str());
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;
    ~ScopedCurrentFolder() { fs::current_path(old_); }

private:
    fs::path old_;
};

}  // namespace

// Names that a plain m3u line cannot hold (line ends, bytes that are not UTF-8, trailing
// white space) and names that merely look odd: each is written so that the file stays
// UTF-8 text of CRLF lines, and reading it back gives the same playlist.
TEST_F(PlaylistFilesTest, OddFileNamesSurviveASaveAndALoad) {
    std::string deep = music().str();
    for (int i = 0; i < 12; ++i) deep += "/" + std::string(250, static_cast<char>('a' + i));
    fs::create_directories(deep);
    const char* const oddNames[] = {
        "new\nline.ogg",
        "carriage\rreturn.ogg",
        "both\r\nends.ogg",
        " leading space.ogg",
        "trailing space.ogg ",
        "trailing tab\t",
        "#hash first.ogg",
        "bad utf-8 \xff\xfe.ogg",
        "cut \xc3.ogg",
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x80\xae.ogg",  // Hebrew and a right-to-left mark
        "percent %41 plus+.ogg",
        "file:looks like a URL",
        "tab\tinside.ogg",
        "\x7f delete.ogg",
        "line\xe2\x80\xa8separator.ogg",
        "next\xc2\x85line.ogg",
    };
    Texts expected;
    for (const char* name : oddNames) expected.push_back(music().str() + "/" + name);
    expected.push_back(music().str() + "/" + std::string(255, 'L'));
    expected.push_back(deep + "/deep.ogg");
    lib.playlist().removeAll();
    for (const std::string& path : expected) {
        TempDir::write(path.c_str(), "not audio");
        ASSERT_EQ(lib.library().addSong(song("G", "Odd", "Names", "T", path.c_str())), 1) << path;
        lib.addSongToPlaylist(lib.library().songByFile(path.c_str()));
    }
    ASSERT_EQ(lib.savePlaylist("Last"), 1);

    const std::string bytes = playlistBytes("Last");
    EXPECT_TRUE(platform::isValidUtf8(bytes));
    Texts lines;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "the last line has no CRLF";
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), expected.size());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_TRUE(line.starts_with("/") || line.starts_with("file:///")) << line;
    }
    // Names a line holds as they are stay readable as they are.
    EXPECT_EQ(lines[3], expected[3]);
    EXPECT_EQ(lines[6], expected[6]);
    EXPECT_EQ(lines[9], expected[9]);
    EXPECT_EQ(lines[0], "file://" + music().str() + "/new%0Aline.ogg");

    lib.playlist().removeAll();
    CString errors;
    EXPECT_EQ(lib.loadPlaylist("Last", errors), 0) << errors;
    EXPECT_EQ(playlistFiles(), expected);
    CStringArray descriptions;
    CStringArray paths;
    std::vector<int> lengths;
    ASSERT_EQ(lib.getSongsInPlaylist("Last", descriptions, paths, lengths), 0);
    ASSERT_EQ(paths.GetSize(), static_cast<int>(expected.size()));
    for (int i = 0; i < paths.GetSize(); ++i) {
        EXPECT_EQ(paths[i].str(), expected[static_cast<size_t>(i)]);
        EXPECT_EQ(descriptions[i], "T by Odd on Names in G");
    }
}

// Relative lines name files beside the playlist file, as in every m3u reader; the program's
// current folder plays no part, and the library never gets a relative path.
TEST_F(PlaylistFilesTest, RelativeLinesAreTakenFromThePlaylistsFolder) {
    const CString folder = dataDir() + "/playlists";
    TempDir elsewhere;
    fs::create_directories((folder + "/sub").str());
    fs::create_directories((elsewhere.path() + "/real").str());
    fs::create_symlink((elsewhere.path() + "/real").str(), (folder + "/link").str());
    for (const CString& path : {folder + "/beside.ogg", folder + "/sub/x.ogg",
                                dataDir() + "/up.ogg", elsewhere.path() + "/through-link.ogg",
                                elsewhere.path() + "/cwd-only.ogg", music() + "/url name.ogg"})
        fs::copy_file(fixture("tagged.ogg"), path.str());
    // "link/../through-link.ogg" is the file beside the link's target, as the system opens it.
    writePlaylist("Rel",
                  "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:3,Artist - Title\r\nbeside.ogg\r\n"
                  "sub/x.ogg\r\n../up.ogg\r\n./sub/../beside.ogg\r\n"
                  "link/../through-link.ogg\r\ncwd-only.ogg\r\n"
                  "file://" +
                      music().str() +
                      "/url%20name.ogg\r\n"
                      "FILE://localhost" +
                      music().str() +
                      "/url%20name.ogg\r\n"
                      "file://server/share/x.ogg\r\nfile:///bad%zz.ogg\r\n"
                      "file:///nul%00.ogg\r\nhttp://radio.example/stream\r\n");
    ScopedCurrentFolder cwd(elsewhere.path());
    CString errors;
    EXPECT_EQ(lib.loadPlaylist("Rel", errors), 1);
    const std::string url = (music() + "/url name.ogg").str();
    EXPECT_EQ(playlistFiles(), (Texts{(folder + "/beside.ogg").str(), (folder + "/sub/x.ogg").str(),
                                      (dataDir() + "/up.ogg").str(), (folder + "/beside.ogg").str(),
                                      (folder + "/link/../through-link.ogg").str(), url, url}));
    EXPECT_EQ(errors, "not found: " + folder +
                          "/cwd-only.ogg\r\n"
                          "not found: file://server/share/x.ogg\r\n"
                          "not found: file:///bad%zz.ogg\r\n"
                          "not found: file:///nul%00.ogg\r\n"
                          "not found: http://radio.example/stream\r\n");
    EXPECT_TRUE(
        logHas("Playlist line names no file (not a local file): "
               "http://radio.example/stream"));
    for (int i = 0; i < lib.library().files.getSize(); ++i)
        EXPECT_EQ(lib.library().files.getAt(i)[0], '/') << lib.library().files.getAt(i);

    CStringArray descriptions;
    CStringArray paths;
    std::vector<int> lengths;
    ASSERT_EQ(lib.getSongsInPlaylist("Rel", descriptions, paths, lengths), 0);
    ASSERT_EQ(paths.GetSize(), 12);
    EXPECT_EQ(paths[5], folder + "/cwd-only.ogg");
    EXPECT_EQ(descriptions[5], "X " + folder + "/cwd-only.ogg");
    EXPECT_EQ(paths[0], folder + "/beside.ogg");
    EXPECT_NE(descriptions[0].Left(2), "X ");

    // A relative path is never read from the current folder, nor written to a playlist.
    EXPECT_EQ(lib.addFileToPlaylist("cwd-only.ogg"), 0);
    EXPECT_TRUE(logHas("Not a full path: cwd-only.ogg"));
    CStringArray relative;
    relative.Add("cwd-only.ogg");
    relative.Add(url.c_str());
    ASSERT_EQ(lib.savePlaylist(relative, "Rel2"), 1);
    EXPECT_EQ(playlistBytes("Rel2"), url + "\r\n");
    EXPECT_TRUE(logHas("savePlaylist: left out a path that is not absolute: cwd-only.ogg"));
}
