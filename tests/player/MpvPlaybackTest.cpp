// Real sound through libmpv with the null audio output: generated files of every format
// played through the play loop, the player's transport on a file that plays in real time,
// bad entries, the start-up sound, and no mpv handle left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <vector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "controls/window/AppMessages.h"
#include "library/MusicLib.h"
#include "platform/MpvEngine.h"
#include "player/playback/PlaybackLoop.h"
#include "player/startup/StartupSound.h"
#include "tests/player/FakeWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using Calls = std::vector<std::string>;

// Lets time pass for at least this long: what is checked after it must hold however long
// the wait turns out to be on a busy machine.
void holdFor(std::chrono::milliseconds at_least) {
    std::this_thread::sleep_for(at_least);
}

// Makes a tagged sine tone with ffmpeg; false when the encoder is missing.
bool makeTone(const CString& path, double seconds, const std::string& title,
              const std::string& codec) {
    ProcessResult result =
        runProcess({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds),
                    "-c:a", codec, "-metadata", "title=" + title, "-metadata", "artist=Tester",
                    "-metadata", "album=Tones", "-metadata", "genre=Test", path.c_str()});
    return result.status == 0;
}

// Stands in for a sound card: reads what mpv's file output writes into a named pipe no faster
// than 44.1 kHz 16-bit stereo plays, so the player runs at the pace it has in a living room
// however fast or busy the machine is, and counts how often the output was opened (each
// opening is a session; a song that reopens it would have a gap on a real card).
class PacedSink {
public:
    static constexpr double kBytesPerSecond = 44100.0 * 4;

    explicit PacedSink(const CString& path) : path_(path.c_str()) {
        ok_ = mkfifo(path_.c_str(), 0600) == 0;
        if (ok_)
            thread_ = std::thread([this] { run(); });
    }
    ~PacedSink() { finish(); }
    bool ok() const { return ok_; }

    // Reads what is left and ends the reading.
    void finish() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int sessions() const { return sessions_; }
    const std::string& bytes() const { return bytes_; }

private:
    void run() {
        int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        bool inSession = false;
        Clock::time_point first;
        while (fd >= 0) {
            struct pollfd wait = {fd, POLLIN, 0};
            poll(&wait, 1, 100);
            char chunk[4096];
            const ssize_t got = read(fd, chunk, sizeof chunk);
            if (got > 0) {
                if (!inSession) {
                    inSession = true;
                    sessions_++;
                }
                if (bytes_.empty())
                    first = Clock::now();
                bytes_.append(chunk, static_cast<size_t>(got));
                // Half a second ahead of the clock at most, as a sound card's buffer would be.
                const double due = (bytes_.size() - kBytesPerSecond / 2) / kBytesPerSecond;
                std::this_thread::sleep_until(
                    first + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(std::max(due, 0.0))));
                continue;
            }
            if (got == 0 && (wait.revents & POLLHUP)) {
                // The writer closed the pipe: open it afresh to see the next one.
                inSession = false;
                close(fd);
                fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
            }
            if (stop_ && !inSession)
                break;
        }
        if (fd >= 0)
            close(fd);
    }

    std::string path_;
    bool ok_ = false;
    std::atomic<bool> stop_ = false;
    int sessions_ = 0;
    std::string bytes_;
    std::thread thread_;
};

