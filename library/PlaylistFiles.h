// The playlist files: m3u files in the folder "playlists" of the data folder, one full path a
// line, and the playlists of old versions (Jukovant_Playlist_<name>.jvp in the data folder)
// that moveOldPlaylists turns into m3u files. A name that is empty, holds '/' or starts with
// '.' is refused (logged), so no operation reaches outside that folder.
//
// It knows the files only: what their lines name, the songs of the library, is for its caller
// (MusicLib) to look up. Problems the user should see come in an "alert" box, as before.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/CStringList.h"

namespace mdb {

class PlaylistFiles {
public:
    // A line of a playlist file that is no blank line or comment: the file it names, or the
    // line as it is when it names none (not usable).
    struct Entry {
        CString path;
        bool usable = false;
    };
    // The file of the song an old playlist names by its labels; "" when there is none.
    using FileOfSong = std::function<CString(const CString& genre, const CString& artist,
                                             const CString& album, const CString& title)>;

    // dataFolder is the owner's data folder, followed as it changes.
    explicit PlaylistFiles(const CString& dataFolder) : dataFolder_(dataFolder) {}
    PlaylistFiles(const PlaylistFiles&) = delete;
    PlaylistFiles& operator=(const PlaylistFiles&) = delete;

    // false, logged, for a name that is refused.
    static bool isName(const CString& name);
    // The folder of the playlist files; relative lines of a playlist name files from there.
    CString folder() const;
    CString path(const CString& name) const;

    // The names in byte order, "Last" and then "Previous" first when there; added to names.
    void names(CStringArray& names) const;
    // The bytes of the playlist; false when it cannot be read (after an "alert" box).
    bool read(const CString& name, std::string& bytes) const;
    // The bytes of a playlist only the program writes: a symbolic link in its place is not
    // followed, and anything but a regular file is refused. false when it is missing
    // (unreadable stays empty) or cannot be read (the reason in unreadable); no box.
    bool readOwn(const CString& name, std::string& bytes, CString& unreadable) const;
    // The entries of a playlist file's bytes, in order. Lines naming no file are logged.
    std::vector<Entry> entries(const std::string& bytes) const;

    // Replaces the playlist as a whole with a line for each path (a path that is not absolute
    // is left out, logged); with keepPrevious, the file it replaces is kept as "Previous"
    // unless that was empty. false when refused or not saved (after an "alert" box).
    bool save(const CStringArray& paths, const CString& name, bool keepPrevious) const;
    // 1 renamed (or already so named), 0 refused because newName exists and overwrite is not
    // 1, -1 when it failed (no such playlist, bad name, the rename itself failed).
    int rename(const CString& oldName, const CString& newName, int overwrite) const;
    void remove(const CString& name) const;

    // The files of an old playlist, in order (fileOf finds those its entries name by labels
    // only); false when it cannot be read.
    bool readOld(const CString& name, CStringList& paths, const FileOfSong& fileOf) const;
    // Turns every old playlist into an m3u file in the playlist folder and moves it there,
    // renames an old version's file list, and tells the user in a "Notice" box when there
    // were old playlists.
    void moveOldPlaylists(const FileOfSong& fileOf) const;

private:
    const CString& dataFolder_;
};

}  // namespace mdb
