// The scans, on real audio files in a temporary music folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "library/DataFolderLeftovers.h"
#include "library/MusicLib.h"
#include "platform/Paths.h"
#include "player/commands/ScanCommand.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/ScanRun.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"
#include "util/WindowlessProgressDialog.h"

namespace {

using Labels = std::vector<std::string>;
namespace fs = std::filesystem;

// What the scan showed on its progress dialog, kept beyond the dialog's life.
struct DialogRecord {
    // Holds each title in the order it was set, so a test can compare the whole sequence, and an
    // empty list shows that no dialog got as far as a title.
    std::vector<std::string> titles;
    // Upper end of the last range set. For the scan it is the number of files found, 5 in the test
    // of the complete rebuild.
    int rangeHigh = 0;
    // Last position reported. A scan that went through to its end leaves it equal to rangeHigh.
    int pos = 0;
};

// A progress dialog that records what it is shown and lets a test act when the scan reports
// a title or a position (on the scan's thread).
class WatchedDialog : public WindowlessProgressDialog {
public:
    // Keeps a reference to the record, which must therefore outlive the dialog. ScanTest passes
    // its own member, since the dialog itself belongs to whoever asked the factory for it.
    WatchedDialog(BOOL allowAbort, DialogRecord& record)
        : WindowlessProgressDialog(allowAbort), record(record) {}
    // The base class and the record are brought up to date before the hook runs, so a hook sees
    // the new title in both and may set aborted on the dialog it is given.
    void setTitle(const CString& text) override {
        WindowlessProgressDialog::setTitle(text);
        record.titles.push_back(text.str());
        if (onTitle)
            onTitle(*this, text.str());
    }
    void setRange(int low, int high) override {
        WindowlessProgressDialog::setRange(low, high);
        record.rangeHigh = high;
    }
    // Works in the same order as setTitle: base class, record, hook. A hook that aborts at
    // position 3 therefore leaves 3 in the record.
    void setPos(int pos) override {
        WindowlessProgressDialog::setPos(pos);
        record.pos = pos;
        if (onPos)
            onPos(*this, pos);
    }
    DialogRecord& record;
    // Both hooks may be empty and are then skipped. They run inside the scan's own call, so state
    // that a hook shares with a tag reader on another thread needs a lock.
    std::function<void(WatchedDialog&, const std::string&)> onTitle;
    std::function<void(WatchedDialog&, int)> onPos;
};

// Gives each test a library working in a temporary data folder, an existing but empty music folder
// already in the folder list, and dialogs that leave their record in shown. Tests add files, run a
// scan through lib or ScanCommand and then compare songs, boxes, log and saved files.
class ScanTest : public LibraryFixture {
protected:
    // The data folder is put into the settings before init, so lib works in it. The second
    // MusicLib that many tests create for reloading finds the same folder through the same
    // setting, without being told.
    ScanTest() {
        setRegString("DbLocation", dataDir());
        lib.init(0);
        // Called for each dialog that a scan opens. The hooks are copied into the dialog at that
        // moment, so a test has to set onTitle and onPos before it starts the scan; setting them
        // later reaches only the next dialog.
        lib.setProgressDialogs([this](BOOL allowAbort) {
            // Clears what an earlier dialog left, so the record describes the latest one. The
            // object is assigned to and stays where it is, which keeps the reference held by a
            // dialog valid.
            shown = DialogRecord();
            auto dialog = std::make_unique<WatchedDialog>(allowAbort, shown);
            dialog->onTitle = onTitle;
            dialog->onPos = onPos;
            return std::unique_ptr<ProgressDialog>(std::move(dialog));
        });
        fs::create_directories(music().str());
        folders.Add(music());
    }

    CString music() const { return root_.path() + "/music"; }
    // The name may contain subfolders, as in "Rock/Sine Artist/Album/01.ogg", and the file need
    // not exist. Tests also use it to build paths for folders and exclusions.
    CString musicFile(const std::string& name) const { return music() + "/" + name.c_str(); }

    // A copy of a fixture at music/name, with the given tags written into it (through the
    // program's own tag library); empty values are left out.
    CString addFile(const std::string& name, const char* from, const char* genre = "",
                    const char* artist = "", const char* album = "", const char* title = "",
                    const char* track = "") {
        // Calling this again for the same name replaces the file, tags included, and gives it a
        // new modification time. The tests of changed files rely on that, and then set the time
        // themselves where it has to lie at an exact distance from the last search.
        const CString path = musicFile(name);
        fs::create_directories(fs::path(path.str()).parent_path());
        fs::copy_file(fixture(from), path.str(), fs::copy_options::overwrite_existing);
        // With no tag value given, the tag is not opened at all and the copy stays byte for byte
        // the fixture. A call with "untagged.ogg" and no further arguments thus gives a file
        // without any tag field.
        if (*genre || *artist || *album || *title || *track) {
            JVTag tag(path);
            // The keys are ID3v2 frame names, and they are used for Ogg and FLAC files as well:
            // the tag library takes the same keys whatever the format.
            const std::pair<const char*, const char*> fields[] = {{"TCON", genre},
                                                                  {"TPE1", artist},
                                                                  {"TALB", album},
                                                                  {"TIT2", title},
                                                                  {"TRCK", track}};
            for (const auto& [key, value] : fields) {
                if (*value)
                    tag.set(key, value);
            }
            // EXPECT is needed here, because the fatal ASSERT macros of GoogleTest return without
            // a value and do not compile in a function that returns one.
            EXPECT_EQ(tag.write(), 1) << name;
        }
        return path;
    }
    // Sets access and modification time to the same whole second. A failure reported by the ASSERT
    // ends this helper but not the calling test, which goes on with the old time.
    static void setModified(const CString& path, time_t when) {
        struct utimbuf times {
            when, when
        };
        ASSERT_EQ(utime(path, &times), 0) << path;
    }

    // The titles of every song, each once, in byte order of their files.
    Labels songs() {
        // Goes through the file list, not through genre and album lists, where " all" would show a
        // song again. The title is the stored one: for a song without a title that is the full
        // path of its file, not the short name shown to the user.
        Labels out;
        for (int i = 0; i < lib.library().files.getSize(); ++i)
            out.push_back(
                lib.library().songByFile(lib.library().files.getAt(i))->get("TIT2", FALSE).str());
        return out;
    }
    // Captions come in the order the boxes were shown, counted from the start of the test or from
    // the last prompter_.clear(). Comparing the whole list also proves that no further box came
    // up.
    Labels boxCaptions() const {
        Labels out;
        for (const auto& box : prompter_.boxes()) out.push_back(box.caption.str());
        return out;
    }

    mdb::MusicLib lib;
    CStringArray folders;
    CStringArray exclusions;
    // Describes the latest dialog only, and stays readable after the scan has destroyed that
    // dialog.
    DialogRecord shown;
    // Stay set until a test changes them, so one assignment covers all later scans of the same
    // test.
    std::function<void(WatchedDialog&, const std::string&)> onTitle;
    std::function<void(WatchedDialog&, int)> onPos;
};

}  // namespace