// The window side of the real engine: the wake only flags (from any thread), and the pump
// drains the player, fires due timers and delivers posted messages on the test's thread.
class RealWindow : public TimerHost {
public:
    PlaybackEngine::WakeFunction wakeFunction() {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            woken_ = true;
            cv_.notify_one();
        };
    }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) override {
        auto interval = std::chrono::milliseconds(elapse == 0 ? 1 : elapse);
        timers_[id] = {interval, Clock::now() + interval};
        return id;
    }
    BOOL KillTimer(UINT_PTR id) override { return timers_.erase(id) > 0; }
    BOOL PostMessage(UINT message, WPARAM, LPARAM) override {
        posted_.push_back(message);
        return 1;
    }

    // Runs the window until done() holds or the time is up; false on time-out.
    template <typename Done>
    bool pumpUntil(WmpPlayer& player, PlaybackLoop* loop, Done done, int timeoutMs = 20000) {
        auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (Clock::now() > end)
                return false;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait_for(lock, std::chrono::milliseconds(5), [this] { return woken_; });
                woken_ = false;
            }
            player.drainEvents();
            if (!loop)
                continue;
            auto now = Clock::now();
            for (auto it = timers_.begin(); it != timers_.end();) {
                UINT_PTR id = it->first;
                bool due = it->second.due <= now;
                if (due)
                    it->second.due = now + it->second.interval;
                ++it;
                if (due) {
                    loop->onTimer(id);
                    it = timers_.upper_bound(id);
                }
            }
            while (!posted_.empty()) {
                UINT message = posted_.front();
                posted_.erase(posted_.begin());
                if (message == WM_APP_PLAYLOOP)
                    loop->OnPlayLoopMsg();
            }
        }
        return true;
    }

private:
    struct Timer {
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    std::map<UINT_PTR, Timer> timers_;
    std::vector<UINT> posted_;
};

// The sound's engine behind a wrapper that tells the test what the sound did with it: the
// calls it made, the end or failure it was told of, and whether it let the engine go.
class WatchedEngine : public PlaybackEngine {
public:
    struct Record {
        Calls calls;
        bool released = false;
    };

    WatchedEngine(std::unique_ptr<PlaybackEngine> engine, std::shared_ptr<Record> record)
        : engine_(std::move(engine)), record_(std::move(record)) {}
    ~WatchedEngine() override {
        engine_.reset();
        record_->released = true;
    }

    BOOL start(WakeFunction wake) override {
        record_->calls.push_back("start");
        return engine_->start(std::move(wake));
    }
    BOOL isStarted() const override { return engine_->isStarted(); }
    CString versionText() override { return engine_->versionText(); }
    BOOL load(const CString& path, CString& reason) override {
        record_->calls.push_back("load " + std::string(path.c_str()));
        return engine_->load(path, reason);
    }
    BOOL isLoaded() const override { return engine_->isLoaded(); }
    void unload() override {
        record_->calls.push_back("unload");
        engine_->unload();
    }
    BOOL queueNext(const CString& path) override { return engine_->queueNext(path); }
    void setPaused(BOOL paused) override {
        record_->calls.push_back(paused ? "pause" : "play");
        engine_->setPaused(paused);
    }
    void seek(double seconds) override {
        record_->calls.push_back("seek");
        engine_->seek(seconds);
    }
    void setVolume(int volume) override {
        record_->calls.push_back("volume");
        engine_->setVolume(volume);
    }
    double duration() override { return engine_->duration(); }
    double position() override { return engine_->position(); }
    bool nextEvent(EngineEvent& event) override {
        if (!engine_->nextEvent(event))
            return false;
        if (event.kind == EngineEvent::kEnded)
            record_->calls.push_back("ended");
        else if (event.kind == EngineEvent::kFailed)
            record_->calls.push_back("failed " + std::string(event.text.c_str()));
        return true;
    }

private:
    std::unique_ptr<PlaybackEngine> engine_;
    std::shared_ptr<Record> record_;
};

// An engine's wake-ups, taken on the test's thread.
class Wakes {
public:
    PlaybackEngine::WakeFunction function() {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            woken_ = true;
            cv_.notify_one();
        };
    }
    // Returns at the next wake-up, or after a short while so that the caller can look at its
    // own deadline.
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return woken_; });
        woken_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
};

struct NoSettings : PlaybackSettings {
    int replayGain() override { return 0; }
    double replayGainMultiplier() override { return 2.0; }
    int displayComments() override { return 0; }
};

struct NoTags : TrackReader {
    CString readComments(const CString&, double*) override { return ""; }
    bool readPicture(const CString&, const CString&, std::vector<BYTE>&) override { return false; }
};

struct StatusHistory : FakeView {
    void setStatusText(const CString& text) override {
        FakeView::setStatusText(text);
        if (history.empty() || history.back() != text.c_str())
            history.push_back(text.c_str());
    }
    Calls history;
};

