// Whether a windowed run can start, and that a run without a display ends before any of the
// start's work (the library's read ahead among it) begins.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "player/startup/WindowedRun.h"

namespace {

// Sets the display variables for one case and puts back what was there.
class WindowedRunDisplayEnv {
public:
    // A null argument leaves that variable unset for the case, while an empty string sets it to
    // nothing; for DISPLAY the two are tested apart.
    WindowedRunDisplayEnv(const char* platform, const char* wayland, const char* display) {
        // The old values are read before the first assign, in the order of kNames, so that the
        // destructor can pair them by index.
        for (const char* name : kNames) saved_.push_back(read(name));
        assign("QT_QPA_PLATFORM", platform);
        assign("WAYLAND_DISPLAY", wayland);
        assign("DISPLAY", display);
    }
    // A variable that was absent is unset again instead of being left empty, so later tests in
    // this process see the environment as it was.
    ~WindowedRunDisplayEnv() {
        for (size_t i = 0; i < kNames.size(); ++i)
            assign(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    WindowedRunDisplayEnv(const WindowedRunDisplayEnv&) = delete;
    WindowedRunDisplayEnv& operator=(const WindowedRunDisplayEnv&) = delete;

private:
    static constexpr std::array<const char*, 3> kNames{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY",
                                                       "DISPLAY"};
    // The value is copied into a string because the pointer from getenv may not survive the setenv
    // or unsetenv that follows.
    static std::optional<std::string> read(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void assign(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::vector<std::optional<std::string>> saved_;
};

}  // namespace

TEST(WindowedRunTest, ADisplayIsThereWhenNamedAndReachable) {
    struct Case {
        const char* platform;
        const char* wayland;
        const char* display;
        bool available;
    };
    // No local X server listens on display 987654.
    for (const Case& c : {Case{nullptr, nullptr, nullptr, false},
                          Case{nullptr, nullptr, "", false},
                          Case{nullptr, nullptr, ":987654", false},
                          Case{nullptr, nullptr, ":987654.0", false},
                          Case{nullptr, nullptr, "otherhost:0", true},
                          Case{"offscreen", nullptr, nullptr, true},
                          Case{nullptr, "wayland-0", nullptr, true}}) {
        // Null is swapped for a word here, since adding a null char pointer to a std::string is
        // undefined.
        SCOPED_TRACE(std::string("DISPLAY=") + (c.display ? c.display : "(unset)"));
        // Made inside the loop, so one case's variables are restored before the next case sets its
        // own.
        const WindowedRunDisplayEnv env(c.platform, c.wayland, c.display);
        EXPECT_EQ(displayAvailable(), c.available);
    }
}

TEST(WindowedRunTest, NoDisplayEndsTheRunBeforeTheApplicationIsMade) {
    // DISPLAY is named but no server answers there, so the run has to end on reachability and not
    // on a missing name.
    const WindowedRunDisplayEnv env(nullptr, nullptr, ":987654");
    bool made = false;
    testing::internal::CaptureStderr();
    const int status = runWindowed({"jukovant"}, nullptr, [&made] { made = true; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(made) << "the start's work began without a display";
    EXPECT_NE(said.find("there is no display"), std::string::npos) << said;
}