// Of the eight files made here five count: 01.ogg, 02.FLAC (the extension matches in either case),
// 03.ogg, untagged.ogg and broken.flac. The .txt file, the dot file and the file in the dot folder
// are passed over.
TEST_F(ScanTest, CompleteRebuildReadsEveryAudioFileOfTheTree) {
    addFile("Rock/Sine Artist/Album/01.ogg", "untagged.ogg", "Rock", "Sine Artist", "Album", "One",
            "1");
    addFile("Rock/Sine Artist/Album/02.FLAC", "untagged.flac", "Rock", "Sine Artist", "Album",
            "Two", "2");
    // "(8)" is the ID3 notation for a numbered genre and has to come out as Jazz. No track number
    // is given, and the song still counts as completely tagged: the summary reports only
    // untagged.ogg and broken.flac as incomplete.
    addFile("Jazz/Björk/Ælbum/03.ogg", "untagged.ogg", "(8)", "Björk", "Ælbum", "Þrjú");
    addFile("loose/untagged.ogg", "untagged.ogg");
    addFile("loose/notes.ogg.txt", "untagged.ogg");
    addFile(".hidden/04.ogg", "untagged.ogg", "Rock", "X", "Y", "Hidden");
    addFile("Rock/.05.ogg", "untagged.ogg", "Rock", "X", "Y", "Dot file");
    // The first 300 bytes of a FLAC file still look like one by name and beginning, but the tag
    // can no longer be read.
    TempDir::write(musicFile("loose/broken.flac"),
                   TempDir::read(fixture("tagged.flac")).substr(0, 300));

    // Answers are queued before the run, as the question comes up inside it. 1 accepts and 0
    // declines.
    prompter_.addAnswer(1);
    ASSERT_EQ(ScanCommand(lib).run(folders, exclusions, mdb::ScanKind::kCompleteRebuild), 1);
    ASSERT_EQ(boxCaptions(), (Labels{"Confirmation", "Search Results"}));
    EXPECT_EQ(prompter_.boxes()[0].text,
              "Search the music folders below for all music and\r\nrebuild Library from "
              "scratch?\r\n\r\n" +
                  music() + "\r\n");
    EXPECT_TRUE(prompter_.boxes()[0].showCancel);
    const std::string summary =
        "Searched for audio files - complete database build.\r\n5 new files added.\r\n"
        "\r\n5 audio files found, 2 had incomplete audio tags.\r\nThey show up as \"unknown\" in "
        "the Jukovant Library\r\nso that you may easily identify them and edit.";
    // Compares only the beginning, because the elapsed time that follows differs from run to run.
    // The rest is matched by pattern below.
    EXPECT_EQ(prompter_.last().text.str().substr(0, summary.size()), summary);
    // The time the scan took, however loaded the machine.
    EXPECT_TRUE(std::regex_match(prompter_.last().text.str().substr(summary.size()),
                                 std::regex("\r\n\r\nElapsed time: \\d\\d:[0-5]\\d:[0-5]\\d")))
        << prompter_.last().text.str().substr(summary.size());
    EXPECT_EQ(shown.titles, (Labels{"Searching folders for audio files", "Adding music..."}));
    EXPECT_EQ(shown.rangeHigh, 5);
    EXPECT_EQ(shown.pos, 5);

    // Files are added in byte order of their paths; lists keep the newest first.
    EXPECT_EQ(labels(lib.library().genres()), (Labels{" unknown", "Rock", " all", "Jazz"}));
    // 01.ogg is added before 02.FLAC, so "Two" stands above "One". In the genre list the same rule
    // puts " unknown" above "Rock" and that above "Jazz", since upper case sorts before lower case
    // in bytes: Jazz/, Rock/, loose/.
    EXPECT_EQ(labels(lib.library().titles("Rock", "Sine Artist", "Album")), (Labels{"Two", "One"}));
    EXPECT_EQ(labels(lib.library().titles(" all", " all", "Ælbum")), (Labels{"Þrjú"}));
    // A file whose tag cannot be read keeps its path, under " unknown".
    EXPECT_EQ(lib.library().songByFile(musicFile("loose/broken.flac"))->get("TCON", FALSE),
              " unknown");
    EXPECT_TRUE(logHas("Cannot read the audio tag of " + musicFile("loose/broken.flac").str()));
    EXPECT_TRUE(logHas(
        musicFile("loose/untagged.ogg").str() +
        ": audio tag missing field(s), added as: ' unknown /  unknown /  unknown / untagged'"));
    // The genres are Rock, Jazz and " unknown". The " all" row of the genre list is not counted,
    // hence 3 and not 4.
    EXPECT_EQ(lib.getStatistics(), "3 Genres, 3 Artists, 3 Albums, 5 Songs");

    // A second library reads the data folder afresh, so equal numbers show that the scan saved its
    // result and did not just keep it in memory.
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, 5);
    EXPECT_EQ(reloaded.getStatistics(), lib.getStatistics());
    // A finished scan leaves its marker under the final name and none under the ".new" name, which
    // would be the sign of an interrupted one.
    EXPECT_TRUE(fs::exists(dataFile("Jukovant.jvlastsearch").str()));
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jvlastsearch.new").str()));
}

// Every song has a name: one whose tag holds no title, or whose tag cannot be read, is
// listed, played and described by its file's name, whatever its format.
TEST_F(ScanTest, ASongWithoutATitleIsNamedByItsFileInEveryFormat) {
    // Made here by ffmpeg without metadata of its own; one mp3 has an ID3v2 tag without a
    // title, the other no tag at all.
    const struct {
        const char* name;
        // Options for this one output. They have to stand before the output's file name, because
        // ffmpeg applies options to the file that follows them.
        std::vector<std::string> options;
    } made[] = {
        {"plain.mp3", {"-id3v2_version", "0", "-write_xing", "0"}},
        {"artist only.mp3", {"-id3v2_version", "3", "-metadata", "artist=Someone"}},
        {"vorbis.ogg", {"-c:a", "libvorbis"}},
        {"windows.wma", {"-c:a", "wmav2"}},
        {"lossless.flac", {}},
        {"Caf\xC3\xA9.v2.ogg", {"-c:a", "libvorbis"}},
    };
    for (const auto& m : made) {
        // One second of a mono sine tone. "-map_metadata -1" drops metadata from the input and
        // "+bitexact" keeps ffmpeg from writing its own version into the file, so the tag holds
        // just what a case asks for.
        std::vector<std::string> args = {
            "/usr/bin/ffmpeg", "-v", "error",           "-y",       "-f",
            "lavfi",           "-i", "sine=duration=1", "-ac",      "1",
            "-map_metadata",   "-1", "-fflags",         "+bitexact"};
        args.insert(args.end(), m.options.begin(), m.options.end());
        args.push_back(musicFile(m.name).str());
        const ProcessResult r = runProcess(args);
        ASSERT_EQ(r.status, 0) << m.name << ": " << r.err;
    }
    // The four letters are the marker that opens every FLAC stream. No metadata block follows, so
    // there is no tag to read.
    TempDir::write(musicFile("broken.flac"), "fLaC but nothing more");

    ASSERT_EQ(lib.RebuildOnly(folders, exclusions), 0);
    ListRows rows;
    // The artist has to be " all", because "artist only.mp3" does have an artist while the other
    // files are filed under " unknown". Genre and album are missing from every one of them.
    lib.getSongs(" unknown", " all", " unknown", rows);
    // This local list hides the fixture's dialog record of the same name for the rest of the test.
    Labels shown;
    for (const auto& row : rows) shown.push_back(row.text.str());
    // Sorting makes the comparison independent of the order in which the library lists its newest
    // songs. Only the last extension is taken off a name, so "Café.v2.ogg" becomes "Café.v2", and
    // its capital C sorts first.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (Labels{"Caf\xC3\xA9.v2", "artist only", "broken", "lossless", "plain",
                             "vorbis", "windows"}));

    // The playlist and the status line show the song's description, MPRIS its shown title.
    const SongPtr song = lib.library().songByFile(musicFile("artist only.mp3"));
    // Stops the test when the song is missing, since the lines below dereference the pointer.
    ASSERT_TRUE(song);
    EXPECT_EQ(song->shownTitle(), "artist only");
    EXPECT_EQ(song->description(), "artist only by Someone on  unknown in  unknown");
    for (const char* name : {"plain.mp3", "vorbis.ogg", "windows.wma", "lossless.flac"}) {
        SCOPED_TRACE(name);
        const SongPtr untitled = lib.library().songByFile(musicFile(name));
        ASSERT_TRUE(untitled);
        // The library keeps the path as the title, as it always has for FLAC.
        EXPECT_EQ(untitled->get("TIT2", FALSE), musicFile(name));
        // The playlist keeps the order of adding, which is why the expected lines follow this loop
        // and not the alphabet.
        lib.addSongToPlaylist(untitled);
    }
    ListRows playlist;
    lib.displayPlaylist(playlist);
    Labels lines;
    for (const auto& row : playlist) lines.push_back(row.text.str());
    EXPECT_EQ(lines, (Labels{"plain by  unknown on  unknown in  unknown",
                             "vorbis by  unknown on  unknown in  unknown",
                             "windows by  unknown on  unknown in  unknown",
                             "lossless by  unknown on  unknown in  unknown"}));
    // A missing title is a missing field, as the search's summary counts it.
    EXPECT_TRUE(logHas(musicFile("plain.mp3").str() +
                       ": audio tag missing field(s), added as: ' unknown /  unknown /  unknown / "
                       "plain'"));
}

// The exclusion equals the music folder itself, so the walk ends where it starts. A rebuild that
// finds nothing this way is still a valid result and is saved as an empty library, unlike one
// whose music folders are all missing.
TEST_F(ScanTest, AnExcludedFolderListBuildsAnEmptyLibrary) {
    addFile("a.ogg", "tagged.ogg");
    exclusions.Add(music());
    const CString summary = scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    EXPECT_EQ(
        summary,
        "Searched for audio files - complete database build.\r\nNo new/modified files found.\r\n");
    EXPECT_TRUE(logHas("excluded " + music().str()));
    EXPECT_EQ(readData("Jukovant.jv").size(), 100u);
    // The length has to be given, since a string made from the literal alone would end at its
    // first zero byte and be empty.
    EXPECT_EQ(readData("Jukovant.jvfls"), std::string("\0\0", 2));
}