class MpvPlaybackTest : public ::testing::Test {
protected:
    // Untimed null output plays a short file in milliseconds; timed plays in real time.
    std::unique_ptr<WmpPlayer> makePlayer(bool untimed) {
        std::vector<MpvEngine::Option> options = {{"ao", "null"}};
        if (untimed)
            options.push_back({"ao-null-untimed", "yes"});
        auto engine = std::make_unique<MpvEngine>(options);
        EXPECT_EQ(engine->start(window.wakeFunction()), 1);
        return std::make_unique<WmpPlayer>(std::move(engine));
    }
    void addSong(const CString& path) {
        // The tag library is not asked about folders and FIFOs (it would wait on a FIFO).
        struct stat status;
        bool regular = stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
        SongPtr song = regular ? mdb::MusicLib::createSongFromFile(path) : SongPtr();
        if (!song || song->get("FILE", 0).IsEmpty()) {
            song = SongPtr(new CSong);
            song->set("FILE", path);
        }
        playlist.songs.push_back(song);
        view.rows = static_cast<int>(playlist.songs.size());
    }
    Calls opened() const {
        Calls result;
        for (const std::string& line : log.linesStarting("InputOpen: "))
            result.push_back(line.substr(11));
        return result;
    }

    testsupport::LogCapture log;
    TempDir dir;
    RealWindow window;
    DrivenClock seconds;
    StatusHistory view;
    ListPlaylist playlist;
    NoSettings settings;
    NoTags tags;
};

TEST_F(MpvPlaybackTest, PlaysEveryFormatThroughTheLoopAndWraps) {
    struct Format {
        const char* name;
        const char* codec;
    };
    const Format formats[] = {{"tone.mp3", "libmp3lame"},
                              {"tone.ogg", "libvorbis"},
                              {"tone.flac", "flac"},
                              {"tone.wma", "wmav2"}};
    Calls files;
    for (const Format& format : formats) {
        CString path = dir.file(format.name);
        if (makeTone(path, 1.0, std::string("Tone ") + format.name, format.codec)) {
            addSong(path);
            files.push_back(path.c_str());
        }
    }
    ASSERT_GE(files.size(), 3u) << "ffmpeg could not make the test files";

    auto player = makePlayer(true);
    PlaybackLoop loop(*player, playlist, view, window, seconds, settings, tags);
    player->setEventSink(&loop);
    EXPECT_GE(player->majorVersion(), 9);
    loop.PlayLoop();
    size_t rounds = files.size() + 1;
    ASSERT_TRUE(window.pumpUntil(*player, &loop, [&] { return opened().size() >= rounds; }))
        << "opened " << opened().size();
    loop.OnStopButton();

    Calls expected = files;
    expected.push_back(files[0]);
    // (The untimed output plays a file in moments: on a busy machine one more may be opened
    // before the Stop arrives.)
    const Calls all = opened();
    EXPECT_EQ(Calls(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(rounds)), expected);
    // The second file was made ready before the first started, and mpv went on into it by
    // itself (state 9) instead of being told to load it after the end. (The untimed output
    // plays a file in moments, so a later file may end before the loop has made the next one
    // ready: that one is then opened after the end, as without preparing.)
    for (const std::string& file : files)
        EXPECT_TRUE(log.has("OnPlayStateChangeWmp:8:" + file)) << file;
    auto statesOf = [&](const std::string& file) {
        Calls states;
        for (const std::string& line : log.linesStarting("OnPlayStateChangeWmp:"))
            if (line.find(file) != std::string::npos)
                states.push_back(line.substr(21, line.find(':', 21) - 21));
        return states;
    };
    const Calls first = statesOf(files[0]);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(Calls(first.begin(), first.begin() + 3), (Calls{"10", "3", "8"}));
    const Calls second = statesOf(files[1]);
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(Calls(second.begin(), second.begin() + 3), (Calls{"9", "3", "8"}));
    EXPECT_EQ(view.history[0], "Tone tone.mp3 by Tester on Tones in Test");
    EXPECT_TRUE(loop.stoppedByUser());
}

