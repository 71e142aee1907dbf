// Saves into a data folder that someone else has tampered with: symbolic links planted where
// the library, a playlist or an export is written, a folder the user may not write, and tag
// edits of files the user may not write or that the player is reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "library/DbFileSet.h"
#include "library/MusicLib.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/TaggedFiles.h"
#include "tests/support/PlantedLinks.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;

using taggedfiles::flacIsWhole;
using taggedfiles::flacTag;
using taggedfiles::haveFlacTools;

class HostileSavesTest : public LibraryFixture {
protected:
    HostileSavesTest() {
        setRegString("DbLocation", dataDir());
        lib.init(1);
        fs::create_directories(music().str());
        fs::create_directories(elsewhere().str());
        // The folders an ordinary user needs to reach.
        chmod(root_.path(), 0755);
    }
    ~HostileSavesTest() override { lib.library().dirty = 0; }

    CString music() const { return root_.path() + "/music"; }
    // Where a planted link leads: a file of someone else's.
    CString elsewhere() const { return root_.path() + "/elsewhere"; }

    CString addFile(const char* name, const char* from, const char* title) {
        return taggedfiles::addTagged(lib, music() + "/" + name, fixture(from), title);
    }
    static SongPtr edits(const char* key, const char* value) {
        SongPtr s(new CSong);
        s->set(key, value);
        return s;
    }
    // Plants a link at path that leads to a file of its own with known contents.
    CString plantLink(const CString& path, const char* victimName) {
        const CString victim = elsewhere() + "/" + victimName;
        TempDir::write(victim, "precious\n");
        fs::remove(path.str());
        fs::create_symlink(victim.str(), path.str());
        return victim;
    }

    mdb::MusicLib lib;
};

}  // namespace

// Another user who can write the data folder plants a link where the library, one of its
// side files or a playlist goes: to a private file of someone else's, to a device or to
// nothing. Each save sets the link aside (it names the link in the log) and makes its own file,
// 0600, where the program reads it; what the link led to keeps its contents and permissions.
TEST_F(HostileSavesTest, ALinkInTheDataFolderIsSetAsideAndItsTargetIsKept) {
    lib.library().addSong(song("G", "A", "B", "T", "/m/t.ogg"));
    ASSERT_EQ(lib.writeDb(), 0);
    fs::create_directories((dataDir() + "/playlists").str());
    fs::copy_file(fixture("untagged.ogg"), (music() + "/a.ogg").str());
    struct Case {
        const char* name;
        CString path;
        std::function<void()> save;
        bool stays = true;  // the file is there after the save
    };
    CStringArray paths;
    paths.Add("/m/t.ogg");
    CStringArray folders;
    folders.Add(music());
    CStringArray exclusions;
    auto saveLibrary = [&] { lib.library().dirty = 1, lib.writeDb(); };
    auto rebuild = [&] { EXPECT_EQ(lib.RebuildOnly(folders, exclusions), 0); };
    // After the rebuild the library holds a.ogg.
    auto editTags = [&] {
        SongList songs;
        songs.append(lib.library().songByFile(music() + "/a.ogg"));
        SongPtr edit(new CSong);
        edit->set("TIT2", "New");
        CString errors;
        lib.modifyID3(nullptr, &songs, edit, &errors);
    };
    const std::vector<Case> cases = {
        {"store", dataFile("Jukovant.jv"), saveLibrary},
        {"file list", dataFile("Jukovant.jvfls"), saveLibrary},
        {"tags", dataFile("Jukovant.jvtgs"), saveLibrary},
        {"journal", DbFileSet::journalPath(dataDir()), saveLibrary, false},
        {"playlist", dataDir() + "/playlists/P.m3u",
         [&] { EXPECT_EQ(lib.savePlaylist(paths, "P"), 1); }},
        // "Last" keeps the file it replaces as "Previous": a link at either name is set
        // aside, and a link in place of "Last" is not kept.
        {"last", dataDir() + "/playlists/Last.m3u",
         [&] {
             lib.addSongToPlaylist(lib.library().songByFile("/m/t.ogg"));
             EXPECT_EQ(lib.savePlaylist("Last"), 1);
             EXPECT_FALSE(
                 fs::exists(fs::symlink_status((dataDir() + "/playlists/Previous.m3u").str())));
         }},
        {"previous", dataDir() + "/playlists/Previous.m3u",
         [&] { EXPECT_EQ(lib.savePlaylist("Last"), 1); }},
        // What a rebuild writes besides the library.
        {"scan marker", dataFile("Jukovant.jvlastsearch"), rebuild},
        {"pending scan marker", dataFile("Jukovant.jvlastsearch.new"), rebuild, false},
        {"devices", dataFile("Jukovant.jvdevs"), rebuild},
        {"tag edit note", dataFile("Jukovant.jvedit"), editTags, false},
    };
    const testsupport::PlantedLinks links(elsewhere());
    for (const Case& c : cases) {
        for (const testsupport::LinkTarget& target : links.targets()) {
            SCOPED_TRACE(std::string(c.name) + ", link to a " + target.kind);
            testsupport::PlantedLinks::plant(c.path, target);
            const size_t logBefore = logText().size();
            c.save();
            EXPECT_FALSE(lib.lastSaveFailed());
            testsupport::PlantedLinks::expectSetAside(c.path, target, logText().substr(logBefore),
                                                      c.stays);
            links.expectTargetsUntouched();
        }
    }
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, 1);
    EXPECT_EQ(prompter_.count(), 0u);
}