// An exclusion may name a folder, which leaves out everything below it, or a single file. Both
// kinds are logged with their path.
TEST_F(ScanTest, ExclusionsInsideTheTreeAreSkipped) {
    addFile("keep/a.ogg", "untagged.ogg", "G", "A", "B", "Kept");
    addFile("skip/b.ogg", "untagged.ogg", "G", "A", "B", "Folder excluded");
    addFile("keep/c.ogg", "untagged.ogg", "G", "A", "B", "File excluded");
    exclusions.Add(musicFile("skip"));
    exclusions.Add(musicFile("keep/c.ogg"));
    scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    EXPECT_EQ(songs(), (Labels{"Kept"}));
    EXPECT_TRUE(logHas("excluded " + musicFile("skip").str()));
    EXPECT_TRUE(logHas("excluded " + musicFile("keep/c.ogg").str()));
}

// The two numbers of the summary count different things. The file is met twice, through music and
// through music/sub, giving "2 audio files found", but its path enters the library once, giving "1
// new files added".
TEST_F(ScanTest, OverlappingFoldersFindAFileTwiceButAddItOnce) {
    addFile("sub/a.ogg", "untagged.ogg", "G", "A", "B", "Once");
    folders.Add(musicFile("sub"));
    EXPECT_EQ(scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild),
              "Searched for audio files - complete database build.\r\n1 new files added.\r\n"
              "\r\nAll 2 audio files found with good/complete audio tags\r\n");
    EXPECT_EQ(songs(), (Labels{"Once"}));
    EXPECT_EQ(lib.library().songCount, 1);
}

// Checks the three cases of a search side by side: b.ogg is newer than the marker and is read
// again, d.ogg is unknown and is added, c.ogg is known but gone and is dropped. The summary speaks
// of 2 audio files because a.ogg is not read at all.
TEST_F(ScanTest, SearchForNewFilesAddsChangedAndNewAndDropsRemovedOnes) {
    const CString kept = addFile("a.ogg", "untagged.ogg", "G", "A", "B", "Kept");
    const CString changed = addFile("b.ogg", "untagged.ogg", "G", "A", "B", "Before");
    const CString removed = addFile("c.ogg", "untagged.ogg", "G", "A", "B", "Removed");
    scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    ASSERT_EQ(songs(), (Labels{"Kept", "Before", "Removed"}));
    const time_t past = std::time(nullptr) - 100;
    // The modification time of this marker is what the search compares files with. Setting it 100
    // seconds back leaves room for times on both sides without waiting in the test.
    setModified(dataFile("Jukovant.jvlastsearch"), past);
    // With the marker at past, files at past - 10 count as unchanged since the last search.
    for (const CString& file : {kept, changed, removed}) setModified(file, past - 10);

    addFile("d.ogg", "untagged.ogg", "G", "A", "B", "New");
    addFile("b.ogg", "untagged.ogg", "G", "A", "B", "After");
    // The copy above carries the current time. Setting it to past + 10 keeps it newer than the
    // marker by a fixed distance, so the result does not hang on the clock's resolution.
    setModified(changed, past + 10);
    fs::remove(removed.str());
    const CString summary = scanSummary(lib, folders, exclusions, mdb::ScanKind::kNewOrModified);
    EXPECT_EQ(summary,
              "Searched for new/modified audio files.\r\n1 new files added.\r\n"
              "1 modified files and re-added.\r\n1 missing files removed.\r\n"
              "\r\nAll 2 audio files found with good/complete audio tags\r\n");
    EXPECT_EQ(songs(), (Labels{"Kept", "After", "New"}));
    // The changed song is added again under its new title. Three rows for three songs show that
    // its old row "Before" is gone.
    EXPECT_EQ(files(lib.library().titles(" all", " all", "B")).size(), 3u);
    mdb::MusicLib reloaded;
    reloaded.init(0);
    // Neither the two scans nor the second library's loading has shown a box: scans started
    // through the library ask nothing.
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(reloaded.library().songCount, 3);
    // The marker now holds this scan's start.
    struct stat st {};
    ASSERT_EQ(stat(dataFile("Jukovant.jvlastsearch"), &st), 0);
    EXPECT_GT(st.st_mtime, past);
}

// The walk tells which known files are still there; the files it does not meet (excluded
// ones here) are looked at one by one. A search that changes nothing saves nothing.
TEST_F(ScanTest, SearchForNewFilesLooksOnlyAtKnownFilesTheWalkDidNotMeet) {
    addFile("a.ogg", "untagged.ogg", "G", "A", "B", "Met");
    addFile("skip/b.ogg", "untagged.ogg", "G", "A", "B", "Excluded but there");
    const CString gone = addFile("skip/c.ogg", "untagged.ogg", "G", "A", "B", "Excluded and gone");
    scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    // The folder is excluded only after its songs are in the library. An exclusion keeps the walk
    // out but does not remove known songs, so b.ogg stays, while c.ogg goes because its file no
    // longer exists.
    exclusions.Add(musicFile("skip"));
    fs::remove(gone.str());
    EXPECT_EQ(scanSummary(lib, folders, exclusions, mdb::ScanKind::kNewOrModified),
              "Searched for new/modified audio files.\r\nNo new/modified files found.\r\n"
              "1 missing files removed.\r\n");
    EXPECT_EQ(songs(), (Labels{"Met", "Excluded but there"}));

    // The inode is compared instead of the modification time, as two saves within the same second
    // could carry equal times in st_mtime.
    struct stat before {};
    ASSERT_EQ(stat(dataFile("Jukovant.jv"), &before), 0);
    EXPECT_EQ(scanSummary(lib, folders, exclusions, mdb::ScanKind::kNewOrModified),
              "Searched for new/modified audio files.\r\nNo new/modified files found.\r\n");
    struct stat after {};
    ASSERT_EQ(stat(dataFile("Jukovant.jv"), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // a save replaces the file
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, 2);
}

// Without a marker there is no time to compare with, so a known path is passed over whatever its
// age. The library goes on showing "Kept" for a.ogg although the file now holds another title, and
// only b.ogg is read.
TEST_F(ScanTest, SearchForNewFilesWithoutAMarkerOnlyAddsNewFiles) {
    addFile("a.ogg", "untagged.ogg", "G", "A", "B", "Kept");
    scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    fs::remove(dataFile("Jukovant.jvlastsearch").str());
    addFile("a.ogg", "untagged.ogg", "G", "A", "B", "Changed but not seen");
    addFile("b.ogg", "untagged.ogg", "G", "A", "B", "New");
    EXPECT_EQ(scanSummary(lib, folders, exclusions, mdb::ScanKind::kNewOrModified),
              "Searched for new/modified audio files.\r\n1 new files added.\r\n"
              "\r\nAll 1 audio files found with good/complete audio tags\r\n");
    EXPECT_EQ(songs(), (Labels{"Kept", "New"}));
}

TEST_F(ScanTest, AddMusicOfAKnownFolderReadsNothing) {
    addFile("a.ogg", "untagged.ogg", "G", "A", "B", "Kept");
    scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    // Empties the log, because the rebuild above has already written "createSongFromFile" lines
    // that would hide whether the second scan read a tag.
    std::filesystem::resize_file(logPath().str(), 0);
    ASSERT_EQ(ScanCommand(lib).run(folders, exclusions, mdb::ScanKind::kAddMusic), 1);
    EXPECT_EQ(boxCaptions(), (Labels{"Search Results"}));  // no question first
    // The two lines are 20 and 30 characters long, line ends included. The elapsed time that
    // follows them is cut off.
    EXPECT_EQ(prompter_.last().text.Left(50),
              "Added audio files.\r\nNo new/modified files found.\r\n");
    EXPECT_FALSE(logHas("createSongFromFile"));
}

// Both ways out come before the scan starts and return 0. A declined question leaves neither
// marker nor database behind, and an empty folder list brings a message instead of a question.
TEST_F(ScanTest, DecliningOrNoFoldersChangesNothing) {
    addFile("a.ogg", "untagged.ogg", "G", "A", "B", "T");
    prompter_.addAnswer(0);
    EXPECT_EQ(ScanCommand(lib).run(folders, exclusions, mdb::ScanKind::kNewOrModified), 0);
    EXPECT_EQ(boxCaptions(), (Labels{"Confirmation"}));
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jvlastsearch").str()));
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jv").str()));

    CStringArray none;
    EXPECT_EQ(ScanCommand(lib).run(none, exclusions, mdb::ScanKind::kCompleteRebuild), 0);
    EXPECT_EQ(prompter_.last().caption, "Search");
    EXPECT_EQ(prompter_.last().text, "You must enter at least one directory in Settings.");
}

// The rebuild is stopped once before it has added a file and once in the middle. In both cases the
// library in memory must return to the saved six songs, with database and marker on disk
// untouched.
TEST_F(ScanTest, AnAbortedRebuildKeepsTheLibraryOnDisk) {
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i);
        addFile("f" + n + ".ogg", "untagged.ogg", "G", "A", "B", ("T" + n).c_str());
    }
    scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    const std::string jv = readData("Jukovant.jv");
    // An old, round time makes it plain whether the marker was touched: any scan that finished
    // would give it a recent one.
    setModified(dataFile("Jukovant.jvlastsearch"), 1000000);
    // A completed rebuild would now hold seven songs, so a count of 6 below proves that the saved
    // library is back.
    addFile("new.ogg", "untagged.ogg", "G", "A", "B", "New");

    struct Case {
        const char* name;
        // Each case sets one of the two hooks. The nullptr for the other makes an empty function,
        // which the dialog skips.
        std::function<void(WatchedDialog&, const std::string&)> onTitle;
        std::function<void(WatchedDialog&, int)> onPos;
    };
    const Case cases[] = {
        {"while walking",
         [](WatchedDialog& d, const std::string& t) {
             if (t == "Searching folders for audio files")
                 d.aborted = 1;
         },
         nullptr},
        {"while adding", nullptr,
         [](WatchedDialog& d, int pos) {
             // Position 3 of the seven files: part of the new library has been built by then and
             // has to be thrown away.
             if (pos == 3)
                 d.aborted = 1;
         }},
    };
    for (const Case& c : cases) {
        prompter_.clear();
        onTitle = c.onTitle;
        onPos = c.onPos;
        EXPECT_EQ(ScanCommand(lib).run(folders, exclusions, mdb::ScanKind::kCompleteRebuild), 0)
            << c.name;
        EXPECT_EQ(boxCaptions(), (Labels{"Confirmation"})) << c.name;  // no result box
        EXPECT_EQ(lib.library().songCount, 6) << c.name;               // as on disk again
        EXPECT_EQ(lib.library().dirty, 0) << c.name;
        EXPECT_EQ(readData("Jukovant.jv"), jv) << c.name;
        struct stat st {};
        ASSERT_EQ(stat(dataFile("Jukovant.jvlastsearch"), &st), 0);
        // The marker keeps its old time, so the next search still looks at files changed since the
        // last scan that finished.
        EXPECT_EQ(st.st_mtime, 1000000) << c.name;
        EXPECT_FALSE(fs::exists(dataFile("Jukovant.jvlastsearch.new").str())) << c.name;
    }
    EXPECT_TRUE(logHas("Aborted by user."));
}

