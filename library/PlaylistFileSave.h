// Saves a playlist file as a whole, and for "Last" keeps the file it replaces as "Previous".
// The steps, each a moment where a kill may come:
//   1. the new text goes to a synced temporary file beside the target ("<name>.tmp-XXXXXX");
//      a failure here (full or read-only disk) changes nothing;
//   2. with a name to keep the old file under, the target as it is gets that name too: a hard
//      link renamed over it (a copy where the file system makes no links);
//   3. the temporary file is renamed over the target, and the folder is synced.
// The target is never missing: it holds the old text up to the rename of step 3 and the new
// one after it. A start therefore never needs the temporary file of a killed save, and never
// takes one: nothing in an m3u file tells a complete one from one cut off at a line's end,
// so a temporary file left without its target (a first save killed in step 1) may hold half
// a list; the start removes it with the other leftovers (DataFolderLeftovers).
// The kept file holds its old text, or the target's old text from step 2 on. An empty or
// missing target, or anything but a regular file in its place, is not kept: a playlist that
// was cleared and saved twice (at the clear and at the close) keeps the list before it.
#pragma once

#include <functional>
#include <string_view>

#include "platform/CString.h"

class PlaylistFileSave {
public:
    enum class Step { kWritten, kKept };

    // keepAs empty: the old file is not kept.
    PlaylistFileSave(const CString& path, const CString& keepAs) : path_(path), keepAs_(keepAs) {}

    // false, with the reason in error(), when the target could not be replaced; a failure to
    // keep the old file is only logged, and the save goes on.
    bool save(std::string_view text);
    const CString& error() const { return error_; }

    // Seam: called after each step has completed, before the next begins.
    std::function<void(Step)> afterStep;

private:
    void keepOld();
    void reached(Step step) const {
        if (afterStep)
            afterStep(step);
    }

    CString path_;
    CString keepAs_;
    CString error_;
};
