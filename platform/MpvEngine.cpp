#include "platform/MpvEngine.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/MpvLibrary.h"
#include "platform/PlatformLog.h"

namespace {

std::atomic<int> liveHandles{0};

void report(const char* what, const char* detail) {
    char line[512];
    snprintf(line, sizeof line, "mpv: %s: %s", what, detail);
    platform::logLine(line);
}

// The fixed options: audio only, nothing read from the user's mpv set-up, no terminal or
// key handling of mpv's own, and an idle core between files. mpv's built-in scripts (the
// on-screen controller, the statistics page, the console, the profile switcher) each start a
// Lua interpreter on a thread of their own, for windows an audio player never shows.
constexpr const char* kFixedOptions[][2] = {
    {"vid", "no"},
    {"terminal", "no"},
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"input-default-bindings", "no"},
    {"idle", "yes"},
    {"resume-playback", "no"},
    {"osc", "no"},
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    // The next song is read ahead while one plays, and the audio output stays open from one
    // song into the next when both have the same format (a change of rate or channels
    // reopens it rather than convert the song: a stereo song after a mono one stays stereo).
    {"prefetch-playlist", "yes"},
    {"gapless-audio", "weak"},
};

bool isRegularFile(const CString& path, CString& reason) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        reason = strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    return true;
}

// The library's calls; only reached once start() has found them.
const platform::MpvApi& mpv() {
    return *platform::mpvApi();
}

}  // namespace

MpvEngine::MpvEngine(std::vector<Option> options) : options_(std::move(options)) {}

MpvEngine::~MpvEngine() {
    if (!handle_)
        return;
    // No wake may reach an owner that is going away; mpv_terminate_destroy joins every
    // thread of the handle before it returns.
    mpv().set_wakeup_callback(handle_, nullptr, nullptr);
    mpv().terminate_destroy(handle_);
    liveHandles.fetch_sub(1);
}

int MpvEngine::liveHandleCount() {
    return liveHandles.load();
}

BOOL MpvEngine::start(WakeFunction wake) {
    if (handle_)
        return 1;
    if (!platform::mpvApi())
        return 0;
    mpv_handle* handle = mpv().create();
    if (!handle) {
        report("start", "mpv_create failed (is LC_NUMERIC \"C\"?)");
        return 0;
    }
    for (const auto& option : kFixedOptions) {
        int rc = mpv().set_option_string(handle, option[0], option[1]);
        if (rc < 0)
            report(option[0], mpv().error_string(rc));
    }
    for (const auto& [name, value] : options_) {
        int rc = mpv().set_option_string(handle, name.c_str(), value.c_str());
        if (rc < 0)
            report(name.c_str(), mpv().error_string(rc));
    }
    int rc = mpv().initialize(handle);
    if (rc < 0) {
        report("initialize", mpv().error_string(rc));
        mpv().terminate_destroy(handle);
        return 0;
    }
    // Tells when mpv runs out of files while it goes on into a prepared one.
    mpv().observe_property(handle, 0, "idle-active", MPV_FORMAT_FLAG);
    mpv().request_log_messages(handle, "warn");
    handle_ = handle;
    liveHandles.fetch_add(1);
    wake_ = std::move(wake);
    if (wake_)
        mpv().set_wakeup_callback(handle_, &MpvEngine::onWake, this);
    return 1;
}

void MpvEngine::onWake(void* engine) {
    static_cast<MpvEngine*>(engine)->wake_();
}

CString MpvEngine::versionText() {
    if (!handle_)
        return "";
    char* text = mpv().get_property_string(handle_, "mpv-version");
    if (!text)
        return "";
    const char* digits = text;
    while (*digits && (*digits < '0' || *digits > '9')) digits++;
    int major = 0, minor = 0, patch = 0;
    int found = sscanf(digits, "%d.%d.%d", &major, &minor, &patch);
    mpv().free(text);
    if (found < 2)
        return "";
    char version[48];
    snprintf(version, sizeof version, "%d.%d", major * 100 + minor, patch);
    return version;
}

void MpvEngine::command(const char* const* args) {
    if (!handle_)
        return;
    int rc = mpv().command(handle_, const_cast<const char**>(args));
    if (rc < 0)
        report(args[0], mpv().error_string(rc));
}

