#include "player/playback/PlaybackLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "controls/window/ManualClock.h"
#include "tests/platform/FakeEngine.h"
#include "tests/player/FakeWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using Calls = std::vector<std::string>;

struct FakeSettings : PlaybackSettings {
    int replayGain() override { return gainOn; }
    double replayGainMultiplier() override { return multiplier; }
    int displayComments() override { return commentsOn; }
    int gainOn = 0;
    double multiplier = 2.0;
    int commentsOn = 0;
};

struct FakeReader : TrackReader {
    CString readComments(const CString& file, double* gain) override {
        reads.push_back(file.c_str());
        if (hasGain)
            *gain = trackGain;
        return comments;
    }
    bool readPicture(const CString& file, const CString&, std::vector<BYTE>& out) override {
        auto it = pictures.find(file.c_str());
        if (it == pictures.end())
            return false;
        out.assign(it->second, 0x5a);
        return true;
    }
    CString comments;
    bool hasGain = false;
    double trackGain = 0;
    std::vector<std::string> reads;
    std::map<std::string, size_t> pictures;
};

class PlaybackLoopTest : public ::testing::Test {
protected:
    PlaybackLoopTest() : timers(clock) {
        auto owned = std::make_unique<FakeEngine>();
        engine = owned.get();
        engine->start(nullptr);
        player = std::make_unique<WmpPlayer>(std::move(owned));
        loop = std::make_unique<PlaybackLoop>(*player, playlist, view, timers, clock, settings,
                                              reader);
        player->setEventSink(loop.get());
        timers.attach(loop.get());
        engine->take();
    }

    // Entries named 0..count-1, each with a file unless listed as missing.
    void makePlaylist(int count, std::set<int> missing = {}) {
        for (int i = 0; i < count; i++) {
            std::string n = std::to_string(i);
            CString file = dir.file(("song" + n + ".flac").c_str());
            if (!missing.count(i))
                TempDir::write(file, "audio");
            SongPtr song(new CSong);
            song->set("FILE", file);
            song->set("TIT2", ("Title" + n).c_str());
            song->set("TPE1", ("Artist" + n).c_str());
            song->set("TALB", ("Album" + n).c_str());
            song->set("TCON", "Jazz");
            playlist.songs.push_back(song);
        }
        view.rows = count;
    }
    std::string file(int i) const {
        return dir.file(("song" + std::to_string(i) + ".flac").c_str()).c_str();
    }
    // The playing entry ends; the player goes on into the entry it holds ready, if any, else
    // the loop opens the next one once the clock has moved.
    void endMedia() {
        engine->endLoaded();
        player->drainEvents();
        timers.advance(1);
    }
    // The player ends without going on (nothing ready, or an engine that cannot).
    void endWithoutMovingOn() {
        engine->push(EngineEvent::kEnded);
        player->drainEvents();
        timers.advance(1);
    }
    std::vector<std::string> opened() const {
        Calls result;
        for (const std::string& line : log.linesStarting("InputOpen: "))
            result.push_back(line.substr(11));
        return result;
    }

    testsupport::LogCapture log;
    TempDir dir;
    DrivenClock clock;
    FakeTimers timers;
    FakeView view;
    ListPlaylist playlist;
    FakeSettings settings;
    FakeReader reader;
    FakeEngine* engine = nullptr;
    std::unique_ptr<WmpPlayer> player;
    std::unique_ptr<PlaybackLoop> loop;
};

