// How long a test waits for an event (a window made active, a focus change, a value shown)
// before it counts as a fault: far longer than a loaded machine needs.
#pragma once

inline constexpr int kWaitMs = 30000;