// The percentage counts the files before the one named: 11/100 stands at 10%, 90/100 at 89% and
// the last line, 100/100, at 99%. With 100 files just ten lines are written, not one for each
// file.
TEST_F(ScanTest, RebuildWithoutAWindowLogsItsProgress) {
    for (int i = 0; i < 100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%03d.ogg", i);
        addFile(name, "untagged.ogg");
    }
    ASSERT_EQ(lib.RebuildOnly(folders, exclusions), 0);
    const std::string log = logText();
    std::vector<std::string> lines;
    // The space after "Rebuild" matters: the "RebuildOnly" lines of the same log must not match.
    // Each search starts one character after the last hit, or it would find the same line for
    // ever.
    for (size_t at = log.find("Rebuild "); at != std::string::npos;
         at = log.find("Rebuild ", at + 1))
        lines.push_back(log.substr(at, log.find("\r\n", at) - at));
    EXPECT_EQ(lines, (Labels{"Rebuild 11/100 10% done", "Rebuild 21/100 20% done",
                             "Rebuild 31/100 30% done", "Rebuild 41/100 40% done",
                             "Rebuild 51/100 50% done", "Rebuild 61/100 60% done",
                             "Rebuild 71/100 70% done", "Rebuild 81/100 80% done",
                             "Rebuild 90/100 89% done", "Rebuild 100/100 99% done"}));
    EXPECT_TRUE(logHas("RebuildOnly: " + dataDir().str()));
    EXPECT_TRUE(logHas("RebuildOnly completed"));
    EXPECT_EQ(lib.library().songCount, 100);
}

// Puts an odd name, a file that vanishes, links in circles, special files and a missing folder
// into one scan. Each is reported in the log, and the two proper songs still arrive.
TEST_F(ScanTest, BadInputIsPassedOverAndReported) {
    addFile("ok/a.ogg", "untagged.ogg", "G", "A", "B", "Fine");
    // File names are plain bytes on Linux, so a line break and the bytes FF FE, which are not
    // valid UTF-8, are allowed. The path has to pass unchanged through walk, tag reader, database
    // and reload.
    const CString odd = addFile("ok/name with \n newline and \xFF\xFE bytes.ogg", "untagged.ogg",
                                "G", "A", "B", "Odd name");
    const CString vanishing = addFile("ok/vanishing.ogg", "untagged.ogg", "G", "A", "B", "Gone");
    // Links back up the tree and in a circle are not followed.
    fs::create_directory_symlink(music().str(), musicFile("ok/loop").str());
    // Each link points to the other, so following either one ends in an error and not at a file.
    fs::create_symlink(musicFile("ok/circle2.ogg").str(), musicFile("ok/circle1.ogg").str());
    fs::create_symlink(musicFile("ok/circle1.ogg").str(), musicFile("ok/circle2.ogg").str());
    // Neither a FIFO nor a device named like an audio file can stop the scan.
    ASSERT_EQ(mkfifo(musicFile("ok/fifo.mp3"), 0644), 0);
    fs::create_symlink("/dev/zero", musicFile("ok/zero.flac").str());
    folders.Add(root_.path() + "/not-there");
    // Gone after the walk, before the first tag is read (with a folder missing, the walk
    // hands its files to the readers only once it has ended).
    std::once_flag vanish;
    // Takes the place of the library's tag reader. The readers may run on several threads:
    // call_once lets one of them remove the file and makes the others wait, so no tag is read
    // before the file is gone. The lambda then reads as usual.
    lib.scanOptions().readTag = [&](const CString& path) {
        std::call_once(vanish, [&] { fs::remove(vanishing.str()); });
        return mdb::MusicLib::createSongFromFile(path);
    };
    prompter_.addAnswer(1);
    ASSERT_EQ(ScanCommand(lib).run(folders, exclusions, mdb::ScanKind::kCompleteRebuild), 1);
    // The FIFO and the device link are no songs, and no file with an incomplete tag either.
    EXPECT_EQ(songs(), (Labels{"Fine", "Odd name"}));
    EXPECT_EQ(lib.library().songByFile(odd)->get("TIT2", FALSE), "Odd name");
    EXPECT_TRUE(logHas("Gone before its tag could be read: " + vanishing.str()));
    EXPECT_TRUE(logHas("Not a regular file, not added: " + musicFile("ok/fifo.mp3").str()));
    EXPECT_TRUE(logHas("Not a regular file, not added: " + musicFile("ok/zero.flac").str()));
    // A link that leads round in a circle is no file; its folder was read all the same.
    for (const char* link : {"ok/circle1.ogg", "ok/circle2.ogg"})
        EXPECT_TRUE(logHas("A link that leads to no file, not added: " + musicFile(link).str()))
            << link;
    const std::string summary = prompter_.last().text.str();
    EXPECT_NE(summary.find("All 2 audio files found with good/complete audio tags"),
              std::string::npos)
        << summary;
    // "Could not read" is the heading for folders that could not be reached. A file that is simply
    // gone and links that lead nowhere do not belong there.
    EXPECT_EQ(summary.find("Could not read"), std::string::npos) << summary;
    EXPECT_TRUE(logHas("Not found: " + root_.path().str() + "/not-there"));
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songByFile(odd)->get("FILE", FALSE), odd);
}