// An album cut from one continuous recording plays on from one file into the next with no
// silence and no click between them: what the player writes out is as smooth as the tone.
TEST_F(MpvPlaybackTest, FilesCutFromOneRecordingJoinWithoutAGap) {
    CString whole = dir.file("whole.wav");
    ASSERT_TRUE(makeTone(whole, 4.0, "Whole", "pcm_s16le"));
    CString first = dir.file("part1.flac");
    CString second = dir.file("part2.flac");
    // Cut at 2 s to the sample; the tone runs on across the cut.
    ASSERT_EQ(runProcess({"/usr/bin/sox", whole.c_str(), first.c_str(), "trim", "0", "88200s"})
                  .status, 0);
    ASSERT_EQ(runProcess({"/usr/bin/sox", whole.c_str(), second.c_str(), "trim", "88200s"})
                  .status, 0);
    addSong(first);
    addSong(second);

    // mpv's file output writes into a pipe read at the pace of a sound card.
    CString out = dir.file("out.pcm");
    PacedSink sink(out);
    ASSERT_TRUE(sink.ok());
    {
        auto engine = std::make_unique<MpvEngine>(std::vector<MpvEngine::Option>{
            {"ao", "pcm"},
            {"ao-pcm-file", out.c_str()},
            {"ao-pcm-waveheader", "no"},
            {"audio-format", "s16"},
            {"audio-samplerate", "44100"},
            {"audio-channels", "stereo"}});
        ASSERT_EQ(engine->start(window.wakeFunction()), 1);
        WmpPlayer player(std::move(engine));
        PlaybackLoop loop(player, playlist, view, window, seconds, settings, tags);
        player.setEventSink(&loop);
        loop.PlayLoop();
        ASSERT_TRUE(window.pumpUntil(player, &loop, [&] {
            return log.has("OnPlayStateChangeWmp:8:" + std::string(second.c_str()));
        }));
        EXPECT_TRUE(log.has("OnPlayStateChangeWmp:9:" + std::string(second.c_str())));
        loop.OnStopButton();
        player.close();
    }  // the engine closes its output as it goes
    sink.finish();
    EXPECT_EQ(sink.sessions(), 1) << "the output was reopened between the songs";

    // The left channel of the 16-bit stereo frames.
    const std::string& bytes = sink.bytes();
    std::vector<int16_t> samples(bytes.size() / 4);
    for (size_t i = 0; i < samples.size(); i++)
        std::memcpy(&samples[i], bytes.data() + i * 4, 2);
    size_t start = 0;
    while (start < samples.size() && std::abs(samples[start]) < 64) start++;
    // A second and a half either side of the join, 2 s in.
    const size_t from = start + 44100 / 2;
    const size_t to = start + 44100 * 7 / 2;
    ASSERT_GE(samples.size(), to) << "both parts were written out";
    int loudest = 0;
    for (size_t i = from; i < to; i++) loudest = std::max(loudest, std::abs(samples[i]));
    // A 440 Hz tone moves at most 2 pi 440 / 44100 of its amplitude from one sample to the
    // next; a gap or a click moves more, or stays near zero for longer.
    const double steepest = loudest * 2 * 3.14159265 * 440 / 44100;
    size_t quietRun = 0, longestQuiet = 0;
    double biggestStep = 0;
    for (size_t i = from + 1; i < to; i++) {
        quietRun = std::abs(samples[i]) < loudest / 20 ? quietRun + 1 : 0;
        longestQuiet = std::max(longestQuiet, quietRun);
        biggestStep = std::max(biggestStep, std::abs(double(samples[i]) - samples[i - 1]));
    }
    // A tone crosses zero within a sample or two; a join may add a sample or two there on a
    // loaded machine, which nobody hears. A gap is milliseconds long (44 samples each).
    EXPECT_LE(longestQuiet, 22u) << "samples of silence (44 a millisecond)";
    EXPECT_LE(biggestStep, steepest * 1.2 + 2) << "a click at the join";
}

