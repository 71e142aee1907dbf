// The playback engine on libmpv. One mpv handle per engine, created by start() and destroyed
// (its threads joined) with the engine. This is the only place that knows about mpv.
//
// mpv refuses to start unless LC_NUMERIC is "C"; the program sets it once after its
// QApplication exists, and the engine never changes the locale itself.
//
// A start from Stopped opens the audio output afresh. While an output of ours waits paused on a
// PulseAudio sink, its short latency makes the server render the sink only that far ahead, tens
// of milliseconds, and hand each piece at once to whatever records the sink (its monitor: a
// recorder, a live stream). When playing starts, the server takes back the silence it had
// rendered ahead so that the song is heard at once, but it cannot take it back from the
// recording, which lacked the first 10 to 60 ms of every song played from Stopped. With no such
// stream waiting, the server renders in large steps and holds back from a recording what is not
// yet heard: an output opened as playing starts, as mpv's own start opens it, meets the sink
// that way and loses nothing. So the engine gives the output up (it deselects the audio track)
// once a file is loaded and whenever the position is set while paused (Stop is a pause and a
// seek to the start), keeps that position itself, and when playing starts selects the track
// again with an exact seek to that position. A pause and its resume keep the output.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/PlaybackEngine.h"

struct mpv_handle;
struct mpv_event_end_file;
struct mpv_event_log_message;

class MpvEngine : public PlaybackEngine {
public:
    using Option = std::pair<CString, CString>;

    // Longest wait of load() for mpv to open a file.
    static constexpr int kLoadTimeoutMs = 5000;
    // mpv's warnings and errors go to the log as "mpv: <module>: <text>" (a dropout under load
    // is "Audio device underrun detected."), at most this many for each file loaded, so that a
    // damaged file that fails at every frame cannot fill the log.
    static constexpr int kMessagesPerFile = 40;

    // `options` are mpv options set after the engine's own fixed ones (no video, no
    // terminal, no configuration files, scripts or key bindings, idle when nothing plays), so
    // the audio output and test switches such as ao=null come from the owner.
    explicit MpvEngine(std::vector<Option> options = {});
    ~MpvEngine() override;

    BOOL start(WakeFunction wake) override;
    BOOL isStarted() const override { return handle_ != nullptr; }
    // mpv counts its releases in the second figure (0.35.1), so its version is given as
    // major * 100 + minor, then the patch level: "35.1".
    CString versionText() override;

    BOOL load(const CString& path, CString& reason) override;
    // Also while mpv goes on from an ended file into the prepared one.
    BOOL isLoaded() const override { return entry_ >= 0 || movingOn_; }
    void unload() override;
    // The prepared file is appended to mpv's playlist, which mpv reads ahead and plays on
    // into without closing its audio output.
    BOOL queueNext(const CString& path) override;
    void setPaused(BOOL paused) override;
    void seek(double seconds) override;
    void setVolume(int volume) override;
    double duration() override;
    double position() override;
    bool nextEvent(EngineEvent& event) override;

    // How many engines of the process hold a started mpv handle now (any thread).
    static int liveHandleCount();

private:
    static void onWake(void* engine);
    double doubleProperty(const char* name);
    void command(const char* const* args);
    void forgetPrepared();
    // Deselects the audio track, which closes mpv's audio output; the next setPaused(0)
    // starts playing at `seconds` with an output opened then.
    void releaseOutput(double seconds);
    void setTrackSelected(bool selected);
    // What the end of the loaded file means: false while it is not yet known (mpv is still
    // opening the prepared file).
    bool endOfLoaded(const mpv_event_end_file& end, EngineEvent& event);
    void logMessage(const mpv_event_log_message& message);

    std::vector<Option> options_;
    WakeFunction wake_;
    mpv_handle* handle_ = nullptr;
    int64_t entry_ = -1;  // mpv's playlist entry id of the loaded file; -1 when none
    bool seekPending_ = false;
    // Played from startAt_ and mpv has not yet said that it plays from there.
    bool startPending_ = false;
    bool paused_ = true;
    // The audio track is deselected and the loaded file starts at startAt_ once played.
    bool outputReleased_ = false;
    double startAt_ = 0;
    // mpv's playlist entries appended by queueNext(), by id, until one of them is loaded.
    std::map<int64_t, CString> prepared_;
    bool movingOn_ = false;  // the loaded file ended and mpv opens a prepared one
    int64_t movingTo_ = -1;  // the entry mpv started for that, once it has
    int messagesLogged_ = 0;  // of mpv's, since the last load()
};
