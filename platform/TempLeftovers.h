// The temporary files that AtomicFile writes beside its target ("<target>.tmp-" and six
// letters or digits) stay behind when the writer is killed before its rename: a tag edit of a
// 10 MB song leaves a 10 MB copy in the music folder. They are found by name and removed by
// the next write of the same file and by the scans that list the folder.
//
// Only such a name is ever touched, and only when it is a regular file (never a link, never
// through one), owned by this user, and held by no writer: AtomicFile keeps an exclusive flock
// on its temporary file from its creation until the name is gone, and the kernel drops that
// lock with the writer, however it ended.
#pragma once

#include <string_view>

namespace platform {

inline constexpr std::string_view kTemporaryInfix = ".tmp-";
inline constexpr size_t kTemporaryTailLength = 6;

// Whether name is "<target>.tmp-" followed by six ASCII letters or digits.
bool isTemporaryName(std::string_view name, std::string_view target);
// The target whose temporary file name would be, or empty when name has no such form.
std::string_view temporaryTargetOf(std::string_view name);

// Removes folder/name when it is a leftover as above, with a line in the platform log; true
// when it was removed.
bool removeLeftoverTemporary(const char* folder, const char* name);
// Removes every leftover temporary file of target (a path) in its folder; their number.
int removeLeftoverTemporariesOf(const char* target);

}  // namespace platform