// The summary of the other songs is not the point here: the closed folder must neither stop the
// walk nor bring in a song, and the log must name it.
TEST_F(ScanTest, AnUnreadableFolderIsReportedAndTheScanGoesOn) {
    addFile("open/a.ogg", "untagged.ogg", "G", "A", "B", "Fine");
    addFile("closed/b.ogg", "untagged.ogg", "G", "A", "B", "Hidden");
    // The temporary folder has to be open for others, or the unprivileged user could not even
    // reach the music folder in it.
    ASSERT_EQ(chmod(root_.path(), 0755), 0);
    ASSERT_EQ(chmod(musicFile("closed"), 0), 0);
    CString summary;
    {
        // Permission bits do not hold back root, so the scan runs as an ordinary user. The change
        // ends with this block, and the checks after it run with the test's own rights again.
        AsUnprivilegedUser user;
        summary = scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    }
    // Opens the folder again, since an ordinary user could not empty it when the temporary tree is
    // removed.
    chmod(musicFile("closed"), 0755);
    EXPECT_EQ(songs(), (Labels{"Fine"}));
    EXPECT_TRUE(logHas("Cannot list the folder " + musicFile("closed").str()));
}

TEST_F(ScanTest, AReadOnlyDataFolderKeepsTheLibraryItHolds) {
    addFile("a.ogg", "untagged.ogg", "G", "A", "B", "Old");
    scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    const std::string jv = readData("Jukovant.jv");
    addFile("b.ogg", "untagged.ogg", "G", "A", "B", "New");
    ASSERT_EQ(chmod(root_.path(), 0755), 0);
    // Without write permission no file can be created or replaced in the folder, although the
    // files in it can still be read.
    ASSERT_EQ(chmod(dataDir(), 0555), 0);
    // The ordinary user stands in for the test's own: it reads the settings (the data folder
    // in use) from the store, which is made for its owner alone.
    ASSERT_EQ(chmod(platform::registryFilePath(), 0644), 0);
    int result = 0;
    {
        AsUnprivilegedUser user;
        result = lib.RebuildOnly(folders, exclusions);
    }
    chmod(dataDir(), 0755);
    // -1 stands for a rebuild whose result was not saved. The old database must then be intact
    // byte for byte, as checked below.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(prompter_.last().caption, "alert");
    // The box may give the reason on a line after its text.
    const CString said = "Unable to save Jukovant database " + dataFile("Jukovant.jv");
    EXPECT_EQ(prompter_.last().text.Left(said.GetLength()), said);
    EXPECT_EQ(readData("Jukovant.jv"), jv);
    lib.library().dirty = 0;
}

TEST_F(ScanTest, ARebuildKeepsTheSongsOfAMissingMusicFolder) {
    addFile("a.ogg", "untagged.ogg", "G", "A", "B", "Here");
    const CString gone = root_.path() + "/unmounted";
    // The song is put in by hand, because its file must not exist: the folder stands for a disk
    // that is not mounted.
    SongPtr away = song("Far", "Away", "Disk", "Kept", (gone + "/k.ogg").c_str(), "7", "1999");
    lib.library().addSong(away);
    lib.writeDb();
    folders.Add(gone);
    ASSERT_EQ(lib.RebuildOnly(folders, exclusions), 0);
    EXPECT_EQ(songs(), (Labels{"Here", "Kept"}));
    // The track number cannot come from the file, so it proves that the song was carried over from
    // the old library with its fields.
    EXPECT_EQ(lib.findSong("Far", "Away", "Disk", "Kept")->get("TRCK", FALSE), "7");
    EXPECT_TRUE(logHas("Music folder not found, its songs are kept: " + gone.str()));
    EXPECT_TRUE(logHas("1 songs of missing music folders kept."));

    // Not one music folder there: nothing is saved and the run says it failed.
    const std::string jv = readData("Jukovant.jv");
    const std::string fls = readData("Jukovant.jvfls");
    // Now neither of the two folders exists. Where one missing folder among others only has its
    // songs kept, with none left the rebuild has nothing to go by and returns -1.
    fs::rename(music().str(), (root_.path() + "/moved").str());
    // A library that has loaded nothing yet. RebuildOnly is called without init, and still must
    // not replace the saved library with an empty one.
    mdb::MusicLib other;
    EXPECT_EQ(other.RebuildOnly(folders, exclusions), -1);
    EXPECT_EQ(other.lastScan().outcome, mdb::ScanResult::Outcome::kNoFolder);
    EXPECT_EQ(readData("Jukovant.jv"), jv);
    EXPECT_EQ(readData("Jukovant.jvfls"), fls);
    EXPECT_TRUE(logHas("Music folder not found: " + music().str()));
}

TEST_F(ScanTest, FolderListsAreComparedInOneFormAndEmptyEntriesSkipped) {
    addFile("keep/a.ogg", "untagged.ogg", "G", "A", "B", "Kept");
    addFile("sub/b.ogg", "untagged.ogg", "G", "A", "B", "Slash");
    addFile("dots/c.ogg", "untagged.ogg", "G", "A", "B", "Dots");
    folders.RemoveAll();
    folders.Add("");
    folders.Add("  ");
    // Doubled slashes, "." and a slash at the end all stand for the same folder, music. Without
    // bringing paths into one form, the exclusions below would not match what the walk finds.
    folders.Add(music() + "//./");
    exclusions.Add(music() + "/sub/");
    // "keep/.." cancels out and leaves music/dots. The folder keep itself is not excluded by being
    // named on the way.
    exclusions.Add(music() + "/keep/../dots");
    ASSERT_EQ(lib.RebuildOnly(folders, exclusions), 0);
    EXPECT_EQ(songs(), (Labels{"Kept"}));
    EXPECT_TRUE(logHas("An empty entry of the list of music folders is skipped"));
    // The line end directly after "/sub" shows that the slash at the end of the entry was taken
    // off.
    EXPECT_TRUE(logHas("excluded " + music().str() + "/sub\r\n"));
}

// Loading clears up only what belongs to its own database files and ends in six letters or digits,
// as in "tmp-Ab3dE9". "tmp-long-name" does not fit that form, and the jvdirs file is left to the
// next rebuild.
TEST_F(ScanTest, TemporariesOfAKilledSaveAreRemovedByTheNextLoad) {
    addFile("a.ogg", "untagged.ogg", "G", "A", "B", "One");
    scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    for (const char* name : {"Jukovant.jv.tmp-Ab3dE9", "Jukovant.jvfls.tmp-x1y2z3",
                             "Jukovant.jvdirs.tmp-x1y2z3", "Jukovant.jv.tmp-long-name"})
        TempDir::write(dataFile(name), "partial");
    lib.readDb();
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jv.tmp-Ab3dE9").str()));
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jvfls.tmp-x1y2z3").str()));
    EXPECT_TRUE(fs::exists(dataFile("Jukovant.jvdirs.tmp-x1y2z3").str()));
    EXPECT_TRUE(fs::exists(dataFile("Jukovant.jv.tmp-long-name").str()));
    EXPECT_EQ(songs(), (Labels{"One"}));
}

TEST_F(ScanTest, ARunFolderNeverBecomesTheStoredDataFolder) {
    addFile("a.ogg", "untagged.ogg", "G", "A", "B", "One");
    const CString runFolder = root_.path() + "/run";
    fs::create_directories(runFolder.str());
    mdb::MusicLib run;
    // Sets the folder for this object alone. The stored setting goes on naming the fixture's data
    // folder, which must stay without a database.
    run.setRunDbLocation(runFolder);
    EXPECT_EQ(run.getDbLocation(), runFolder);
    ASSERT_EQ(run.RebuildOnly(folders, exclusions), 0);
    EXPECT_EQ(regString("DbLocation"), dataDir());
    EXPECT_TRUE(fs::exists((runFolder + "/Jukovant.jv").str()));
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jvfls").str()));
    EXPECT_TRUE(logHas("readDbLocation: " + runFolder.str()));
}

namespace {

// A library of one song in music/ and two on a "disk" folder, built by a rebuild; the disk
// can then be emptied as an unmounted disk leaves its mount point.
class VacantFolderTest : public ScanTest {
protected:
    // Only builds folders and lists; each test runs the first rebuild itself, so that it can set
    // scan options before it. A folder counts as vacant only through the songs the library knows
    // in it, so that rebuild has to come before emptyDisk().
    VacantFolderTest() {
        addFile("a.ogg", "untagged.ogg", "G", "A", "B", "Here");
        fs::create_directories(disk().str());
        for (const char* name : {"d1", "d2"}) {
            const CString path = disk() + "/" + name + ".ogg";
            fs::copy_file(fixture("untagged.ogg"), path.str());
            JVTag tag(path);
            // Only the title is written, so genre, artist and album of these songs are " unknown".
            tag.set("TIT2", name);
            EXPECT_EQ(tag.write(), 1);
        }
        folders.Add(disk());
        // A new folder that never held songs is no vacant folder, empty as it is.
        fs::create_directories((root_.path() + "/new").str());
        folders.Add(root_.path() + "/new");
    }
    CString disk() const { return root_.path() + "/disk"; }
    // Removes the files but leaves the folder, just as a mount point remains when its disk is
    // gone. A removed folder would be a missing one, which is a different case. The folder holds
    // no subfolders with content, so a plain remove is enough.
    void emptyDisk() {
        for (const auto& entry : fs::directory_iterator(disk().str())) fs::remove(entry.path());
    }
    static std::string keptLine(const CString& folder) {
        return "Music folder is empty or on another disk than at the last search (not mounted?), "
               "its songs are kept: " +
               folder.str();
    }
};

}  // namespace

