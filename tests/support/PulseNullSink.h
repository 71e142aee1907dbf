// A PulseAudio server of the test's own, with one null sink, "rec", at 44.1 kHz stereo, and a
// recorder of that sink's monitor: what a player sends to the sink lands in a file as raw
// 16-bit stereo frames, as a listener would hear it. The server's sockets and state live in
// a temporary folder, so that nothing on the machine hears the test or disturbs it; it runs
// as root too (it warns). ok() is false, with the reason in error(), when a program is
// missing (installed() tells which case it is: a test skips then) or the server did not come
// up.
//
// The recorder asks for parec's default latency (two seconds): the server then renders the
// sink far ahead and holds what it rendered back from the recording until it is heard, as
// it does for a desktop's recorders. Its data comes late by as much, so a test waits for the
// frames it needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

class PulseNullSink {
public:
    static constexpr int kRate = 44100;

    PulseNullSink();
    ~PulseNullSink();

    // Whether pulseaudio, parec and pactl are installed.
    static bool installed();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The address clients give as their server ("unix:/.../native").
    std::string server() const;
    // The environment that sends a program's sound here.
    ChildProcess::Environment clientEnvironment() const;

    // Starts recording the sink into a fresh file and returns once the recorder is connected;
    // false with error() when it did not connect in time.
    bool startRecording();
    void stopRecording();
    // The left channel of what was recorded so far.
    std::vector<int16_t> recorded() const;
    // How many playback streams the sink has now; -1 when the server does not answer.
    int streamCount() const;

private:
    bool answers() const;
    std::string list(const char* what) const;

    TempDir dir_;
    std::string error_;
    ChildProcess server_;
    ChildProcess recorder_;
    std::string recording_;
};
