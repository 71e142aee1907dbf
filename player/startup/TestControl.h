// A control channel for the checks that drive the program from outside, off unless they ask
// for it. JUKOVANT_TEST_CONTROL names a FIFO the program reads lines from:
//   "sync"     waits until every event the display sent before it has been handled, then
//              logs "TestControl: <n> synced";
//   "step MS"  does the same, then moves the program's clock on by MS milliseconds, firing
//              every timer that falls due, and logs "TestControl: <n> now=<ms>";
//   "focus"    does the same, then names the control that holds the keyboard focus:
//              "TestControl: <n> focus=<class> '<text>'" (a button's text, else the control's
//              object name), or "focus=none";
//   "list"     does the same, then tells of the skinned list that holds the focus:
//              "TestControl: <n> list=<name> row=<selected row> of <rows> top=<top row>
//              shown=<whole rows in view> widest=<px> room=<px>" (the widest row's text and
//              the room the rows have for it), or "list=none";
//   "widget T" does the same, then tells where the shown control whose text (a button's) or
//              object name is T stands on the screen and how large its mark is (a tick box's
//              or radio button's indicator): "TestControl: <n> widget=<x>,<y>,<w>,<h>
//              mark=<w>x<h> enabled=<0 or 1>", or "widget=none";
//   "status"   does the same, then tells what the main window's status line and position
//              show: "TestControl: <n> status=<text> | <position>".
// <n> counts the lines from 1. A step needs JUKOVANT_TEST_CLOCK=manual: then the window
// timers (the play loop's, the position display's, the marquee's, ...) and the remote's key
// delay run on a clock that stands still between steps, so that a check can test a time rule
// without sleeping. Without the variables nothing changes.
//
// User-interface thread; made before the first window, so that every timer runs on the clock.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "controls/window/DisplayBarrier.h"
#include "controls/window/ManualClock.h"
#include "platform/CommandFifo.h"

class QSocketNotifier;

class TestControl {
public:
    static constexpr const char* kControlVariable = "JUKOVANT_TEST_CONTROL";
    static constexpr const char* kClockVariable = "JUKOVANT_TEST_CLOCK";

    // Null when JUKOVANT_TEST_CONTROL is not set. When a variable is set but unusable, error
    // holds the reason and the result is null.
    static std::unique_ptr<TestControl> fromEnvironment(std::string& error);

    TestControl(const TestControl&) = delete;
    TestControl& operator=(const TestControl&) = delete;
    ~TestControl();

private:
    TestControl(bool manualClock);
    void readCommands();
    void runNext();
    void finish(const std::string& command);

    CommandFifo fifo_;
    std::unique_ptr<ManualClock> clock_;
    DisplayBarrier barrier_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::deque<std::string> commands_;
    bool running_ = false;
    long long count_ = 0;
};