TEST_F(VacantFolderTest, TheScansKeepTheSongsOfAnEmptiedMusicFolder) {
    ASSERT_EQ(lib.RebuildOnly(folders, exclusions), 0);
    // Paths sort by folder first: disk comes before music, hence "Here" stands last.
    ASSERT_EQ(songs(), (Labels{"d1", "d2", "Here"}));
    emptyDisk();

    const std::string summary =
        scanSummary(lib, folders, exclusions, mdb::ScanKind::kNewOrModified).str();
    EXPECT_EQ(songs(), (Labels{"d1", "d2", "Here"})) << summary;
    EXPECT_EQ(summary.find("missing files removed"), std::string::npos) << summary;
    EXPECT_NE(summary.find("2 songs of empty or unmounted music folders kept.\r\nComplete "
                           "Rebuild asks before it drops them.\r\n"),
              std::string::npos)
        << summary;
    EXPECT_TRUE(logHas(keptLine(disk())));
    // The folder "new" is just as empty, but the library knows no song in it, so there is nothing
    // to keep and nothing to report.
    EXPECT_FALSE(logHas(keptLine(root_.path() + "/new")));

    // The rebuild of a run without a window keeps them too, and saves what else it found.
    addFile("b.ogg", "untagged.ogg", "G", "A", "B", "Also here");
    mdb::MusicLib run;
    EXPECT_EQ(run.RebuildOnly(folders, exclusions), 0);
    mdb::MusicLib reloaded;
    reloaded.init(0);
    Labels files;
    for (int i = 0; i < reloaded.library().files.getSize(); ++i)
        files.push_back(reloaded.library().files.getAt(i).str());
    EXPECT_EQ(files, (Labels{disk().str() + "/d1.ogg", disk().str() + "/d2.ogg",
                             music().str() + "/a.ogg", music().str() + "/b.ogg"}));
    // The song is found under " unknown" three times over, with its old path, though its file no
    // longer exists. It was taken from the saved library.
    EXPECT_EQ(reloaded.findSong(" unknown", " unknown", " unknown", "d2")->get("FILE", FALSE),
              disk() + "/d2.ogg");

    // With the emptied folder the only one, nothing is found: the library stays unsaved.
    const std::string jv = readData("Jukovant.jv");
    // When each folder of the list is vacant, the run counts as one without a music folder, the
    // same outcome as for missing folders.
    CStringArray diskOnly;
    diskOnly.Add(disk());
    mdb::MusicLib alone;
    EXPECT_EQ(alone.RebuildOnly(diskOnly, exclusions), -1);
    EXPECT_EQ(alone.lastScan().outcome, mdb::ScanResult::Outcome::kNoFolder);
    EXPECT_EQ(readData("Jukovant.jv"), jv);
}

// There are two questions: whether to rebuild, and whether to drop the songs of the vacant folder.
// A no to the second ends the command with 0 before a progress dialog gets a title, and the
// database stays as it was. Two times yes drops the songs.
TEST_F(VacantFolderTest, CompleteRebuildAsksBeforeItDropsThem) {
    ASSERT_EQ(lib.RebuildOnly(folders, exclusions), 0);
    emptyDisk();
    const std::string jv = readData("Jukovant.jv");

    prompter_.addAnswer(1);  // rebuild
    prompter_.addAnswer(0);  // but keep the songs of the empty folder
    EXPECT_EQ(ScanCommand(lib).run(folders, exclusions, mdb::ScanKind::kCompleteRebuild), 0);
    EXPECT_EQ(boxCaptions(), (Labels{"Confirmation", "Confirmation"}));
    const std::string question = prompter_.last().text.str();
    EXPECT_NE(question.find(disk().str() + " (2 songs)\r\n"), std::string::npos) << question;
    EXPECT_EQ(question.find("/new"), std::string::npos) << question;
    EXPECT_TRUE(prompter_.last().showCancel);
    EXPECT_TRUE(shown.titles.empty());
    EXPECT_EQ(readData("Jukovant.jv"), jv);

    prompter_.clear();
    prompter_.addAnswer(1);
    prompter_.addAnswer(1);
    EXPECT_EQ(ScanCommand(lib).run(folders, exclusions, mdb::ScanKind::kCompleteRebuild), 1);
    EXPECT_EQ(songs(), (Labels{"Here"}));
    EXPECT_EQ(prompter_.last().text.Find("kept"), -1);
}

TEST_F(VacantFolderTest, TheLibrarysRebuildDoesWhatItsRequestDecidedAndAsksNothing) {
    ASSERT_EQ(lib.RebuildOnly(folders, exclusions), 0);
    emptyDisk();
    // Tells which folders a scan would treat as vacant, so that a caller can ask before it fills
    // in the request. The library itself takes the decision from dropVacantFolders.
    const std::vector<mdb::VacantFolder> vacant = lib.vacantFolders(folders, exclusions);
    ASSERT_EQ(vacant.size(), 1u);
    EXPECT_EQ(vacant[0].folder, disk());
    EXPECT_EQ(vacant[0].songs, 2);

    mdb::ScanRequest request;
    String::copyArray(request.folders, folders);
    // Keeping has to come first: once the songs are dropped, the library knows none in that
    // folder, and nothing would be left to keep.
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "kept");
        request.dropVacantFolders = drop;
        const mdb::ScanResult result = lib.scan(request);
        EXPECT_EQ(result.outcome, mdb::ScanResult::Outcome::kDone);
        EXPECT_EQ(result.counts.vacantKept, drop ? 0 : 2);
        EXPECT_EQ(songs(), drop ? Labels{"Here"} : (Labels{"d1", "d2", "Here"}));
    }
    EXPECT_TRUE(prompter_.boxes().empty());
}

TEST_F(VacantFolderTest, AMusicFolderOnAnotherDeviceKeepsItsSongs) {
    uint64_t diskDevice = 7;
    // Replaces the real device numbers, so a change of disk can be played without mounting one.
    // diskDevice is captured by reference, and giving it a new value later changes what the next
    // scan sees.
    lib.scanOptions().folderDevice = [&](const CString& folder, uint64_t& device) {
        device = folder == disk() ? diskDevice : 1;
        return true;
    };
    ASSERT_EQ(lib.RebuildOnly(folders, exclusions), 0);
    EXPECT_NE(readData("Jukovant.jvdevs").find("7\t" + disk().str() + "\n"), std::string::npos);

    // Another disk at the same place, holding only one of the files.
    diskDevice = 8;
    // d2.ogg stays, so the folder is not empty. The changed device number is the only sign that
    // this is another disk, and d1 must be kept on its account.
    fs::remove((disk() + "/d1.ogg").str());
    const std::string summary =
        scanSummary(lib, folders, exclusions, mdb::ScanKind::kNewOrModified).str();
    EXPECT_EQ(songs(), (Labels{"d1", "d2", "Here"})) << summary;
    EXPECT_TRUE(logHas(keptLine(disk())));

    // Once the user agreed, the rebuild takes the folder as it is and records its device.
    prompter_.addAnswer(1);
    prompter_.addAnswer(1);
    EXPECT_EQ(ScanCommand(lib).run(folders, exclusions, mdb::ScanKind::kCompleteRebuild), 1);
    EXPECT_EQ(songs(), (Labels{"d2", "Here"}));
    EXPECT_NE(readData("Jukovant.jvdevs").find("8\t" + disk().str() + "\n"), std::string::npos);
    // With 8 recorded, the folder is on the expected device again, and a later search has nothing
    // to keep.
    const std::string after =
        scanSummary(lib, folders, exclusions, mdb::ScanKind::kNewOrModified).str();
    EXPECT_EQ(after.find("kept"), std::string::npos) << after;
}