TEST_F(PlaybackLoopTest, PlaysThroughThePlaylistAndWraps) {
    makePlaylist(3);
    loop->PlayLoop();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(view.status, "Title0 by Artist0 on Album0 in Jazz");
    EXPECT_TRUE(timers.running(kTimerPosition));
    EXPECT_EQ(timers.interval(kTimerPosition), 1000u);
    EXPECT_EQ(view.rangeHigh, 100);
    EXPECT_EQ(engine->take(), (Calls{"load " + file(0), "queue " + file(1), "volume 75", "resume"}))
        << "the first run neither closes nor clears; the next entry is made ready; the "
           "volume is set before the sound starts";
    EXPECT_EQ(view.playingRow, 0);

    // The player goes on into the ready entry by itself; the loop follows at once, without
    // closing or loading it again, and makes the one after it ready.
    engine->endLoaded();
    player->drainEvents();
    EXPECT_EQ(engine->take(), (Calls{"queue " + file(2), "volume 75", "resume"}));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(view.status, "Title1 by Artist1 on Album1 in Jazz");
    EXPECT_EQ(view.playingRow, 1);
    EXPECT_FALSE(timers.running(kTimerNextEntry));
    EXPECT_TRUE(log.has("OnPlayStateChangeWmp:8:" + file(0)));
    EXPECT_TRUE(log.has("OnPlayStateChangeWmp:9:" + file(1)));

    endMedia();
    EXPECT_EQ(engine->take()[0], "queue " + file(0)) << "the last entry readies the first";
    endMedia();
    EXPECT_EQ(opened(), (Calls{file(0), file(1), file(2), file(0)}));
    EXPECT_EQ(view.selectedRows, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(loop->playlistIndex(), 0);
    EXPECT_EQ(view.playingRow, 0);

    // An engine that ends without going on: the loop closes and opens the next entry itself.
    engine->take();
    endWithoutMovingOn();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(engine->take()[0], "unload") << "later runs close the previous entry first";
    EXPECT_EQ(opened().back(), file(1));
}

// What the player went on into is dropped when the playlist no longer has it next.
TEST_F(PlaybackLoopTest, AReadyEntryThatIsNoLongerNextIsReplaced) {
    makePlaylist(3);
    loop->PlayLoop();
    std::swap(playlist.songs[1], playlist.songs[2]);  // nobody told the loop
    engine->take();
    engine->endLoaded();
    player->drainEvents();
    const Calls calls = engine->take();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "unload");
    EXPECT_EQ(calls[1], "load " + file(2));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->fileName(), file(2).c_str());
    EXPECT_EQ(view.playingRow, 1);

    // The song ends just as the user stops it, or pauses it: the loop follows the player into
    // the next entry, which is stopped there and waits for Play.
    for (const bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "paused" : "stopped");
        if (pause)
            loop->OnPlayButton();
        const int nextRow = (view.playingRow + 1) % 3;
        const std::string next = playlist.songs[nextRow]->get("FILE", 0).c_str();
        engine->endLoaded();  // the end is on its way as the key is pressed
        pause ? loop->Pause() : loop->OnStopButton();
        player->drainEvents();
        EXPECT_EQ(opened().back(), next);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->playState(), WmpPlayer::kStopped);
        EXPECT_TRUE(loop->stoppedByUser());
        EXPECT_EQ(view.playingRow, nextRow);
        loop->OnPlayButton();
        EXPECT_TRUE(player->isPlaying());
        EXPECT_EQ(player->fileName(), next.c_str()) << "Play plays the entry that waits";
    }
}

