// What many test programs share: where the committed fixtures are and a scope that runs as an
// ordinary user. The main log's capture is in tests/support/LogCapture.h.
#pragma once

#include <string>

// The path of a fixture in tests/data/audio.
std::string fixture(const char* name);

namespace testsupport {

// The path of a file under tests/data.
std::string dataPath(const std::string& relative);

// The audio of a file decoded by ffmpeg as 16-bit PCM; "" (and a test failure) when
// ffmpeg cannot decode it cleanly.
std::string decodedAudio(const std::string& path);

// Runs the rest of a scope with the effective user "nobody" when the tests run as root, so
// that file and folder permissions are honoured as they are for a user (CI runs as root).
// The effective user is the process's: other threads change with it.
class AsUnprivilegedUser {
public:
    AsUnprivilegedUser();
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;
    ~AsUnprivilegedUser();

private:
    bool wasRoot_;
};

}  // namespace testsupport