BOOL MpvEngine::load(const CString& path, CString& reason) {
    if (!handle_) {
        reason = "the audio engine is not running";
        return 0;
    }
    unload();
    messagesLogged_ = 0;
    // mpv would block in open() on a FIFO and read a folder as a playlist: only regular
    // files are handed to it.
    if (!isRegularFile(path, reason))
        return 0;
    // A deselected track stays deselected for the files after it, and a file opened with no
    // track selected fails ("no video or audio streams selected"): the audio is selected
    // while the file opens and given up once it has.
    setTrackSelected(true);
    mpv().set_property_string(handle_, "pause", "yes");
    paused_ = true;
    const char* args[] = {"loadfile", path.c_str(), "replace", nullptr};
    int rc = mpv().command(handle_, args);
    if (rc < 0) {
        reason = mpv().error_string(rc);
        return 0;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kLoadTimeoutMs);
    int64_t starting = -1;
    for (;;) {
        auto left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) {
            const char* stop[] = {"stop", nullptr};
            command(stop);
            reason = "the file took too long to open";
            return 0;
        }
        mpv_event* event = mpv().wait_event(handle_, left);
        switch (event->event_id) {
            case MPV_EVENT_START_FILE:
                starting = static_cast<mpv_event_start_file*>(event->data)->playlist_entry_id;
                break;
            case MPV_EVENT_FILE_LOADED:
                if (starting >= 0) {
                    entry_ = starting;
                    releaseOutput(0);
                    return 1;
                }
                break;
            case MPV_EVENT_END_FILE: {
                auto* end = static_cast<mpv_event_end_file*>(event->data);
                if (starting < 0 || end->playlist_entry_id != starting)
                    break;  // the end of the file this one replaced
                reason = end->reason == MPV_END_FILE_REASON_ERROR ? mpv().error_string(end->error)
                                                                  : "the file ended at once";
                return 0;
            }
            case MPV_EVENT_LOG_MESSAGE:
                logMessage(*static_cast<mpv_event_log_message*>(event->data));
                break;
            default:
                break;
        }
    }
}

void MpvEngine::unload() {
    if (entry_ < 0 && !movingOn_ && prepared_.empty())
        return;
    entry_ = -1;
    startAt_ = 0;
    seekPending_ = false;
    startPending_ = false;
    forgetPrepared();
    // Stopping also empties mpv's playlist, the prepared file with it.
    const char* args[] = {"stop", nullptr};
    command(args);
}

void MpvEngine::setTrackSelected(bool selected) {
    if (outputReleased_ == !selected)
        return;
    // "auto" picks the track mpv picks when a file opens; "no" also closes the audio output.
    int rc = mpv().set_property_string(handle_, "aid", selected ? "auto" : "no");
    if (rc < 0)
        report("audio track", mpv().error_string(rc));
    outputReleased_ = !selected;
}

void MpvEngine::releaseOutput(double seconds) {
    setTrackSelected(false);
    startAt_ = seconds;
    seekPending_ = false;
    startPending_ = false;
}

void MpvEngine::forgetPrepared() {
    prepared_.clear();
    movingOn_ = false;
    movingTo_ = -1;
}

BOOL MpvEngine::queueNext(const CString& path) {
    if (!handle_ || entry_ < 0)
        return 0;
    // Everything but the loaded file leaves mpv's playlist: what was prepared before and the
    // files played through earlier.
    // (Their ids are kept: mpv may have started one of them already.)
    const char* clear[] = {"playlist-clear", nullptr};
    command(clear);
    CString reason;
    if (path.IsEmpty() || !isRegularFile(path, reason))
        return 0;
    const char* args[] = {"loadfile", path.c_str(), "append", nullptr};
    int rc = mpv().command(handle_, args);
    if (rc < 0) {
        report("prepare", mpv().error_string(rc));
        return 0;
    }
    // The appended entry is the last of the playlist; its id names it in mpv's events.
    int64_t count = 0;
    mpv().get_property(handle_, "playlist-count", MPV_FORMAT_INT64, &count);
    char name[48];
    snprintf(name, sizeof name, "playlist/%lld/id", static_cast<long long>(count - 1));
    int64_t id = -1;
    if (count < 1 || mpv().get_property(handle_, name, MPV_FORMAT_INT64, &id) < 0)
        return 0;
    prepared_[id] = path;
    return 1;
}

void MpvEngine::setPaused(BOOL paused) {
    if (!handle_)
        return;
    paused_ = paused;
    if (paused || !outputReleased_) {
        mpv().set_property_string(handle_, "pause", paused ? "yes" : "no");
        return;
    }
    // One list, which mpv runs at once: the seek is queued before the track comes back, so
    // that mpv makes no seek of its own for the track, and runs with the track decoding, so
    // that it lands on the sample (a seek run without a track lands on a packet). Playing
    // starts with the track's first samples still to be decoded: the output opens with them
    // and starts once they are written. (Asked one by one, mpv may play a moment from where
    // its own seek put the track before the seek comes.)
    char list[96];
    if (entry_ >= 0)
        snprintf(list, sizeof list, "seek %.6f absolute+exact; set aid auto; set pause no",
                 startAt_);
    else
        snprintf(list, sizeof list, "set aid auto; set pause no");
    int rc = mpv().command_string(handle_, list);
    if (rc < 0)
        report("play", mpv().error_string(rc));
    // Until mpv has run the seek, time-pos still tells where the file stood before it.
    startPending_ = rc >= 0 && entry_ >= 0;
    outputReleased_ = false;
}

void MpvEngine::seek(double seconds) {
    if (!handle_ || entry_ < 0)
        return;
    double target = seconds < 0 ? 0 : seconds;
    startPending_ = false;
    if (paused_) {
        releaseOutput(target);
        return;
    }
    int rc = mpv().set_property(handle_, "time-pos", MPV_FORMAT_DOUBLE, &target);
    if (rc < 0)
        report("seek", mpv().error_string(rc));
    else
        seekPending_ = true;
}

