// How many allocator arenas the process may have. glibc gives a thread that meets a busy
// arena an arena of its own, up to eight per processor, and an arena keeps the memory freed
// into it: the audio engine starts new threads for every song it opens, so an evening of
// short songs collected arenas and held some 20 MiB more than the first song needed. The cap
// must be set before the process starts its second thread.
#pragma once

namespace platform {

// Caps the arenas at `count` (1 or more). False when the allocator refused.
bool capMallocArenas(int count);

}  // namespace platform