// An export truncates its files in place, so a link at an output name is refused with the
// reason and both the link and the file it leads to stay as they were. (A link to a
// character device such as /dev/full is still written through: a device has no contents.)
TEST_F(HostileSavesTest, AnExportRefusesALinkAtItsOutputName) {
    lib.library().addSong(song("G", "A", "B", "T", "/m/t.ogg"));
    TempDir::write(root_.path() + "/t.htm",
                   "<html><JV-HEAD-END-ALBUM-BEGIN>[<JV-ALBUM>]<JV-SONGS>[end]"
                   "<JV-ALBUM-END-SONG-BEGIN><JV-SONG><JV-SONG-END></html>");
    ExportOptions options;
    options.folder = root_.path() + "/out/";
    options.fileName = "lib";
    options.templatePath = root_.path() + "/t.htm";
    options.song = options.csv = options.html = 1;
    for (const char* ext : {"csv", "htm"}) {
        SCOPED_TRACE(ext);
        fs::remove_all((root_.path() + "/out").str());
        fs::create_directories((root_.path() + "/out").str());
        for (const bool dangling : {false, true}) {
            const CString link = root_.path() + "/out/lib." + ext;
            const CString victim = plantLink(link, "export-victim");
            if (dangling)
                fs::remove(victim.str());
            prompter_.clear();
            lib.preExport(options);
            ASSERT_EQ(prompter_.count(), 1u);
            EXPECT_EQ(prompter_.last().caption, "Error");
            EXPECT_EQ(
                prompter_.last().text,
                link + " is unwriteable.\r\n" + link +
                    " is a symbolic link to another file; the export does not write through it");
            EXPECT_TRUE(logHas("The export cannot open " + link.str() + ": " + link.str() +
                               " is a symbolic link to another file"));
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link.str())));
            if (dangling)
                EXPECT_FALSE(fs::exists(fs::symlink_status(victim.str())));
            else
                EXPECT_EQ(TempDir::read(victim), "precious\n");
        }
    }
}

