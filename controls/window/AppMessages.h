// The program's private window messages and window timer ids. The numbers are those the
// windows have always used, so a message keeps its number wherever it is posted or handled.
// Posted messages travel through CWnd::PostMessage / postAppMessage (CWnd.h).
#pragma once

#include "platform/WinTypes.h"

constexpr UINT WM_APP = 0x8000;

// Accepted and ignored by the main window.
constexpr UINT WM_APP_IGNORED = WM_APP + 2;
// Run the play loop: start the next playlist entry.
constexpr UINT WM_APP_PLAYLOOP = WM_APP + 3;
// The main window puts its lasting status text back.
constexpr UINT WM_APP_RESTORE_STATUS = WM_APP + 9;
// A remote key arrived; the window asks the current receiver to read it.
constexpr UINT WM_APP_REMOTE_KEY = WM_APP + 0x0B;
// Redraw the sample of the Display page (also sent by font boxes and colour buttons).
constexpr UINT WM_APP_REDRAW_SAMPLE = WM_APP + 0x0C;
// A slider moved: vertical, horizontal.
constexpr UINT WM_APP_SLIDER_VERTICAL = WM_APP + 0x0F;
constexpr UINT WM_APP_SLIDER_HORIZONTAL = WM_APP + 0x10;
// Sent by the multi-selection tree before an item expands or collapses.
constexpr UINT WM_APP_TREE_EXPANDING = WM_APP + 0x12;
// Move a playlist entry up or down; wParam is the row.
constexpr UINT WM_APP_MOVE_ENTRY_UP = WM_APP + 0x13;
constexpr UINT WM_APP_MOVE_ENTRY_DOWN = WM_APP + 0x14;
// Progress dialog update; wParam is a ProgressCode, the payload a CString or a ProgressPair.
constexpr UINT WM_APP_PROGRESS = WM_APP + 0x15;
// Hover notices and hints: each carries its own number in wParam and lParam.
constexpr UINT WM_APP_HOVER_FIRST = WM_APP + 0x1E;
constexpr UINT WM_APP_HOVER_LAST = WM_APP + 0x33;
// Deferred double-clicks on the genre, artist and album lists.
constexpr UINT WM_APP_DBLCLK_GENRE = WM_APP + 0x3C;
constexpr UINT WM_APP_DBLCLK_ARTIST = WM_APP + 0x3D;
constexpr UINT WM_APP_DBLCLK_ALBUM = WM_APP + 0x3E;
// The playback engine has events waiting: the main window drains them (WmpPlayer::drainEvents).
// Posted from the engine's wake function, on any thread.
constexpr UINT WM_APP_PLAYER_EVENTS = WM_APP + 0x40;
// The main window has painted for the first time: its playback engine starts beside it.
constexpr UINT WM_APP_ENGINE_BEGIN = WM_APP + 0x41;
// The playback engine's start has ended (posted from the thread that ran it).
constexpr UINT WM_APP_ENGINE_STARTED = WM_APP + 0x42;

// What a WM_APP_PROGRESS message asks of the progress dialog.
enum ProgressCode : WPARAM {
    kProgressFinish = 0,
    kProgressTitle = 5,
    kProgressLine1 = 10,
    kProgressLine2 = 20,
    kProgressLine3 = 30,
    kProgressRange = 40,
    kProgressPos = 50,
    // What the task set since the last such message, kept by the dialog (no payload).
    kProgressLatest = 60,
};

// The payload of kProgressRange {low, high} and kProgressPos {position, 0}.
struct ProgressPair {
    int first = 0;
    int second = 0;
};

// Window timer ids. Setting an id again on the same window replaces that timer.
constexpr UINT_PTR kTimerNextEntry = 1;    // main window: start the next playlist entry
constexpr UINT_PTR kTimerPosition = 2;     // main window: position display while playing
constexpr UINT_PTR kTimerStatus = 3;       // main window: put the lasting status back
constexpr UINT_PTR kTimerPlace = 4;        // main window: keep the place while a song plays
constexpr UINT_PTR kTimerFontPreview = 5;  // font combo: preview
constexpr UINT_PTR kTimerMarquee = 8;      // skinned label: scrolling text