TEST_F(MpvPlaybackTest, BadEntriesAreReportedAndTheNextStartsASecondLater) {
    CString missing = dir.file("missing.flac");
    CString text = dir.file("notes.mp3");
    TempDir::write(text, std::string(4096, 'x'));
    CString folder = dir.file("folder.ogg");
    mkdir(folder.c_str(), 0755);
    CString fifo = dir.file("pipe.flac");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    CString whole = dir.file("whole.flac");
    ASSERT_TRUE(makeTone(whole, 4.0, "Whole", "flac"));
    CString truncated = dir.file("truncated.flac");
    std::string bytes = TempDir::read(whole);
    TempDir::write(truncated, bytes.substr(0, bytes.size() / 3));
    CString good = dir.file("good.ogg");
    ASSERT_TRUE(makeTone(good, 1.0, "Good", "libvorbis"));
    for (const CString& path : {missing, text, folder, fifo, truncated, good}) addSong(path);

    auto player = makePlayer(true);
    PlaybackLoop loop(*player, playlist, view, window, seconds, settings, tags);
    player->setEventSink(&loop);
    auto started = Clock::now();
    loop.PlayLoop();
    EXPECT_EQ(view.status, "File is unreadable missing.flac");
    ASSERT_TRUE(window.pumpUntil(*player, &loop, [&] { return opened().size() >= 2; }));
    auto waited = Clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(950)) << "the next entry waits a second";

    ASSERT_TRUE(window.pumpUntil(*player, &loop, [&] {
        return !opened().empty() && opened().back() == good.c_str() && player->isPlaying();
    }));
    loop.OnStopButton();
    for (const CString& path : {text, folder, fifo})
        EXPECT_TRUE(log.has("Unable to play " + std::string(path.c_str()))) << path.c_str();
    EXPECT_TRUE(log.has("File is unreadable " + std::string(missing.c_str())));
}

TEST_F(MpvPlaybackTest, TransportOnAFilePlayingInRealTime) {
    CString path = dir.file("long.flac");
    ASSERT_TRUE(makeTone(path, 10.0, "Long", "flac"));
    auto player = makePlayer(false);
    ASSERT_EQ(player->InputOpen(path.c_str()), 1);
    EXPECT_EQ(player->duration(), 10);
    ASSERT_EQ(player->play(), 1);
    auto positionAbove = [&](double seconds) {
        return [&player, seconds] { return player->position() >= seconds; };
    };
    ASSERT_TRUE(window.pumpUntil(*player, nullptr, positionAbove(1), 10000));

    // The pause is set in mpv's core before pause() returns: from then on the position stands.
    player->pause();
    int pausedAt = player->position();
    holdFor(std::chrono::milliseconds(1200));
    EXPECT_EQ(player->position(), pausedAt) << "pause keeps the position";

    // While paused, mpv reports the position less what its audio output holds (about 0.2 s),
    // so the seek to 7 s may read as 6.
    player->seekPercent(70);
    ASSERT_TRUE(window.pumpUntil(*player, nullptr, positionAbove(6), 10000));
    EXPECT_GE(player->position(), 6) << "the seek lands where asked";
    EXPECT_LE(player->position(), 8) << "the seek lands where asked";

    player->stop();
    ASSERT_TRUE(window.pumpUntil(
        *player, nullptr, [&] { return player->position() == 0; }, 3000));
    EXPECT_EQ(player->playState(), WmpPlayer::kStopped);
    player->play();
    EXPECT_TRUE(player->isPlaying());
    // From the beginning, not from the 7 s it stopped at, however long the start takes.
    EXPECT_LT(player->position(), 5) << "play after stop starts from the beginning";

    // A file that goes away while it plays: mpv keeps its open file; nothing breaks.
    unlink(path.c_str());
    ASSERT_TRUE(window.pumpUntil(*player, nullptr, positionAbove(1), 10000));
    player->drainEvents();
    player->close();
    EXPECT_TRUE(player->isStopped());
}

