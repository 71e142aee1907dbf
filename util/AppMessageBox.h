// The program's one message box. Every question and error of the program goes through
// AppMessageBox, which forwards the box to the current Prompter: the program installs one
// that shows a window; tests and window-less runs install a ScriptedPrompter or keep the
// default, which only writes the box to the log and answers OK.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// One box as the caller asked for it.
struct MessageBoxRequest {
    CString caption;  // the caller's caption
    CString title;    // the window title: "Jukovant " + caption
    CString text;
    BOOL logText = FALSE;     // the text was also written to the log
    BOOL showCancel = FALSE;  // a Cancel button besides OK
    int tabWidth = 0;         // tab-stop width; 0 keeps the default stops
};

// Shows boxes. prompt() may be called on any thread; an implementation that needs a
// particular thread (a window) hands the box over and waits for the answer.
class Prompter {
public:
    virtual ~Prompter() = default;
    // 1 for OK; anything else counts as Cancel (also Esc or the remote's Exit).
    virtual int prompt(const MessageBoxRequest& box) = 0;
};

// Shows the box titled "Jukovant " + caption through the current prompter; with logText the
// text is first written to the main log whatever its level. Returns 1 for OK, 0 otherwise.
int AppMessageBox(const CString& caption, const CString& text, BOOL logText, BOOL showCancel,
                  int tabWidth);

// Installs prompter (not owned; it must outlive its installation); null installs the
// default. Returns the prompter that was current.
Prompter* setPrompter(Prompter* prompter);
Prompter* currentPrompter();

// Installs a prompter for a scope and puts the previous one back at its end.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& prompter) : previous_(setPrompter(&prompter)) {}
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;
    ~ScopedPrompter() { setPrompter(previous_); }

private:
    Prompter* previous_;
};