void MpvEngine::setVolume(int volume) {
    if (!handle_)
        return;
    double level = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    int rc = mpv().set_property(handle_, "volume", MPV_FORMAT_DOUBLE, &level);
    if (rc < 0)
        report("volume", mpv().error_string(rc));
}

double MpvEngine::doubleProperty(const char* name) {
    if (!handle_ || entry_ < 0)
        return 0;
    double value = 0;
    if (mpv().get_property(handle_, name, MPV_FORMAT_DOUBLE, &value) < 0)
        return 0;
    return value;
}

double MpvEngine::duration() {
    return doubleProperty("duration");
}

double MpvEngine::position() {
    if ((outputReleased_ || startPending_) && entry_ >= 0)
        return startAt_;
    return doubleProperty("time-pos");
}

bool MpvEngine::nextEvent(EngineEvent& event) {
    if (!handle_)
        return false;
    for (;;) {
        mpv_event* raw = mpv().wait_event(handle_, 0);
        switch (raw->event_id) {
            case MPV_EVENT_NONE:
                return false;
            case MPV_EVENT_END_FILE:
                if (endOfLoaded(*static_cast<mpv_event_end_file*>(raw->data), event))
                    return true;
                break;
            case MPV_EVENT_START_FILE: {
                // Noted whether or not the end of the loaded file was told first.
                const int64_t id = static_cast<mpv_event_start_file*>(raw->data)->playlist_entry_id;
                if (prepared_.count(id))
                    movingTo_ = id;
                break;
            }
            case MPV_EVENT_FILE_LOADED: {
                auto found = prepared_.find(movingTo_);
                if (!movingOn_ || found == prepared_.end())
                    break;
                entry_ = movingTo_;
                messagesLogged_ = 0;
                event.kind = EngineEvent::kMovedOn;
                event.text = found->second;
                forgetPrepared();
                return true;
            }
            case MPV_EVENT_PROPERTY_CHANGE: {
                // The playlist ran out before a prepared file started: a plain end.
                auto* change = static_cast<mpv_event_property*>(raw->data);
                if (!movingOn_ || change->format != MPV_FORMAT_FLAG ||
                    *static_cast<int*>(change->data) == 0)
                    break;
                forgetPrepared();
                event.kind = EngineEvent::kEnded;
                event.text = "";
                return true;
            }
            case MPV_EVENT_PLAYBACK_RESTART:
                startPending_ = false;
                if (!seekPending_ || entry_ < 0)
                    break;
                seekPending_ = false;
                event.kind = EngineEvent::kSeeked;
                event.text = "";
                return true;
            case MPV_EVENT_LOG_MESSAGE:
                logMessage(*static_cast<mpv_event_log_message*>(raw->data));
                break;
            default:
                break;
        }
    }
}

void MpvEngine::logMessage(const mpv_event_log_message& message) {
    if (messagesLogged_ > kMessagesPerFile)
        return;
    char line[512];
    if (messagesLogged_++ == kMessagesPerFile) {
        platform::logLine("mpv: further messages about this file are not logged");
        return;
    }
    // Each message is one line ending in a newline, which the log adds itself.
    const char* text = message.text ? message.text : "";
    int length = static_cast<int>(strcspn(text, "\r\n"));
    snprintf(line, sizeof line, "mpv: %s: %.*s", message.prefix ? message.prefix : "", length,
             text);
    platform::logLine(line);
}

bool MpvEngine::endOfLoaded(const mpv_event_end_file& end, EngineEvent& event) {
    if (movingOn_ && end.playlist_entry_id == movingTo_) {
        // The prepared file could not be played: the loaded one simply ended, and the owner
        // opens the next file itself (and finds out why it fails).
        if (end.reason == MPV_END_FILE_REASON_ERROR)
            report("prepared file", mpv().error_string(end.error));
        forgetPrepared();
        event.kind = EngineEvent::kEnded;
        event.text = "";
        return true;
    }
    if (entry_ < 0 || end.playlist_entry_id != entry_)
        return false;
    if (end.reason != MPV_END_FILE_REASON_EOF && end.reason != MPV_END_FILE_REASON_ERROR)
        return false;
    entry_ = -1;
    seekPending_ = false;
    startPending_ = false;
    if (end.reason == MPV_END_FILE_REASON_EOF && !prepared_.empty()) {
        movingOn_ = true;  // told once mpv has opened the prepared file (or failed to)
        return false;
    }
    if (!prepared_.empty()) {
        // After a failure the owner decides what comes next, not mpv's playlist.
        forgetPrepared();
        const char* stop[] = {"stop", nullptr};
        command(stop);
    }
    event.kind = end.reason == MPV_END_FILE_REASON_EOF ? EngineEvent::kEnded : EngineEvent::kFailed;
    event.text = end.reason == MPV_END_FILE_REASON_ERROR ? CString(mpv().error_string(end.error))
                                                         : CString();
    return true;
}