// Fast forward and reverse step 5 % of the song from where it really is, and the slider
// goes to its percentage; each lands within a quarter of a second of its target. The song
// plays on meanwhile, so the position read at the seek's report may be later than the target
// by as long as the report took to come, never earlier.
TEST_F(MpvPlaybackTest, SeekStepsLandNearTheirTargets) {
    CString path = dir.file("thirty.flac");
    ASSERT_TRUE(makeTone(path, 30.0, "Thirty", "flac"));
    addSong(path);
    auto player = makePlayer(false);
    PlaybackLoop loop(*player, playlist, view, window, seconds, settings, tags);
    player->setEventSink(&loop);
    loop.PlayLoop();
    ASSERT_TRUE(player->isPlaying());
    // Once the position moves, mpv has told of the start of playback (which a seek's report
    // must not be confused with); the drain takes that word in.
    ASSERT_TRUE(window.pumpUntil(*player, &loop, [&] { return player->positionSeconds() > 0.05; }));
    player->drainEvents();
    auto seeks = [&] { return log.linesStarting("OnPositionChangeWmp:").size(); };
    // target(before) is where the step must land from the position before it.
    auto landsNear = [&](const std::function<void()>& step,
                         const std::function<double(double)>& target, const char* what) {
        const size_t reports = seeks();
        const auto start = Clock::now();
        const double aim = target(player->positionSeconds());
        step();
        EXPECT_TRUE(window.pumpUntil(*player, &loop, [&] { return seeks() > reports; }))
            << what << ": no seek reported";
        const double at = player->positionSeconds();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_GE(at, aim - 0.25) << what;
        EXPECT_LE(at, aim + took + 0.25) << what;
    };
    landsNear([&] { player->seekSeconds(5.2); }, [](double) { return 5.2; }, "to 5.2 s");
    landsNear([&] { loop.OnFastForward(); }, [](double p) { return p + 1.5; }, "forward");
    landsNear([&] { loop.OnFastForward(); }, [](double p) { return p + 1.5; }, "forward again");
    landsNear([&] { loop.OnReverse(); }, [](double p) { return p - 1.5; }, "reverse");
    landsNear([&] { loop.seekTo(50); }, [](double) { return 15.0; }, "slider to 50 %");
    landsNear([&] { loop.seekTo(3); }, [](double) { return 0.9; }, "slider to 3 %");
    loop.OnStopButton();
}

TEST_F(MpvPlaybackTest, NoHandleIsLeftAfterClose) {
    // mpv's own threads end with the handle (mpv_terminate_destroy joins them); what is ours
    // to check is that every handle is given back.
    CString path = dir.file("short.ogg");
    ASSERT_TRUE(makeTone(path, 1.0, "Short", "libvorbis"));
    const int before = MpvEngine::liveHandleCount();
    {
        auto player = makePlayer(true);
        EXPECT_EQ(MpvEngine::liveHandleCount(), before + 1);
        ASSERT_EQ(player->InputOpen(path.c_str()), 1);
        player->play();
        player->close();
        EXPECT_EQ(MpvEngine::liveHandleCount(), before + 1)
            << "close keeps the engine for the next open";
    }
    EXPECT_EQ(MpvEngine::liveHandleCount(), before);
}

TEST_F(MpvPlaybackTest, StartupSoundPlaysOnceAndFailuresAreIgnored) {
    CString wav = dir.file("Jukovant.wav");
    ASSERT_TRUE(makeTone(wav, 0.5, "Start", "pcm_s16le"));
    auto player = makePlayer(true);  // the program's player, next to the sound
    auto seen = std::make_shared<WatchedEngine::Record>();
    Wakes wakes;
    auto engine = std::make_unique<MpvEngine>(
        std::vector<MpvEngine::Option>{{"ao", "null"}, {"ao-null-untimed", "yes"}});
    StartupSound sound(std::make_unique<WatchedEngine>(std::move(engine), seen), wakes.function());
    EXPECT_EQ(sound.play(wav), 1);
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (sound.playing() && Clock::now() < end) {
        wakes.wait();
        sound.drainEvents();
    }
    EXPECT_FALSE(sound.playing());
    EXPECT_TRUE(seen->released) << "the engine goes once the sound has ended";
    EXPECT_EQ(seen->calls, (Calls{"start", "load " + std::string(wav.c_str()), "play", "ended"}));

    CString notSound = dir.file("noise.wav");
    TempDir::write(notSound, "RIFF....");
    const CString failures[] = {dir.file("absent.wav"), notSound, dir.path()};
    for (const CString& path : failures) {
        StartupSound failing(
            std::make_unique<MpvEngine>(std::vector<MpvEngine::Option>{{"ao", "null"}}), [] {});
        EXPECT_EQ(failing.play(path), 0) << path.c_str();
        EXPECT_FALSE(failing.playing());
    }
    StartupSound none(nullptr, [] {});
    EXPECT_EQ(none.play(wav), 0);
}

}  // namespace

