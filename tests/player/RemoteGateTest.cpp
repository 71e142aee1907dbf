// Which keys of the remote run while a modal window is open over the main window.
#include "player/commands/RemoteGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "remote/RemoteFunction.h"

namespace {

using Verdict = RemoteGate::Verdict;

// The verdicts come in layers: with no modal window open every listed command runs, a transport
// key runs whatever is open, and only then does the kind of window count. kNavUp shows this: it
// runs in a box the remote drives, yet is dropped for the task while one is going on.
TEST(RemoteGateTest, TransportAlwaysRunsNavigationOnlyInADrivenBoxTheRestIsDropped) {
    // The initializers are positional: modalOpen, libraryTask, remoteDrivesIt. Reordering the
    // members of Situation would change what the rows below test without a compile error.
    const RemoteGate::Situation free{false, false, false};
    const RemoteGate::Situation drivenBox{true, false, true};
    const RemoteGate::Situation otherDialog{true, false, false};  // the tag editor, say
    const RemoteGate::Situation task{true, true, false};
    struct Case {
        MainCommand command;
        RemoteGate::Situation now;
        Verdict expected;
    };
    // The two drop verdicts are told apart on purpose: kRandomizePlaylist runs when free but gives
    // kDropForBox in a driven box, and kNavSelect gives kDropForBox in another dialog but
    // kDropForTask during a task.
    const Case cases[] = {
        {MainCommand::kRandomizePlaylist, free, Verdict::kRun},
        {MainCommand::kNavDelete, free, Verdict::kRun},
        {MainCommand::kNavUp, drivenBox, Verdict::kRun},
        {MainCommand::kNavExit, drivenBox, Verdict::kRun},
        {MainCommand::kAlphaDown, drivenBox, Verdict::kRun},
        {MainCommand::kPlay, drivenBox, Verdict::kRun},
        {MainCommand::kVolumeDown, drivenBox, Verdict::kRun},
        {MainCommand::kPause, otherDialog, Verdict::kRun},
        {MainCommand::kSeekBack, otherDialog, Verdict::kRun},
        {MainCommand::kNextSong, task, Verdict::kRun},
        {MainCommand::kVolumeUp, task, Verdict::kRun},
        {MainCommand::kStop, task, Verdict::kRun},
        {MainCommand::kRandomizePlaylist, drivenBox, Verdict::kDropForBox},
        {MainCommand::kClearPlaylist, drivenBox, Verdict::kDropForBox},
        {MainCommand::kCommandMenu, drivenBox, Verdict::kDropForBox},
        {MainCommand::kSavePlaylistUnasked, otherDialog, Verdict::kDropForBox},
        {MainCommand::kNavSelect, otherDialog, Verdict::kDropForBox},
        {MainCommand::kNavUp, task, Verdict::kDropForTask},
        {MainCommand::kShufflePlaylist, task, Verdict::kDropForTask},
        {MainCommand::kLoadPlaylist, task, Verdict::kDropForTask},
        // A progress dialog is never a box the remote drives, whatever the router says.
        {MainCommand::kNavSelect, {true, true, true}, Verdict::kDropForTask},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoteGate::decide(c.command, c.now), c.expected)
            << static_cast<int>(c.command) << " modal " << c.now.modalOpen << " task "
            << c.now.libraryTask << " driven " << c.now.remoteDrivesIt;
}

// Commands are reached through remoteCommand(), so a change in the mapping from functions to
// commands can fail this test as well as a change in isTransport().
TEST(RemoteGateTest, TheRemotesTransportKeysAreTheNineOfThePlayer) {
    const int transport[] = {kRemoteVolUp, kRemoteVolDown,     kRemotePlay,
                             kRemotePause, kRemoteStop,        kRemoteNext,
                             kRemotePrev,  kRemoteFastForward, kRemoteRewind};
    for (int function = 0; function < kRemoteFunctionCount; ++function) {
        // Membership is checked both ways: a function outside the nine must yield false, so a
        // transport set that grows by a remote's key fails here too.
        const bool expected =
            std::find(std::begin(transport), std::end(transport), function) != std::end(transport);
        EXPECT_EQ(RemoteGate::isTransport(remoteCommand(function)), expected)
            << kRemoteFunctionNames[static_cast<size_t>(function)];
    }
}

TEST(RemoteGateTest, NavigationCommandsAreThoseTheRouterCarries) {
    // Functions are given by number here, 0 to 25, so the test also depends on the order of the
    // remote's functions.
    for (int function = 0; function < 26; ++function) {
        const MainCommand command = remoteCommand(function);
        // Twelve numbers are routed: 0 to 7, 10, 11, 19 and 20. Function 7 must be a navigation
        // command, for example, and 8 must not.
        const bool routed =
            function <= 7 || function == 10 || function == 11 || function == 19 || function == 20;
        EXPECT_EQ(isNavigationCommand(command), routed) << function;
    }
}

// The keys that drive a dialog or a pop-up menu are the remote's seven of the same names; the
// rest of its navigation is the router's alone.
TEST(RemoteGateTest, SevenKeysOfTheRemoteDriveDialogsAndMenus) {
    const std::pair<int, NavKey> driving[] = {
        {kRemoteUp, NavKey::kUp},         {kRemoteDown, NavKey::kDown},
        {kRemoteLeft, NavKey::kLeft},     {kRemoteRight, NavKey::kRight},
        {kRemoteSelect, NavKey::kSelect}, {kRemoteMenu, NavKey::kMenu},
        {kRemoteExit, NavKey::kExit},
    };
    for (int function = 0; function < kRemoteFunctionCount; ++function) {
        // Stays empty for a function missing from the table, so navKey() must then return no key
        // at all; kRemotePlay is such a case.
        std::optional<NavKey> expected;
        for (const auto& [remote, key] : driving)
            if (remote == function)
                expected = key;
        EXPECT_EQ(navKey(remoteCommand(function)), expected)
            << kRemoteFunctionNames[static_cast<size_t>(function)];
    }
}

}  // namespace
