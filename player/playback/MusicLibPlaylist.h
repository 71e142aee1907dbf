#pragma once

#include "library/MusicLib.h"
#include "player/playback/PlaylistModel.h"

// The current playlist of a music library; the library outlives this view of it.
class MusicLibPlaylist : public PlaylistModel {
public:
    explicit MusicLibPlaylist(mdb::MusicLib& library) : library_(library) {}
    int entryCount() const override { return library_.playlist().count; }
    SongPtr entryAt(int index) const override { return library_.playlist().songAt(index); }
    void forEachEntry(const std::function<void(const SongPtr&)>& visit) const override {
        for (SongListNode* node = library_.playlist().first; node; node = node->next)
            visit(node->song);
    }

private:
    mdb::MusicLib& library_;
};
