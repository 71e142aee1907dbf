// The entries the play loop walks: the current playlist of the music library, in order.
#pragma once

#include <functional>

#include "library/CSong.h"

class PlaylistModel {
public:
    virtual ~PlaylistModel() = default;
    virtual int entryCount() const = 0;
    // index is below entryCount().
    virtual SongPtr entryAt(int index) const = 0;
    // Every entry in order; the default steps through entryAt.
    virtual void forEachEntry(const std::function<void(const SongPtr&)>& visit) const {
        for (int i = 0, count = entryCount(); i < count; i++) visit(entryAt(i));
    }
};