TEST_F(PlaybackLoopTest, UnplayableEntriesAreShownAndSkippedASecondLater) {
    makePlaylist(3, {0});
    engine->refused.insert(file(1));
    loop->PlayLoop();
    // The status line names the file without its folder; the log keeps the whole path.
    EXPECT_EQ(view.status, "File is unreadable song0.flac");
    EXPECT_TRUE(log.has("File is unreadable " + file(0)));
    EXPECT_EQ(view.playingRow, -1);
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(view.selectedRows, std::vector<int>{0}) << "the row shows even when unplayable";
    timers.advance(999);
    EXPECT_EQ(view.selectedRows.size(), 1u);
    timers.advance(1);
    EXPECT_EQ(view.status, "Unable to play song1.flac");
    EXPECT_TRUE(log.has("Unable to play " + file(1)));
    timers.advance(1000);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(loop->playlistIndex(), 2);
    EXPECT_FALSE(timers.running(kTimerNextEntry)) << "timer 1 is one-shot";

    // A playlist of nothing but failures keeps trying, one entry a second.
    loop->OnStopButton();
    engine->refused.insert(file(2));
    engine->refused.insert(file(0));
    loop->OnNextSong();
    timers.advance(3000);
    EXPECT_EQ(view.selectedRows, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(PlaybackLoopTest, TheLoopRestsWhileThePlayerIsNotStopped) {
    makePlaylist(2);
    loop->PlayLoop();
    loop->OnPlayStateChangeWmp(8);  // state 8 still reported when WM_APP+3 is handled
    timers.advance(1);
    EXPECT_EQ(opened().size(), 1u);
    loop->Pause();
    loop->PlayLoop();
    EXPECT_EQ(opened().size(), 1u);
    loop->OnStopButton();
    loop->PlayLoop();
    EXPECT_EQ(opened().size(), 1u) << "stopped by the user";
    playlist.songs.clear();
    loop->playlistChanged();
    EXPECT_EQ(opened().size(), 1u) << "an empty playlist";
}

TEST_F(PlaybackLoopTest, StopThenPlayRestartsStopThenNextMovesOn) {
    makePlaylist(3);
    loop->PlayLoop();
    engine->positionValue = 30;
    engine->take();
    loop->OnStopButton();
    EXPECT_EQ(engine->take(), (Calls{"queue ", "pause", "seek 0.0"}))
        << "a stop takes back the entry made ready to follow";
    EXPECT_EQ(view.positionText, "Stop");
    EXPECT_EQ(view.positionAlign, PlayerView::kCentre);
    EXPECT_FALSE(timers.running(kTimerPosition));
    EXPECT_TRUE(loop->stoppedByUser());
    loop->OnPlayButton();
    EXPECT_EQ(engine->take(), (Calls{"volume 75", "resume", "queue " + file(1)}));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(loop->playlistIndex(), 0);
    EXPECT_FALSE(loop->stoppedByUser());

    loop->OnStopButton();
    loop->OnNextSong();
    EXPECT_EQ(opened(), (Calls{file(0), file(1)}));
    EXPECT_TRUE(player->isPlaying());
}

// Pause toggles: the second resumes the player and the position display together.
TEST_F(PlaybackLoopTest, PauseTwiceResumesThePlayerAndTheDisplay) {
    makePlaylist(1);
    loop->PlayLoop();
    engine->take();
    loop->Pause();
    EXPECT_TRUE(loop->isPaused());
    EXPECT_FALSE(timers.running(kTimerPosition));
    EXPECT_EQ(view.positionText, "Pause");
    EXPECT_FALSE(player->isPlaying());
    loop->Pause();
    EXPECT_FALSE(loop->isPaused());
    EXPECT_TRUE(timers.running(kTimerPosition));
    EXPECT_EQ(engine->take(), (Calls{"volume 75", "queue ", "pause", "volume 75", "resume",
                                     "queue " + file(0)}));
    EXPECT_TRUE(player->isPlaying());
    loop->OnPlayButton();
    EXPECT_TRUE(engine->take().empty()) << "Play while playing does nothing";

    // Pause while stopped does not start the song on its second press.
    loop->OnStopButton();
    engine->take();
    loop->Pause();
    loop->Pause();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(engine->take(), (Calls{"volume 75", "pause", "volume 75"}));
}

TEST_F(PlaybackLoopTest, PreviousSong) {
    struct Case {
        int entries;
        int playing;
        int expected;
    };
    const Case cases[] = {{5, 0, 4}, {5, 3, 2}, {1, 0, 0}};
    for (const Case& c : cases) {
        playlist.songs.clear();
        makePlaylist(c.entries);
        loop->playRow(c.playing);
        ASSERT_EQ(loop->playlistIndex(), c.playing);
        loop->OnPreviousSong();
        EXPECT_EQ(loop->playlistIndex(), c.expected) << c.entries << " entries from " << c.playing;
        EXPECT_TRUE(player->isPlaying());
    }
}

TEST_F(PlaybackLoopTest, PositionTextSliderAndSeekSteps) {
    makePlaylist(1);
    engine->durationValue = 200;
    loop->PlayLoop();
    EXPECT_EQ(view.positionText, "0:00 / 3:20") << "the time shows as the song starts";
    engine->positionValue = 75;
    timers.advance(1000);
    EXPECT_EQ(view.positionText, "1:15 / 3:20") << "the new song's status does not hold it";
    EXPECT_EQ(view.position, 37);

    engine->durationValue = 4000;  // minutes are not wrapped into hours
    engine->positionValue = 3725;
    loop->showPosition();
    EXPECT_EQ(view.positionText, "62:05 / 66:40");

    // Fast forward and reverse step 5 % of the length, at least a second, from where the
    // song really is (not from the slider), within the song.
    struct Step {
        double length, at;
        bool forward;
        const char* lands;
    };
    for (const Step& step : {Step{200, 75, true, "seek 85.0"}, Step{200, 75, false, "seek 65.0"},
                             Step{30, 5.2, true, "seek 6.7"}, Step{10, 5.2, true, "seek 6.2"},
                             Step{200, 195, true, "seek 200.0"}, Step{200, 3, false, "seek 0.0"}}) {
        engine->durationValue = step.length;
        engine->positionValue = step.at;
        view.position = 50;  // a stale slider must not matter
        engine->take();
        step.forward ? loop->OnFastForward() : loop->OnReverse();
        EXPECT_EQ(engine->take(), Calls{step.lands}) << step.length << " s at " << step.at;
    }
    engine->durationValue = 200;

    // A temporary message holds the position label; the slider goes on.
    view.position = 50;
    loop->OnPositionSlider();
    EXPECT_EQ(view.status, "50%");
    std::string shown = view.positionText.c_str();
    engine->positionValue = 150;
    timers.advance(1000);
    EXPECT_EQ(view.positionText, shown.c_str());
    EXPECT_EQ(view.position, 75);
}

// The volume keys, pressed and held as on a remote (a repeat every 110 ms): one press is a
// step a hand can use, a held key goes from 90 % to 50 % in a second or two, and the status
// line shows the volume while it changes.
TEST_F(PlaybackLoopTest, AVolumeKeyShowsTheVolumeAndAHeldOneKeepsGoing) {
    ManualClock clock;
    makePlaylist(1);
    view.volume = 90;
    loop->OnVolumeDown();
    EXPECT_EQ(view.volume, 90 - VolumeKeys::kPressStep);
    EXPECT_EQ(engine->volumeValue, view.volume);
    EXPECT_EQ(view.status.str(), "Volume " + std::to_string(view.volume) + "%");

    clock.advance(1000);
    view.volume = 90;
    int events = 0;
    while (view.volume > 50 && events < 40) {
        loop->OnVolumeDown();
        ++events;
        clock.advance(110);
    }
    EXPECT_LE(view.volume, 50);
    EXPECT_LE(events * 110, 2000) << events << " repeats";
    EXPECT_EQ(view.status.str(), "Volume " + std::to_string(view.volume) + "%");
}

TEST_F(PlaybackLoopTest, VolumeSliderStepsAndReplayGain) {
    makePlaylist(2);
    view.volume = 100;
    loop->OnVolumeUp();
    EXPECT_EQ(view.volume, 100);
    EXPECT_EQ(engine->volumeValue, 100);
    view.volume = 0;
    loop->OnVolumeDown();
    EXPECT_EQ(view.volume, 0);

    view.volume = 40;
    loop->OnVolumeSlider();
    EXPECT_EQ(loop->baseVolume(), 40);
    EXPECT_EQ(view.status, "40%");
    loop->OnVolumeUp();
    EXPECT_EQ(loop->baseVolume(), 40) << "the keys leave the user's volume alone";

    loop->restoreVolume(75);
    loop->applyReplayGain(-6.5);
    EXPECT_EQ(view.volume, 75) << "ReplayGain off: nothing";
    settings.gainOn = 1;
    loop->applyReplayGain(-6.5);
    EXPECT_EQ(view.volume, 62);
    EXPECT_TRUE(log.has("VGA 75 + (2*-6.500000) = 62"));
    settings.multiplier = 3.0;
    loop->applyReplayGain(12.0);
    EXPECT_EQ(view.volume, 100);
    EXPECT_TRUE(log.has("VGA 75 + (2*12.000000) = 111")) << "the line says 2 always";

    // Each track: the track's gain read with the comments, volume applied as it starts.
    reader.hasGain = true;
    reader.trackGain = 2.5;
    settings.multiplier = 2.0;
    loop->PlayLoop();
    EXPECT_EQ(view.volume, 80);
    EXPECT_EQ(engine->volumeValue, 80);
    reader.hasGain = false;
    endMedia();
    EXPECT_EQ(view.volume, 75) << "a file without gain plays at the user's volume";
}

TEST_F(PlaybackLoopTest, StatusTextWithUnknownFieldsAndComments) {
    makePlaylist(1);
    playlist.songs[0]->remove("TPE1");
    playlist.songs[0]->remove("TCON");
    loop->PlayLoop();
    EXPECT_EQ(view.status, "Title0 by  unknown on Album0 in  unknown");
    EXPECT_TRUE(reader.reads.empty()) << "no tag read when neither setting is on";

    settings.commentsOn = 1;
    reader.comments = "Live at the club";
    endMedia();
    EXPECT_EQ(view.status, "Title0 by  unknown on Album0 in  unknown. Live at the club");
    reader.comments = "";
    endMedia();
    EXPECT_EQ(view.status, "Title0 by  unknown on Album0 in  unknown");
}

TEST_F(PlaybackLoopTest, TemporaryMessagesGiveWayAfterMoreThanTwoSeconds) {
    loop->setStatus("lasting");
    EXPECT_EQ(view.status, "lasting");
    EXPECT_TRUE(timers.running(kTimerStatus));
    EXPECT_EQ(timers.interval(kTimerStatus), 3000u);
    loop->showMessage("one");
    timers.advance(2000);
    loop->showMessage("two");  // restarts the wait
    timers.advance(2999);
    EXPECT_EQ(view.status, "two");
    timers.advance(1);
    EXPECT_EQ(view.status, "lasting");
    EXPECT_FALSE(timers.running(kTimerStatus));

    // Whole seconds count: a message shown at 10.9 s gives way from 13.0 s on.
    clock.ms = 10900;
    loop->showMessage("late");
    loop->OnStatusTimeout();
    EXPECT_EQ(view.status, "late");
    clock.ms = 12999;
    loop->OnStatusTimeout();
    EXPECT_EQ(view.status, "late");
    clock.ms = 13000;
    loop->OnStatusTimeout();
    EXPECT_EQ(view.status, "lasting");

    // A lasting text set while a message is up waits for the message to go.
    loop->showMessage("msg");
    loop->clearStatus();
    EXPECT_EQ(view.status, "");
    timers.advance(3000);
    EXPECT_EQ(view.status, "") << "an empty saved text leaves the message";
    loop->showMessage("stays");
    timers.advance(6000);
    EXPECT_EQ(view.status, "stays");
    EXPECT_FALSE(timers.running(kTimerStatus));
}

TEST_F(PlaybackLoopTest, PlaylistTitleFromTheLengths) {
    loop->calcDuration();
    EXPECT_EQ(view.title, "Playlist");
    struct Case {
        const char* length;
        int seconds;
    };
    // Lengths are milliseconds, a song shorter than a second included.
    const Case cases[] = {{"1000", 1}, {"999", 0}, {"", 0}, {"245000", 245}, {"12ms", 0},
                          {"-4000", 0}};
    for (const Case& c : cases) {
        playlist.songs.clear();
        SongPtr song(new CSong);
        song->set("TLEN", c.length);
        playlist.songs.push_back(song);
        loop->calcDuration();
        EXPECT_EQ(loop->playlistSeconds(), c.seconds) << c.length;
    }
    playlist.songs.clear();
    for (int i = 0; i < 12; i++) {
        SongPtr song(new CSong);
        song->set("TLEN", i == 0 ? "2710000" : "0");
        playlist.songs.push_back(song);
    }
    loop->calcDuration();
    EXPECT_EQ(view.title, "Playlist: 12, 00:45:10");
    // Short songs add up to what they last: 150.85 s, not 150 s and 850 s.
    playlist.songs.clear();
    for (const char* length : {"150000", "850"}) {
        SongPtr song(new CSong);
        song->set("TLEN", length);
        playlist.songs.push_back(song);
    }
    loop->calcDuration();
    EXPECT_EQ(view.title, "Playlist: 2, 00:02:30");
}

TEST_F(PlaybackLoopTest, AlbumArtChoice) {
    AlbumArt& art = loop->albumArt();
    art.setDefaultAlbumArt("/skin/AlbumArtDefault.bmp");
    reader.pictures = {{"/a.mp3", 5000}, {"/b.mp3", 50}, {"/c.mp3", 51}, {"/d.mp3", 9000}};

    art.setAlbumKey("Rock", "X");
    art.showAlbumArt("/a.mp3", "A");
    EXPECT_EQ(view.art, (Calls{"clear", "memory 5000"})) << "the first song brings its own";
    view.art.clear();
    art.showAlbumArt("/a.mp3", "A");
    EXPECT_TRUE(view.art.empty()) << "the same file is not loaded again";
    art.showAlbumArt("/d.mp3", "A");
    EXPECT_TRUE(view.art.empty()) << "the same genre, artist and album";
    art.setAlbumKey("Rock", "Y");
    art.showAlbumArt("/d.mp3", "A");
    EXPECT_EQ(view.art, (Calls{"clear", "memory 9000"})) << "another artist's album of one name";
    view.art.clear();
    art.showAlbumArt("/b.mp3", "B");
    art.showAlbumArt("/c.mp3", "C");
    art.showAlbumArt("/none.mp3", "D");
    EXPECT_EQ(view.art, (Calls{"clear", "file /skin/AlbumArtDefault.bmp", "clear", "memory 51",
                               "clear", "file /skin/AlbumArtDefault.bmp"}));
    view.art.clear();
    art.showAlbumArt("", "");
    art.setDefaultAlbumArt("");
    art.showAlbumArt("/e.mp3", "E");
    EXPECT_EQ(view.art, (Calls{"clear", "file /skin/AlbumArtDefault.bmp", "clear", "background"}));
}

TEST_F(PlaybackLoopTest, TheLoopShowsThePlayingSongsArt) {
    makePlaylist(2);
    reader.pictures = {{file(0), 100}, {file(1), 100}};
    loop->albumArt().setDefaultAlbumArt("/default.bmp");
    loop->PlayLoop();
    endMedia();
    EXPECT_EQ(view.art, (Calls{"clear", "memory 100", "clear", "memory 100"}))
        << "each song's own picture, the first one after start-up too";
}

// The status line and the album art follow what the loop announces, at once and without a
// timer: a playlist song brings its text, comments and picture; a quick play its text only.
TEST_F(PlaybackLoopTest, TheStatusLineAndTheArtFollowTheAnnouncedSong) {
    reader.pictures = {{"/a.mp3", 100}, {"/b.mp3", 200}};
    PlayingSong song;
    song.file = "/a.mp3";
    song.genre = "Rock";
    song.album = "A";
    song.description = "A song";
    song.comments = "Live";
    loop->events().songChanged(song);
    EXPECT_EQ(view.status, "A song. Live");
    EXPECT_EQ(view.art, (Calls{"clear", "memory 100"}));

    view.art.clear();
    song.file = "/b.mp3";
    song.description = "Quick";
    song.comments = "";
    song.quick = true;
    loop->events().songChanged(song);
    EXPECT_EQ(view.status, "Quick");
    EXPECT_TRUE(view.art.empty()) << "a quick play keeps the picture on show";
    EXPECT_FALSE(timers.running(kTimerNextEntry));
    EXPECT_FALSE(timers.running(kTimerPosition));
}

// The comments and the track gain are asked of the fetcher, never read by the loop itself;
// the entry opens with the answer, and only with the answer of the start still wanted.
TEST_F(PlaybackLoopTest, AnEntryStartsWithItsFetchedCommentsUnlessDropped) {
    struct HeldFetcher : CommentsFetcher {
        void fetch(const CString& file, Done done) override {
            files.push_back(file.c_str());
            held = std::move(done);
        }
        void answer(const char* comments, double gain) { std::exchange(held, {})(comments, gain); }
        std::vector<std::string> files;
        Done held;
    } held;
    loop = std::make_unique<PlaybackLoop>(*player, playlist, view, timers, clock, settings, reader,
                                          nullptr, &held);
    player->setEventSink(loop.get());
    timers.attach(loop.get());
    makePlaylist(3);
    settings.gainOn = 1;
    settings.commentsOn = 1;

    loop->PlayLoop();
    loop->playlistChanged();
    loop->OnPlayButton();
    EXPECT_EQ(held.files, (Calls{file(0)})) << "the loop waits for its answer";
    EXPECT_TRUE(engine->take().empty());
    held.answer("Live", 2.5);
    EXPECT_EQ(engine->take(), (Calls{"volume 80", "load " + file(0), "queue " + file(1),
                                     "volume 80", "resume"}));
    EXPECT_EQ(view.status, "Title0 by Artist0 on Album0 in Jazz. Live");
    EXPECT_EQ(view.playingRow, 0);

    // Stopped while the next entry's comments are read: the answer starts nothing.
    loop->OnNextSong();
    loop->OnStopButton();
    engine->take();
    held.answer("", 0);
    EXPECT_TRUE(engine->take().empty());
    EXPECT_NE(view.playingRow, 1);

    // A pause asked for meanwhile holds once the song has started.
    loop->playRow(2);
    loop->Pause();
    held.answer("", 0);
    EXPECT_TRUE(loop->isPaused());
    EXPECT_EQ(engine->take().back(), "pause");
    EXPECT_EQ(view.playingRow, 2);
    EXPECT_TRUE(reader.reads.empty());
}

TEST_F(PlaybackLoopTest, PlayerErrorsStopCloseAndMoveOn) {
    makePlaylist(2);
    loop->PlayLoop();
    engine->push(EngineEvent::kFailed, "audio device lost");
    player->drainEvents();
    EXPECT_TRUE(log.has("Media Error Wmp:" + file(0)));
    EXPECT_TRUE(log.has("Error:audio device lost"));
    EXPECT_EQ(view.status, "Unable to play song0.flac");
    EXPECT_TRUE(log.has("Unable to play " + file(0)));
    EXPECT_EQ(player->playState(), WmpPlayer::kUndefined) << "closed";
    EXPECT_FALSE(timers.running(kTimerPosition));
    timers.advance(1000);
    EXPECT_EQ(loop->playlistIndex(), 1);
    EXPECT_TRUE(player->isPlaying());

    // A device-sync error is logged and nothing else.
    loop->OnDeviceSyncErrorWmp();
    EXPECT_TRUE(log.has("OnDeviceSyncErrorWmp:" + file(1)));
    EXPECT_TRUE(player->isPlaying());
    loop->OnWarningWmp(0, 0, "");
    EXPECT_TRUE(log.has("Warning Wmp:" + file(1)));
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(PlaybackLoopTest, TimerIdsAndQuickPlayEnd) {
    makePlaylist(1);
    loop->PlayLoop();
    loop->OnPlayStateChangeWmp(8);
    EXPECT_EQ(timers.interval(kTimerNextEntry), 1u);
    loop->onTimer(kTimerNextEntry);
    EXPECT_FALSE(timers.running(kTimerNextEntry));
    EXPECT_EQ(timers.posted, std::vector<UINT>{WM_APP_PLAYLOOP});
    timers.posted.clear();
    loop->onTimer(7);
    EXPECT_TRUE(timers.posted.empty());

    // A quick-play song ends with an empty playlist: the line is cleared and the player
    // closed.
    loop->quickPlay(file(0), "quick");
    EXPECT_TRUE(loop->quickPlayActive());
    playlist.songs.clear();
    loop->OnStopButton();
    loop->PlayLoop();
    EXPECT_FALSE(loop->quickPlayActive());
    EXPECT_EQ(player->playState(), WmpPlayer::kUndefined);
    EXPECT_EQ(view.status, "");
    loop->killTimers();
    EXPECT_FALSE(timers.running(kTimerPosition));
    EXPECT_FALSE(timers.running(kTimerStatus));
}

}  // namespace

namespace {

// An entry taken up where an earlier run left it waits at its place for Play, also when songs
// are added meanwhile; with play it goes on at once.
TEST_F(PlaybackLoopTest, AResumedEntryWaitsForPlayWhateverIsAdded) {
    makePlaylist(3);
    engine->durationValue = 200;
    loop->resumeEntry(1, 42.5, false);
    EXPECT_EQ(opened(), Calls{file(1)});
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(engine->positionValue, 42.5);
    EXPECT_EQ(view.playingRow, 1);
    EXPECT_EQ(view.positionText, "0:42 / 3:20");

    makePlaylist(1);  // one more song arrives
    loop->playlistChanged();
    EXPECT_EQ(opened(), Calls{file(1)}) << "nothing else is opened";
    EXPECT_FALSE(player->isPlaying());
    loop->OnPlayButton();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(engine->positionValue, 42.5) << "from where it stood";

    loop->OnStopButton();
    loop->resumeEntry(2, 10, true);
    EXPECT_TRUE(player->isPlaying()) << "a stopped player takes it up and plays";
    EXPECT_EQ(player->fileName(), file(2).c_str());
    loop->resumeEntry(7, 10, false);
    EXPECT_EQ(player->fileName(), file(2).c_str()) << "a row past the end is left alone";
}

}  // namespace

namespace {

// A playlist that came back with nothing open (a restart that resumed nothing, a resumed file
// that was gone): Play, Play/Pause and the menu's Play start the selected entry, else the first.
TEST_F(PlaybackLoopTest, PlayWithNothingOpenStartsTheSelectedEntryElseTheFirst) {
    struct Case {
        const char* name;
        int selected;  // -1: no selection
        int expected;
    };
    const Case cases[] = {{"selected", 2, 2}, {"none selected", -1, 0}, {"first", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (void (PlaybackLoop::*play)() :
             {&PlaybackLoop::OnPlayButton, &PlaybackLoop::OnPlayPause, &PlaybackLoop::OnMenuPlay}) {
            playlist.songs.clear();
            view.selectedRows.clear();
            loop->playlistCleared();
            makePlaylist(3);
            if (c.selected >= 0)
                view.selectPlaylistRow(c.selected);
            const size_t before = opened().size();
            ASSERT_EQ(player->playState(), WmpPlayer::kUndefined);
            (loop.get()->*play)();
            ASSERT_EQ(opened().size(), before + 1);
            EXPECT_EQ(opened().back(), file(c.expected));
            EXPECT_TRUE(player->isPlaying());
            EXPECT_EQ(loop->playlistIndex(), c.expected);
            EXPECT_EQ(view.playingRow, c.expected);
        }
    }
    // After Stop the stopped entry plays again from where the player holds it, as before.
    loop->OnStopButton();
    view.selectPlaylistRow(1);
    const size_t before = opened().size();
    loop->OnPlayButton();
    EXPECT_EQ(opened().size(), before);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(loop->playlistIndex(), 0);
}

}  // namespace

namespace {

// A stored place past the song's end (by the library's length or the player's, whichever is
// shorter) starts the song from its beginning; a place inside it is kept.
TEST_F(PlaybackLoopTest, AResumePlacePastTheEndStartsTheSongFromItsBeginning) {
    struct Case {
        const char* name;
        const char* libraryLength;  // TLEN, milliseconds
        double playerLength;
        double place;
        double expected;
    };
    const Case cases[] = {
        {"past both", "180000", 180, 500, 0},
        {"at the end", "180000", 180, 180, 0},
        {"past the library's length only", "2000", 210, 100, 0},
        {"past the player's length, none in the library", "", 120, 121, 0},
        {"inside", "180000", 180, 42.5, 42.5},
        {"no length known", "", 0, 42.5, 42.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loop->playlistCleared();
        playlist.songs.clear();
        makePlaylist(2);
        playlist.songs[1]->set("TLEN", c.libraryLength);
        engine->durationValue = c.playerLength;
        loop->resumeEntry(1, c.place, true);
        EXPECT_TRUE(player->isPlaying());
        EXPECT_EQ(player->fileName(), file(1).c_str());
        EXPECT_EQ(engine->positionValue, c.expected);
        EXPECT_EQ(loop->playlistIndex(), 1);
        EXPECT_EQ(log.has("Unable to play " + file(1)), false);
    }
}

}  // namespace

namespace {

// A row played while a song waits paused plays; the next Play/Pause pauses it.
TEST_F(PlaybackLoopTest, ARowPlayedDuringAPauseEndsThePause) {
    makePlaylist(3);
    loop->PlayLoop();
    loop->OnPlayPause();
    ASSERT_EQ(player->playState(), WmpPlayer::kPaused);
    loop->playRow(2);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(loop->isPaused());
    loop->OnPlayPause();
    EXPECT_EQ(player->playState(), WmpPlayer::kPaused);
}

}  // namespace

// What the loop tells its listeners as it goes, each word once, in the order it happens.
struct HeardWords : PlayerEvents::Listener {
    void stateChanged(long state) override { words.push_back("state " + std::to_string(state)); }
    void songChanged(const PlayingSong& song) override {
        words.push_back("song " + std::string(song.known ? "known " : "file ") + song.title.str() +
                        "|" + song.artist.str() + "|" + song.album.str() + "|" + song.genre.str() +
                        "|" + song.length.str());
        files.push_back(song.file.str());
    }
    void volumeChanged(int volume) override { words.push_back("volume " + std::to_string(volume)); }
    void seeked(double seconds) override {
        words.push_back("seeked " + std::to_string(static_cast<int>(seconds)));
    }
    void entriesChanged(int count) override { words.push_back("entries " + std::to_string(count)); }
    Calls take() { return std::exchange(words, {}); }
    Calls words;
    Calls files;
};

TEST_F(PlaybackLoopTest, TheListenersHearWhatChanges) {
    makePlaylist(2);
    playlist.songs[0]->set("TLEN", "180000");
    HeardWords heard;
    PlayerEvents::Subscription listening = loop->events().listen(heard);

    loop->playlistChanged();
    // The song as the library holds it, told between its open and its start.
    EXPECT_EQ(heard.take(), (Calls{"entries 2", "state 10",
                                   "song known Title0|Artist0|Album0|Jazz|180000", "state 3"}));
    EXPECT_EQ(heard.files, Calls{file(0)});

    engine->durationValue = 100;
    engine->positionValue = 50;
    loop->OnFastForward();
    loop->OnReverse();
    loop->seekTo(20);
    EXPECT_EQ(heard.take(), (Calls{"seeked 55", "seeked 50", "seeked 20"}));

    loop->OnVolumeUp();
    loop->restoreVolume(40);
    EXPECT_EQ(heard.take(), (Calls{"volume 80", "volume 40"}));

    loop->Pause();
    loop->Pause();
    loop->OnStopButton();
    EXPECT_EQ(heard.take(), (Calls{"state 2", "state 3", "state 1"}));

    // A file the library does not hold goes as its file alone.
    loop->quickPlay(file(1), "quick");
    Calls words = heard.take();
    ASSERT_GE(words.size(), 2u);
    EXPECT_NE(std::find(words.begin(), words.end(), "song file ||||"), words.end());
    EXPECT_EQ(heard.files.back(), file(1));

    // A listener that let go hears nothing more.
    listening = PlayerEvents::Subscription();
    loop->OnStopButton();
    loop->calcDuration();
    EXPECT_TRUE(heard.take().empty());
}