TEST_F(ScanTest, LeftoversOfAKilledRunAreRemovedByTheNextRebuild) {
    addFile("a.ogg", "untagged.ogg", "G", "A", "B", "One");
    fs::create_directories(dataFile("playlists").str());
    // A folder whose name fits the pattern of a temporary file. Only files are removed, so it has
    // to survive.
    fs::create_directories(dataFile("Jukovant.jv.tmp-Dir123").str());
    const char* const gone[] = {
        "Jukovant.jvlastsearch.new",         "Jukovant.jvlastsearch.new.tmp-Ab3dE9",
        "Jukovant.jvlastsearch.tmp-x1y2z3",  "Jukovant.jv.tmp-Ab3dE9",
        "Jukovant.jvtgs.tmp-Ab3dE9",         "Jukovant.jvcommit.tmp-Ab3dE9",
        "Jukovant.jvdirs.tmp-x1y2z3",        "Jukovant.jvexs.tmp-x1y2z3",
        "Jukovant.jvdevs.tmp-x1y2z3",        "Jukovant.log.tmp-x1y2z3",
        "Jukovant.RebuildDb.log.tmp-x1y2z3", "playlists/Party mix.m3u.tmp-x1y2z3"};
    // Names the program never makes for itself stay.
    const char* const kept[] = {"Jukovant.jvdirs.tmp-long-name", "Jukovant.jv.tmp-x1y2z",
                                "Jukovant.other.tmp-x1y2z3",     "notes.tmp-x1y2z3",
                                "Jukovant.jvfls.tmp-x1y2z3.bak", "playlists/Party mix.m3u",
                                "playlists/.m3u.tmp-x1y2z3",     "playlists/mix.txt.tmp-x1y2z3"};
    for (const char* name : gone) TempDir::write(dataFile(name), "partial");
    // Each of these misses the pattern in one point: the ending is too long or has five characters
    // instead of six, the file is none of the program's own, something follows the ending, the
    // playlist has no name before ".m3u", or it is no .m3u file.
    for (const char* name : kept) TempDir::write(dataFile(name), "mine");
    ASSERT_EQ(lib.RebuildOnly(folders, exclusions), 0);
    for (const char* name : gone) EXPECT_FALSE(fs::exists(dataFile(name).str())) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(dataFile(name).str())) << name;
    EXPECT_TRUE(fs::is_directory(dataFile("Jukovant.jv.tmp-Dir123").str()));
    EXPECT_TRUE(logHas("Removed the marker of an interrupted scan: " +
                       dataFile("Jukovant.jvlastsearch.new").str()));
    // The old ".new" marker is removed and not put to use. This one comes from the rebuild that
    // has just finished.
    EXPECT_TRUE(fs::exists(dataFile("Jukovant.jvlastsearch").str()));
    EXPECT_EQ(songs(), (Labels{"One"}));
}

// A journal names temporary files that are still to be moved into place. Leftovers may be removed
// only after it has been carried out, or a file that the save still needs would be lost.
TEST_F(ScanTest, LeftoversWaitWhileAJournalCannotBeCompleted) {
    addFile("a.ogg", "untagged.ogg", "G", "A", "B", "One");
    scanSummary(lib, folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    // A save killed after its journal: its temporary file is the saved file list.
    const std::string fls = readData("Jukovant.jvfls");
    TempDir::write(dataFile("Jukovant.jvfls.tmp-Ab3dE9"), fls);
    // A journal line holds the temporary name, a tab and the final name. Carrying it out moves the
    // first over the second.
    TempDir::write(dataFile("Jukovant.jvcommit"), "Jukovant.jvfls.tmp-Ab3dE9\tJukovant.jvfls\r\n");
    TempDir::write(dataFile("Jukovant.jv.tmp-Zz9yY8"), "stray");
    // The result counts the stray file alone: the one named in the journal is moved into place and
    // not removed as a leftover.
    EXPECT_EQ(DataFolderLeftovers::removeAll(dataDir()), 1);
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jvcommit").str()));
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jvfls.tmp-Ab3dE9").str()));
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jv.tmp-Zz9yY8").str()));
    EXPECT_EQ(readData("Jukovant.jvfls"), fls);

    // A journal that cannot be read keeps every temporary file of the database.
    TempDir::write(dataFile("Jukovant.jv.tmp-Zz9yY8"), "needed");
    // A folder in the journal's place cannot be read as a file, whatever user runs the test. The
    // database's temporary file then stays, while the marker, which no journal is needed for, is
    // still removed and makes up the 1.
    fs::create_directories(dataFile("Jukovant.jvcommit").str());
    TempDir::write(dataFile("Jukovant.jvlastsearch.new"), "");
    EXPECT_EQ(DataFolderLeftovers::removeAll(dataDir()), 1);
    EXPECT_TRUE(fs::exists(dataFile("Jukovant.jv.tmp-Zz9yY8").str()));
    EXPECT_FALSE(fs::exists(dataFile("Jukovant.jvlastsearch.new").str()));
}

namespace {

// A library of a song in music/open and two in music/closed (one a folder deeper), built by
// a rebuild; the walk can then be told that listing a folder fails.
class UnreadableFolderTest : public ScanTest {
protected:
    // The track numbers 1 to 3 are there to be checked later: a kept song must still have its
    // number, which the labels in the file list do not hold.
    UnreadableFolderTest() {
        addFile("open/a.ogg", "untagged.ogg", "G", "A", "B", "Open", "1");
        addFile("closed/b.ogg", "untagged.ogg", "G", "A", "B", "Closed", "2");
        addFile("closed/deeper/c.ogg", "untagged.ogg", "G", "A", "B", "Deeper", "3");
        EXPECT_EQ(lib.RebuildOnly(folders, exclusions), 0);
        // Some tests run the scan as another user, who stands in for the test's own: it reads
        // the library and the settings (the data folder in use), made for their owner alone.
        for (const char* name : {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"})
            chmod(dataFile(name), 0644);
        chmod(platform::registryFilePath(), 0644);
    }
    CString closed() const { return musicFile("closed"); }
    // Listing a folder for which failing gives a number fails with that error.
    void failListing(std::function<int(const std::string& folder)> failing) {
        // The function gives an errno value for a folder whose listing is to fail, and 0 for one
        // to be listed normally. It is copied into the lambda, but what it captured by reference
        // or through this has to last as long as the scans.
        lib.scanOptions().folderListFault = [failing](const CString& folder) {
            return failing(folder.str());
        };
    }
    // Builds the part of the summary for closed() as the single unreadable folder. 1 gives "its 1
    // song is kept", 2 gives "its 2 songs are kept". The reason is the system's text for EACCES.
    std::string keptPart(int songs) const {
        const std::string kept = songs == 1 ? "1 song is" : std::to_string(songs) + " songs are";
        return "Could not read 1 folder, its " + kept + " kept:\r\n" + closed().str() +
               ": Permission denied\r\n";
    }
};

}  // namespace

TEST_F(UnreadableFolderTest, EveryScanKeepsTheSongsOfAFolderItCannotListAndSaysWhy) {
    failListing([this](const std::string& folder) { return folder == closed() ? EACCES : 0; });
    // The scan cannot know that a file in that folder is gone meanwhile.
    fs::remove(musicFile("closed/deeper/c.ogg").str());
    const struct {
        const char* name;
        // The pair goes to scanKind: (0, 0) is the Complete Rebuild, (1, 0) the search and (0, 1)
        // Add music.
        int newOnly, addOnly;
        const char* summaryStart;
    } scans[] = {
        {"Complete Rebuild", 0, 0, "Searched for audio files - complete database build.\r\n"},
        {"Search for new/modified files", 1, 0, "Searched for new/modified audio files.\r\n"},
        {"Add music", 0, 1, "Added audio files.\r\n"},
    };
    for (const auto& scan : scans) {
        SCOPED_TRACE(scan.name);
        prompter_.clear();
        std::filesystem::resize_file(logPath().str(), 0);
        // Add music asks no question first, so an answer queued for it would remain unused.
        if (!scan.addOnly)
            prompter_.addAnswer(1);
        ASSERT_EQ(ScanCommand(lib).run(folders, exclusions, scanKind(scan.newOnly, scan.addOnly)),
                  1);
        EXPECT_EQ(songs(), (Labels{"Closed", "Deeper", "Open"}));
        // The songs keep what the library knew of them, not only the labels of the file list.
        EXPECT_EQ(lib.findSong("G", "A", "B", "Deeper")->get("TRCK", FALSE), "3");
        ASSERT_EQ(boxCaptions().back(), "Search Results");
        const std::string summary = prompter_.last().text.str();
        // rfind with position 0 can match only at the very start, which makes this a test for the
        // beginning of the text.
        EXPECT_EQ(summary.rfind(scan.summaryStart, 0), 0u) << summary;
        // Both songs are counted under the one folder that failed. The folder deeper lies inside
        // it and was not reached, so it gets no line of its own.
        EXPECT_NE(summary.find(keptPart(2)), std::string::npos) << summary;
        EXPECT_EQ(summary.find("removed"), std::string::npos) << summary;
        EXPECT_TRUE(logHas("Cannot list the folder " + closed().str() +
                           ": Permission denied - its songs are kept"));
        EXPECT_TRUE(logHas(keptPart(2)));
    }
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, 3);

    // Once the folder can be read again, the next search knows what is gone.
    lib.scanOptions().folderListFault = nullptr;
    const std::string after =
        scanSummary(lib, folders, exclusions, mdb::ScanKind::kNewOrModified).str();
    EXPECT_EQ(songs(), (Labels{"Closed", "Open"}));
    EXPECT_EQ(after.find("Could not read"), std::string::npos) << after;
    EXPECT_TRUE(lib.lastScan().unreadable.empty());
}

// The return value has three grades: 0 when there is nothing to report, 1 when the library was
// saved but a folder could not be read, and -1 when nothing was saved.
TEST_F(UnreadableFolderTest, TheRebuildWithoutAWindowSavesAndTellsItsCaller) {
    // The listing fails part of the way (a disk error): none of its entries count.
    failListing([this](const std::string& folder) {
        return folder == closed().str() + "/deeper" ? EIO : 0;
    });
    mdb::MusicLib run;
    // Scan options belong to one library object, so the fault that failListing set on lib has to
    // be handed over to this one.
    run.scanOptions().folderListFault = lib.scanOptions().folderListFault;
    EXPECT_EQ(run.RebuildOnly(folders, exclusions), 1);
    ASSERT_EQ(run.lastScan().unreadable.lines().GetSize(), 1);
    EXPECT_EQ(run.lastScan().unreadable.lines()[0], closed() + "/deeper: Input/output error");
    EXPECT_TRUE(logHas("Could not read 1 folder, its 1 song is kept:\r\n" + closed().str() +
                       "/deeper: Input/output error\r\n"));
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, 3);
    EXPECT_EQ(reloaded.findSong("G", "A", "B", "Deeper")->get("TRCK", FALSE), "3");

    // A music folder that cannot be listed at all is no missing folder: the rest is saved.
    const CString other = root_.path() + "/other";
    fs::create_directories(other.str());
    fs::copy_file(fixture("untagged.ogg"), (other + "/new.ogg").str());
    folders.Add(other);
    // This time the whole music folder fails, with its three songs. They are kept and the one in
    // other is added, which makes the 4 below.
    failListing([this](const std::string& folder) { return folder == music() ? EACCES : 0; });
    run.scanOptions().folderListFault = lib.scanOptions().folderListFault;
    EXPECT_EQ(run.RebuildOnly(folders, exclusions), 1);
    EXPECT_NE(run.lastScan().outcome, mdb::ScanResult::Outcome::kNoFolder);
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, 4);

    // Nothing to report: 0 again.
    run.scanOptions().folderListFault = nullptr;
    EXPECT_EQ(run.RebuildOnly(folders, exclusions), 0);
}