namespace {

TEST_F(MpvPlaybackTest, NoAudioDeviceIsAnEntryThatCannotPlay) {
    CString path = dir.file("tone.ogg");
    ASSERT_TRUE(makeTone(path, 1.0, "Tone", "libvorbis"));
    addSong(path);
    CString other = dir.file("other.ogg");
    ASSERT_TRUE(makeTone(other, 1.0, "Other", "libvorbis"));
    addSong(other);
    // An output that cannot open, on every machine: a file output into a missing folder,
    // whose name holds a line of the log's own; mpv names it in its messages, which reach the
    // log only inside lines of their own ("mpv: ...").
    auto engine = std::make_unique<MpvEngine>(std::vector<MpvEngine::Option>{
        {"ao", "pcm"},
        {"ao-pcm-file", (dir.path() + "/absent\nInputOpen: forged/out.pcm").c_str()}});
    ASSERT_EQ(engine->start(window.wakeFunction()), 1);
    WmpPlayer player(std::move(engine));
    PlaybackLoop loop(player, playlist, view, window, seconds, settings, tags);
    player.setEventSink(&loop);
    loop.PlayLoop();
    ASSERT_TRUE(window.pumpUntil(
        player, &loop, [&] { return opened().size() >= 3; }, 15000));
    loop.OnStopButton();
    EXPECT_TRUE(log.has("Error:audio output initialization failed"));
    // mpv's own account of it reaches the log too.
    bool named = false;
    for (const std::string& line : log.linesStarting("mpv: "))
        named = named || line.find("/absent") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_TRUE(log.linesStarting("InputOpen: forged").empty());
    EXPECT_TRUE(log.has("Unable to play " + std::string(path.c_str())));
    EXPECT_TRUE(log.has("Unable to play " + std::string(other.c_str())));
    EXPECT_EQ(opened(), (Calls{path.c_str(), other.c_str(), path.c_str()}));
}

}  // namespace

namespace {

// A file damaged all through makes the decoder complain at nearly every frame: the log takes
// a bounded number of those lines for each opening of the file, and says that it stopped.
TEST_F(MpvPlaybackTest, ADamagedFileCannotFloodTheLog) {
    CString path = dir.file("damaged.mp3");
    ASSERT_TRUE(makeTone(path, 10.0, "Damaged", "libmp3lame"));
    std::string bytes = TempDir::read(path);
    ASSERT_GT(bytes.size(), 50000u);
    for (size_t at = 2000; at + 6 < bytes.size(); at += 200)
        bytes.replace(at, 6, "\xff\xfb\x00\xff\xff\xff", 6);
    TempDir::write(path, bytes);
    addSong(path);
    auto player = makePlayer(true);
    PlaybackLoop loop(*player, playlist, view, window, seconds, settings, tags);
    player->setEventSink(&loop);
    loop.PlayLoop();
    ASSERT_TRUE(window.pumpUntil(*player, &loop, [&] { return opened().size() >= 2; }, 30000));
    loop.OnStopButton();

    EXPECT_TRUE(log.has("mpv: further messages about this file are not logged"));
    int told = 0;
    int most = 0;
    for (const std::string& line : log.lines()) {
        if (line.rfind("InputOpen: ", 0) == 0)
            told = 0;
        else if (line.rfind("mpv: ", 0) == 0)
            most = std::max(most, ++told);
    }
    EXPECT_EQ(most, MpvEngine::kMessagesPerFile + 1);
}

}  // namespace
