// The playlist and the playing entry carried from one run to the next through the settings
// store: a run that closes with an entry open stores it, the next run takes it up once both its
// playlist is loaded and its engine has started, and every way the stored entry can have gone
// stale leaves the new run alone.
#include "player/playback/SessionResume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "tests/player/FakeWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "util/RegistryKey.h"
#include "util/SettingsNames.h"

namespace {

struct Resumed {
    int row;
    double seconds;
    bool play;
};

// The window's side: the playlist file "Last" as the next run finds it, and the player.
class FakePlayback : public SessionPlayback {
public:
    explicit FakePlayback(ListPlaylist& playlist) : playlist_(playlist) {}

    int loadPlaylist(const CString& name, CString& problems) override {
        loadedName = name;
        playlist_.songs.clear();
        if (!lastFile)
            return -1;
        for (const CString& file : *lastFile) {
            SongPtr song(new CSong);
            song->set("FILE", file);
            playlist_.songs.push_back(song);
        }
        problems = missing;
        return missing.IsEmpty() ? 0 : 1;
    }
    int openRow() override { return row; }
    CString openFile() override { return file; }
    double openSeconds() override { return seconds; }
    void resumeEntry(int r, double s, bool play) override { resumed.push_back({r, s, play}); }
    void resumedFileGone(const CString& gone) override { goneFiles.push_back(gone); }

    // "Last" as the next start reads it; none: missing or unreadable.
    std::optional<std::vector<CString>> lastFile;
    CString missing;
    CString loadedName;
    int row = -1;
    CString file;
    double seconds = 0;
    std::vector<Resumed> resumed;
    std::vector<CString> goneFiles;

private:
    ListPlaylist& playlist_;
};

class SessionResumeTest : public ::testing::Test {
protected:
    SessionResumeTest() : config_("JUKOVANT_CONFIG_DIR", (home_.path() + "/config").c_str()) {
        for (const char* name : {"a.mp3", "b.flac", "c.ogg"}) {
            files_.push_back(home_.file(name));
            TempDir::write(files_.back(), "audio");
        }
    }

    // A run that closes while the player holds row (its file, or openFile) at seconds.
    void closeRun(int row, double seconds, const CString& openFile = CString()) {
        ListPlaylist playlist;
        for (const CString& file : files_) playlist.songs.push_back(songOf(file));
        auto owned = std::make_unique<FakePlayback>(playlist);
        owned->row = row;
        owned->file = !openFile.IsEmpty()   ? openFile
                      : row >= 0 && row < 3 ? files_[row]
                                            : CString();
        owned->seconds = seconds;
        SessionResume(playlist, std::move(owned)).save();
    }

    // The next run, with "Last" as it then reads; what it took up.
    std::vector<Resumed> startRun(std::optional<std::vector<CString>> last, bool play = false,
                                  bool engineFirst = false, bool engineWorks = true) {
        ListPlaylist playlist;
        auto owned = std::make_unique<FakePlayback>(playlist);
        FakePlayback& playback = *owned;
        playback.lastFile = std::move(last);
        SessionResume session(playlist, std::move(owned));
        if (engineFirst)
            session.engineStarted(engineWorks, play);
        session.restorePlaylist();
        EXPECT_EQ(playback.loadedName, "Last");
        if (!engineFirst) {
            EXPECT_TRUE(playback.resumed.empty()) << "nothing before the engine has started";
        }
        session.engineStarted(engineWorks, play);
        session.engineStarted(engineWorks, play);  // a second report changes nothing
        lastGone_ = playback.goneFiles;
        return playback.resumed;
    }

    static SongPtr songOf(const CString& file) {
        SongPtr song(new CSong);
        song->set("FILE", file);
        return song;
    }

    TempDir home_;
    ScopedEnv config_;
    std::vector<CString> files_;
    // The files the last startRun found gone, as the window was told of them.
    std::vector<CString> lastGone_;
};

TEST_F(SessionResumeTest, TheOpenEntryComesBackWhereItStoodPlayingOrWaiting) {
    for (const bool play : {false, true}) {
        for (const bool engineFirst : {false, true}) {
            closeRun(1, 83.25);
            const std::vector<Resumed> resumed = startRun(files_, play, engineFirst);
            ASSERT_EQ(resumed.size(), 1u) << play << engineFirst;
            EXPECT_EQ(resumed[0].row, 1);
            EXPECT_DOUBLE_EQ(resumed[0].seconds, 83.25);
            EXPECT_EQ(resumed[0].play, play);
        }
    }
    // The stored place stays until the next close: a start that crashed resumes again.
    EXPECT_EQ(startRun(files_).size(), 1u);
}

// The place kept while a run went on (a run that then ended without closing) is newer than the
// place of the close before it: the next start takes it up. A close stores its own place and
// removes the kept one.
TEST_F(SessionResumeTest, APlaceKeptWhileARunWentOnWinsUntilTheNextClose) {
    closeRun(1, 30);
    ListPlaylist playlist;
    for (const CString& file : files_) playlist.songs.push_back(songOf(file));
    auto owned = std::make_unique<FakePlayback>(playlist);
    FakePlayback& playing = *owned;
    SessionResume run(playlist, std::move(owned));
    playing.row = 2;
    playing.file = files_[2];
    playing.seconds = 40.5;
    ASSERT_TRUE(run.storeRunning());
    // (The run is killed here.)
    {
        testsupport::LogCapture log;
        const std::vector<Resumed> resumed = startRun(files_);
        ASSERT_EQ(resumed.size(), 1u);
        EXPECT_EQ(resumed[0].row, 2);
        EXPECT_DOUBLE_EQ(resumed[0].seconds, 40.5);
        EXPECT_EQ(log.linesStarting("Resume: the last run ended without closing").size(), 1u);
        EXPECT_EQ(SessionResume::storedPlace().row, 1) << "the settings keep the close's place";
    }
    // Nothing open when the place was kept: nothing is resumed.
    playing.row = -1;
    ASSERT_TRUE(run.storeRunning());
    EXPECT_TRUE(startRun(files_).empty());
    // A close: its own place, and the kept one is gone.
    closeRun(0, 12);
    const std::vector<Resumed> resumed = startRun(files_);
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].row, 0);
    EXPECT_DOUBLE_EQ(resumed[0].seconds, 12);
}