// With 22 failing folders the summary names 20 and ends with "and 2 more", so that the box stays
// readable. The folders hold no songs, which also covers the wording for 0.
TEST_F(UnreadableFolderTest, TheSummaryNamesTwentyFoldersAndTheLogAll) {
    for (int i = 0; i < 22; ++i)
        fs::create_directories(musicFile("many/f" + std::to_string(i)).str());
    failListing([](const std::string& folder) {
        return folder.find("/many/f") != std::string::npos ? EACCES : 0;
    });
    const std::string summary =
        scanSummary(lib, folders, exclusions, mdb::ScanKind::kAddMusic).str();
    EXPECT_NE(summary.find("Could not read 22 folders, their 0 songs are kept:\r\n"),
              std::string::npos)
        << summary;
    // Each folder named ends in this reason, so counting the reasons counts the folders.
    int named = 0;
    for (size_t at = summary.find(": Permission denied\r\n"); at != std::string::npos;
         at = summary.find(": Permission denied\r\n", at + 1))
        ++named;
    EXPECT_EQ(named, 20) << summary;
    EXPECT_NE(summary.find("and 2 more, named in the log.\r\n"), std::string::npos) << summary;
    for (int i = 0; i < 22; ++i)
        EXPECT_TRUE(logHas("Cannot list the folder " + musicFile("many/f").str() +
                           std::to_string(i) + ": Permission denied"))
            << i;
}

// A folder that cannot be entered any more between its listing and the reading of its files
// (its mode changed meanwhile): its songs stay. Real permissions, as another user when the
// test runs as root.
TEST_F(UnreadableFolderTest, AFolderClosedAfterTheWalkKeepsItsSongs) {
    ASSERT_EQ(chmod(root_.path(), 0755), 0);
    // The unprivileged user has to write here, because this scan finishes and saves its library.
    ASSERT_EQ(chmod(dataDir(), 0777), 0);
    // The other user owns the folder, so that it may take its own access away.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(closed(), 65534, 65534), 0);
    }
    // The readers start on the files while the walk goes on: the first read waits until the
    // walk has ended, then closes the folder before any tag is read.
    std::mutex mutex;
    std::condition_variable walked;
    bool walkEnded = false;
    std::once_flag closing;
    // Stays at -1 if no tag was ever read, so the check after the scan tells a folder that was
    // really closed from one that was not.
    int closedAfterWalk = -1;
    onTitle = [&](WatchedDialog&, const std::string& title) {
        // This title is set when the walk is over, so it serves as the signal that listing is
        // done.
        if (title == "Adding music...") {
            const std::lock_guard<std::mutex> lock(mutex);
            walkEnded = true;
            walked.notify_all();
        }
    };
    lib.scanOptions().readTag = [&](const CString& path) {
        std::call_once(closing, [&] {
            std::unique_lock<std::mutex> lock(mutex);
            // The condition is checked before waiting, so a signal given before the reader got
            // here is not missed. The limit of 60 seconds keeps a scan that does not report the
            // title from hanging the test.
            walked.wait_for(lock, std::chrono::seconds(60), [&] { return walkEnded; });
            closedAfterWalk = chmod(closed(), 0);
        });
        return mdb::MusicLib::createSongFromFile(path);
    };
    prompter_.addAnswer(1);
    int result = 0;
    {
        AsUnprivilegedUser user;
        result = ScanCommand(lib).run(folders, exclusions, mdb::ScanKind::kCompleteRebuild);
    }
    // Comes before the ASSERT lines, because one that fails leaves the test at once and the folder
    // would remain closed.
    chmod(closed(), 0755);
    ASSERT_EQ(closedAfterWalk, 0);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(songs(), (Labels{"Closed", "Deeper", "Open"}));
    EXPECT_EQ(lib.findSong("G", "A", "B", "Closed")->get("TRCK", FALSE), "2");
    EXPECT_TRUE(logHas("Cannot reach " + closed().str() + "/b.ogg: Permission denied"));
    // The folder named is the one that stops the way, not each folder inside it.
    const std::string summary = prompter_.last().text.str();
    EXPECT_NE(summary.find(keptPart(2)), std::string::npos) << summary;
    mdb::MusicLib reloaded;
    reloaded.init(0);
    EXPECT_EQ(reloaded.library().songCount, 3);
}

// A music folder behind a folder that cannot be searched is there, only out of reach: it is
// named with its reason, not taken for a missing one.
TEST_F(UnreadableFolderTest, AMusicFolderOutOfReachIsNoMissingFolder) {
    const CString free = root_.path() + "/free";
    fs::create_directories(free.str());
    fs::copy_file(fixture("untagged.ogg"), (free + "/f.ogg").str());
    folders.RemoveAll();
    folders.Add(musicFile("open"));
    folders.Add(free);
    ASSERT_EQ(chmod(root_.path(), 0755), 0);
    ASSERT_EQ(chmod(dataDir(), 0777), 0);
    ASSERT_EQ(chmod(music(), 0), 0);
    int result = 0;
    {
        AsUnprivilegedUser user;
        result = lib.RebuildOnly(folders, exclusions);
    }
    chmod(music(), 0755);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(songs(), (Labels{(free + "/f.ogg").str(), "Open"}));  // f.ogg has no title
    // The folder named is the one from the list, music/open, not the closed folder above it.
    EXPECT_TRUE(logHas("Could not read 1 folder, its 1 song is kept:\r\n" +
                       musicFile("open").str() + ": Permission denied\r\n"));
    // Both lines are written for folders that do not exist. Their absence shows that a refused
    // access was not taken for a missing folder.
    EXPECT_FALSE(logHas("missing music folders kept"));
    EXPECT_FALSE(logHas("Music folder not found"));
}