// With the data folder (and its playlists folder) not writable for the user, saves fail with
// the system's reason, the old files stay as they were, and the program carries on.
TEST_F(HostileSavesTest, AReadOnlyDataFolderKeepsTheOldFilesAndSaysWhy) {
    lib.library().addSong(song("G", "A", "B", "T", "/m/t.ogg"));
    ASSERT_EQ(lib.writeDb(), 0);
    CStringArray paths;
    paths.Add("/m/t.ogg");
    ASSERT_EQ(lib.savePlaylist(paths, "P"), 1);
    std::vector<std::string> before;
    const std::vector<CString> names = {dataFile("Jukovant.jv"), dataFile("Jukovant.jvfls"),
                                        dataFile("Jukovant.jvtgs"), dataDir() + "/playlists/P.m3u"};
    for (const CString& name : names) before.push_back(TempDir::read(name));
    lib.library().addSong(song("G", "A", "B", "U", "/m/u.ogg"));
    paths.Add("/m/u.ogg");
    {
        ASSERT_EQ(chmod(dataDir(), 0555), 0);
        ASSERT_EQ(chmod(dataDir() + "/playlists", 0555), 0);
        AsUnprivilegedUser user;
        lib.writeDb();
        EXPECT_TRUE(lib.lastSaveFailed());
        EXPECT_EQ(lib.savePlaylist(paths, "P"), 0);
        // A second try fails the same way instead of looping or crashing.
        lib.writeDb();
        EXPECT_TRUE(lib.lastSaveFailed());
    }
    chmod(dataDir(), 0755);
    chmod(dataDir() + "/playlists", 0755);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(TempDir::read(names[i]), before[i]) << names[i];
    }
    EXPECT_TRUE(logHas("Permission denied"));
    for (const auto& entry : fs::directory_iterator(dataDir().str())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
    }
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, 1);
}

// Another user's library in a shared data folder, kept 0600 by its owner: this user may write
// the folder but not read the files. They are whole as far as anyone knows, so they are
// neither set aside as damaged nor saved over; the library starts empty and says why.
TEST_F(HostileSavesTest, ALibraryThisUserMayNotReadIsLeftAsItIs) {
    lib.library().addSong(song("G", "A", "B", "T", "/m/t.ogg"));
    ASSERT_EQ(lib.writeDb(), 0);
    const std::vector<CString> names = {dataFile("Jukovant.jv"), dataFile("Jukovant.jvfls"),
                                        dataFile("Jukovant.jvtgs")};
    // Unreadable to the user, whether the tests run as root (then as "nobody") or not.
    std::vector<std::string> before;
    for (const CString& name : names) {
        before.push_back(TempDir::read(name));
        ASSERT_EQ(chmod(name, 0), 0);
    }
    ASSERT_EQ(chmod(dataDir(), 0777), 0);
    {
        AsUnprivilegedUser user;
        mdb::MusicLib other;
        other.setRunDbLocation(dataDir());
        other.init(0);
        EXPECT_EQ(other.library().songCount, 0);
        other.library().addSong(song("G", "A", "B", "U", "/m/u.ogg"));
        other.writeDb();
        EXPECT_TRUE(other.lastSaveFailed());
        EXPECT_NE(other.library().lastError.Find("cannot be read: Permission denied; it is not "
                                                 "replaced"),
                  -1)
            << other.library().lastError.str();
        other.library().dirty = 0;
    }
    chmod(dataDir(), 0755);
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(chmod(names[i], 0600), 0);
        EXPECT_EQ(TempDir::read(names[i]), before[i]);
    }
    for (const auto& entry : fs::directory_iterator(dataDir().str())) {
        EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos)
            << entry.path();
    }
    bool told = false;
    for (const std::string& text : boxTexts()) {
        told = told ||
               (text.find("Jukovant.jv cannot be read: Permission denied.") != std::string::npos &&
                text.find("is left as it is") != std::string::npos);
    }
    EXPECT_TRUE(told);
}