TEST_F(SessionResumeTest, AStaleOrMissingEntryIsLeftAloneAndSaidInTheLog) {
    const CString other = home_.file("other.mp3");
    TempDir::write(other, "audio");
    const struct {
        const char* name;
        std::vector<CString> last;  // "Last" at the next start
        const char* logLine;        // the start of the line that tells why; "" for none
    } cases[] = {
        {"the list lost rows", {files_[0], files_[1]}, "Resume: row 2 is past the playlist's end"},
        {"the row holds another file", {files_[0], files_[1], other}, "Resume: row 2 no longer"},
        {"the list is empty", {}, "Resume: row 2 is past"},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        closeRun(2, 10);
        EXPECT_TRUE(startRun(c.last).empty()) << c.name;
        EXPECT_EQ(log.linesStarting(c.logLine).size(), 1u) << c.name << "\n" << log.text();
        EXPECT_TRUE(lastGone_.empty()) << c.name;
    }

    // The file itself is gone from the disk: the window is told, to say so where one looks.
    testsupport::LogCapture log;
    closeRun(0, 5);
    ASSERT_EQ(std::remove(files_[0].c_str()), 0);
    EXPECT_TRUE(startRun(files_).empty());
    EXPECT_EQ(log.linesStarting("Resume: the file is gone: " + files_[0].str()).size(), 1u);
    EXPECT_EQ(lastGone_, std::vector<CString>{files_[0]});
}

TEST_F(SessionResumeTest, NothingOpenAtCloseForgetsTheEntryOfAnEarlierClose) {
    const struct {
        const char* name;
        int row;
        const char* openFile;  // "" takes the row's own file
    } cases[] = {
        {"nothing open", -1, ""},
        {"a row past the list", 7, "x"},
        // A quick play holds a song from outside the playlist while the index names a row.
        {"the player holds another file", 1, "/elsewhere/quick.mp3"},
    };
    for (const auto& c : cases) {
        closeRun(1, 30);
        closeRun(c.row, 12, c.openFile);
        EXPECT_TRUE(startRun(files_).empty()) << c.name;
        EXPECT_EQ(SessionResume::storedPlace().row, -1) << c.name;
    }
}

TEST_F(SessionResumeTest, AnEngineThatCannotPlayResumesNothing) {
    for (const bool engineFirst : {false, true}) {
        closeRun(0, 3);
        EXPECT_TRUE(startRun(files_, true, engineFirst, false).empty()) << engineFirst;
    }
}

TEST_F(SessionResumeTest, AMissingLastListLeavesThePlaylistEmptyWithALogLine) {
    closeRun(0, 3);
    testsupport::LogCapture log;
    EXPECT_TRUE(startRun(std::nullopt).empty());
    EXPECT_EQ(log.linesStarting("Resume: no playlist Last to restore").size(), 1u) << log.text();

    // Entries the library no longer finds are named; the rest of the list still resumes.
    ListPlaylist playlist;
    auto owned = std::make_unique<FakePlayback>(playlist);
    owned->lastFile = files_;
    owned->missing = "not found: /gone.mp3\r\n";
    FakePlayback& playback = *owned;
    SessionResume session(playlist, std::move(owned));
    session.restorePlaylist();
    session.engineStarted(true, false);
    EXPECT_EQ(log.linesStarting("Resume: entries of Last not found: not found: /gone.mp3").size(),
              1u);
    EXPECT_EQ(playback.resumed.size(), 1u);
}

TEST_F(SessionResumeTest, TheStoreKeepsMillisecondsAndReadsDamageAsNothing) {
    const struct {
        double seconds;
        double stored;
    } positions[] = {
        {0, 0},
        {1.0004, 1.0},
        {-4, 0},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {1e12, 2147483.647},
    };
    for (const auto& p : positions) {
        SessionResume::storePlace({3, files_[0], p.seconds});
        const SessionResume::Place place = SessionResume::storedPlace();
        EXPECT_EQ(place.row, 3) << p.seconds;
        EXPECT_EQ(place.file, files_[0]);
        EXPECT_DOUBLE_EQ(place.seconds, p.stored) << p.seconds;
    }
    // A row or a position no playlist can have reads as the default, which the file stored
    // beside it must then still match; a file of the wrong kind is nothing to resume.
    RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
    key.writeDWORD(settings::kResumeRow, 0xFFFFFFFF);
    key.writeDWORD(settings::kResumeMilliseconds, 0xFFFFFFFF);
    EXPECT_EQ(SessionResume::storedPlace().row, 0);
    EXPECT_EQ(SessionResume::storedPlace().seconds, 0);
    key.writeDWORD(settings::kResumeFile, 5);
    EXPECT_EQ(SessionResume::storedPlace().row, -1);
}

}  // namespace
