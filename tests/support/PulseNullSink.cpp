#include "tests/support/PulseNullSink.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "tests/support/Process.h"
#include "tests/support/Wait.h"

namespace {

constexpr const char* kPulseAudio = "/usr/bin/pulseaudio";
constexpr const char* kParec = "/usr/bin/parec";
constexpr const char* kPactl = "/usr/bin/pactl";

// Polls until `done` holds or the test's patience is spent.
template <typename Done>
bool waitFor(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

bool PulseNullSink::installed() {
    for (const char* tool : {kPulseAudio, kParec, kPactl})
        if (access(tool, X_OK) != 0)
            return false;
    return true;
}

PulseNullSink::PulseNullSink() {
    if (!installed()) {
        error_ = "pulseaudio, parec or pactl is not installed";
        return;
    }
    const std::string dir = dir_.path().str();
    // No configuration of the machine's (-n) and none of the desktop's modules: only the sink
    // and the socket. Shared memory by memfd is off: PulseAudio 16 aborts on a memfd block a
    // client has not registered yet, which happens when a recorder comes while a stream plays.
    const bool started = server_.start(
        {kPulseAudio, "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--enable-memfd=no", "--realtime=no", "--high-priority=no", "--log-target=stderr", "-L",
         "module-null-sink sink_name=rec rate=44100 channels=2", "-L",
         "module-native-protocol-unix socket=" + dir + "/native"},
        {{"HOME", dir},
         {"XDG_RUNTIME_DIR", dir},
         {"PULSE_RUNTIME_PATH", dir},
         {"PULSE_STATE_PATH", dir},
         {"XDG_CONFIG_HOME", dir}},
        "", dir + "/server.log");
    if (!started || !waitFor([this] { return answers() || !server_.running(); }) || !answers())
        error_ =
            "the PulseAudio server did not start: " + TempDir::read((dir + "/server.log").c_str());
}

PulseNullSink::~PulseNullSink() {
    recorder_.stop();
    server_.stop();
}

std::string PulseNullSink::server() const {
    return "unix:" + dir_.path().str() + "/native";
}

ChildProcess::Environment PulseNullSink::clientEnvironment() const {
    return {{"PULSE_SERVER", server()}, {"PULSE_SINK", "rec"}};
}

std::string PulseNullSink::list(const char* what) const {
    const ProcessResult result =
        runProcess({kPactl, "--server=" + server(), "list", "short", what});
    return result.status == 0 ? result.out : std::string("\x01");
}

bool PulseNullSink::answers() const {
    return runProcess({kPactl, "--server=" + server(), "info"}).status == 0;
}

int PulseNullSink::streamCount() const {
    const std::string text = list("sink-inputs");
    if (text == "\x01")
        return -1;
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += line.empty() ? 0 : 1;
    return count;
}

bool PulseNullSink::startRecording() {
    if (!ok())
        return false;
    stopRecording();
    recording_ = dir_.file("recording.raw").str();
    if (!recorder_.start({kParec, "--server=" + server(), "--device=rec.monitor", "--format=s16le",
                          "--rate=44100", "--channels=2", "--raw"},
                         {}, recording_, dir_.file("parec.log").str())) {
        error_ = "parec did not start";
        return false;
    }
    const auto connected = [this] {
        const std::string outputs = list("source-outputs");
        return outputs != "\x01" && outputs.find_first_not_of(" \t\n") != std::string::npos;
    };
    if (!waitFor(connected)) {
        error_ = "parec did not connect: " + TempDir::read(dir_.file("parec.log"));
        return false;
    }
    return true;
}

void PulseNullSink::stopRecording() {
    recorder_.stop();
}

std::vector<int16_t> PulseNullSink::recorded() const {
    const std::string bytes =
        recording_.empty() ? std::string() : TempDir::read(recording_.c_str());
    std::vector<int16_t> left(bytes.size() / 4);
    for (size_t i = 0; i < left.size(); i++) std::memcpy(&left[i], bytes.data() + i * 4, 2);
    return left;
}