// A tag edit through the window's path on a file the user may not write: refused with the
// file named, and the file unchanged, also when the question before it was not asked.
TEST_F(HostileSavesTest, ATagEditOfAReadOnlyFileSaysWhyAndLeavesItWhole) {
    for (const char* name : {"a.flac", "b.ogg", "c.mp3"}) {
        SCOPED_TRACE(name);
        const char* from = std::string(name).ends_with("flac")  ? "untagged.flac"
                           : std::string(name).ends_with("ogg") ? "untagged.ogg"
                                                                : "tagged-v23.mp3";
        const CString path = addFile(name, from, "Old");
        const std::string bytes = TempDir::read(path);
        ASSERT_EQ(chmod(music(), 0777), 0);
        ASSERT_EQ(chmod(path, 0444), 0);
        SongList songs;
        songs.append(lib.library().songByFile(path));
        CString errors;
        {
            AsUnprivilegedUser user;
            lib.modifyID3(nullptr, &songs, edits("TIT2", "New"), &errors);
        }
        EXPECT_NE(errors.Find(path), -1) << errors;
        EXPECT_EQ(TempDir::read(path), bytes);
        EXPECT_EQ(lib.library().songByFile(path)->get("TIT2", FALSE), "Old");
        fs::remove(path.str());
        lib.library().removeSong(lib.library().songByFile(path));
    }
}

// The player reads the FLAC file while an edit rewrites it, once within its padding and once
// growing its metadata past it: the file the player holds open reads whole to its end, and
// the file on disk is whole with the new title.
TEST_F(HostileSavesTest, EditingTheFlacFileThatPlaysKeepsBothReadersWhole) {
    if (!haveFlacTools())
        GTEST_SKIP() << "the flac tools are not installed";
    const CString path = addFile("playing.flac", "stereo.flac", "Old");
    for (const CString& title : {CString("Short"), CString('L', 6000)}) {
        SCOPED_TRACE(title.GetLength());
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        char head[4096];
        ASSERT_GT(read(fd, head, sizeof head), 0);
        EXPECT_EQ(lib.preModifyID3(song("Rock", "", "", "", ""), edits("TIT2", title)), 1);
        // What the player goes on reading, from its own descriptor.
        std::string seen;
        ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
        char chunk[65536];
        for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) seen.append(chunk, n);
        close(fd);
        const CString copy = root_.path() + "/seen.flac";
        TempDir::write(copy, seen);
        EXPECT_TRUE(flacIsWhole(copy));
        EXPECT_TRUE(flacIsWhole(path));
        EXPECT_TRUE(flacTag(path, "TITLE") == "TITLE=" + title.str() + "\n");
        EXPECT_TRUE(lib.library().songByFile(path)->get("TIT2", FALSE) == title);
    }
}

// A tag edit when the data folder is read-only: the file takes the new tags, the library's
// save fails with the reason and leaves the saved library as it was, and the next start
// loads that library.
TEST_F(HostileSavesTest, ATagEditWithAReadOnlyDataFolderKeepsTheSavedLibraryWhole) {
    const CString path = addFile("a.ogg", "untagged.ogg", "Old");
    ASSERT_EQ(lib.writeDb(), 0);
    const std::string jv = readData("Jukovant.jv");
    ASSERT_EQ(chmod(music(), 0777), 0);
    ASSERT_EQ(chmod(path, 0666), 0);
    // The user's own library, which the user may read.
    for (const char* name : {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"})
        ASSERT_EQ(chmod(dataFile(name), 0644), 0);
    ASSERT_EQ(chmod(dataDir(), 0555), 0);
    SongList songs;
    songs.append(lib.library().songByFile(path));
    CString errors;
    {
        AsUnprivilegedUser user;
        lib.modifyID3(nullptr, &songs, edits("TIT2", "New"), &errors);
        lib.writeDb();
    }
    chmod(dataDir(), 0755);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(lib.lastSaveFailed());
    EXPECT_TRUE(logHas("Permission denied"));
    EXPECT_EQ(readData("Jukovant.jv"), jv);
    JVTag tag;
    ASSERT_EQ(tag.read(path, 1), 1);
    EXPECT_EQ(tag.get("TIT2"), "New");
    // Each failed save is shown with its reason; the next start shows nothing.
    ASSERT_FALSE(boxTexts().empty());
    for (const std::string& text : boxTexts()) {
        EXPECT_TRUE(text.starts_with("Unable to save Jukovant database") &&
                    text.ends_with(": Permission denied"))
            << text;
    }
    const size_t boxes = prompter_.count();
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, 1);
    EXPECT_EQ(prompter_.count(), boxes);
}
