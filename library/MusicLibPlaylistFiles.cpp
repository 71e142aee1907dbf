#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "library/MusicLib.h"
#include "library/PlaylistFileSave.h"
#include "library/PlaylistLine.h"
#include "platform/AtomicFile.h"
#include "platform/CFileFind.h"
#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/Misc.h"
#include "util/String.h"

namespace mdb {

namespace {

constexpr const char* kPlaylistFolder = "playlists";
constexpr const char* kExtension = "m3u";
constexpr const char* kOldPrefix = "Jukovant_Playlist_";
constexpr const char* kSupportSite = "https://jukovant.example.net/support";

// The lines of a playlist file: cut at its first zero byte, runs of CR and LF separate. A
// byte-order mark that some players write first is no part of the first line.
CStringArray splitLines(const std::string& bytes) {
    CStringArray lines;
    // Every byte counts: a NUL ends no list, only its own line is refused (decode says so).
    const std::string_view text(bytes);
    size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > at)
            lines.Add(CString(std::string(text.substr(at, stop - at))));
        at = stop + 1;
    }
    return lines;
}

// Reads the playlist at path; false after the "alert" box.
bool readPlaylistFile(const CString& path, std::string& bytes) {
    struct stat info {};
    CString error;
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode) ||
        !platform::readWholeFile(path, bytes, &error)) {
        AppMessageBox("alert", "Unable to read playlist " + path, TRUE, FALSE, 0);
        return false;
    }
    return true;
}

// Writes the text as the playlist at path, replacing the file as a whole; with keepAs, the
// file it replaces is kept under that name.
bool writePlaylistFile(const CString& path, const CString& text, const CString& keepAs) {
    PlaylistFileSave save(path, keepAs);
    if (save.save(text.str()))
        return true;
    logger.write("savePlaylist:", save.error());
    AppMessageBox("alert", "Unable to save playlist " + path + "\r\n" + save.error(), TRUE, FALSE,
                  0);
    return false;
}

// Appends the line that names path, with its line end; a path no line can name is left out.
void addLine(CString& text, const CString& path) {
    CString line;
    if (PlaylistLine::encode(path, line))
        text += line + "\r\n";
    else
        logger.write("savePlaylist: left out a path that is not absolute:", path);
}

// The entries of a playlist file in folder, in order: the files its lines name, and lines
// that name none as they are. Blank lines and comments are no entries.
struct Entry {
    CString path;
    bool usable = false;
};
std::vector<Entry> entriesOf(const std::string& bytes, const CString& folder) {
    std::vector<Entry> entries;
    const CStringArray lines = splitLines(bytes);
    for (int i = 0; i < lines.GetSize(); ++i) {
        CString path;
        CString reason;
        switch (PlaylistLine::decode(lines[i], folder, path, reason)) {
            case PlaylistLine::Kind::kNothing:
                break;
            case PlaylistLine::Kind::kFile:
                entries.push_back({path, true});
                break;
            case PlaylistLine::Kind::kUnusable: {
                // Shown and logged whole: a NUL would end the text where it stands.
                std::string text = lines[i].str();
                for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at))
                    text.replace(at, 1, "\\0");
                const CString shown(text.c_str());
                logger.write("Playlist line names no file (" + reason + "):", shown);
                entries.push_back({shown, false});
                break;
            }
        }
    }
    return entries;
}

}  // namespace

bool MusicLib::isPlaylistName(const CString& name) {
    if (name.IsEmpty() || name[0] == '.' || name.Find('/') >= 0) {
        logger.write("Refused playlist name:", name);
        return false;
    }
    return true;
}

CString MusicLib::playlistFolder() const {
    return dbLocation + "/" + kPlaylistFolder;
}

CString MusicLib::playlistPath(const CString& name) const {
    return playlistFolder() + "/" + name + "." + kExtension;
}

int MusicLib::getPlaylistNames(CStringArray& names) {
    ScopeTrace trace("mdb::getPlaylistNames");
    CFileFind finder;
    const CString pattern = dbLocation + "/" + kPlaylistFolder + "/*." + kExtension;
    for (BOOL more = finder.FindFile(pattern); more;) {
        more = finder.FindNextFile();
        if (finder.IsDirectory() || finder.IsDots())
            continue;
        const CString name = finder.GetFileTitle();
        if (isPlaylistName(name))
            String::insertSortArray(names, name);
    }
    for (const char* front : {"Previous", "Last"}) {
        for (int i = 0; i < names.GetSize(); ++i) {
            if (names[i] == front) {
                names.RemoveAt(i);
                names.InsertAt(0, front);
                break;
            }
        }
    }
    return 0;
}

int MusicLib::getPlaylistNames(ListRows& rows) {
    ScopeTrace trace("mdb::getPlaylistNames");
    CStringArray names;
    getPlaylistNames(names);
    for (int i = 0; i < names.GetSize(); ++i) rows.push_back({names[i], 0});
    return 0;
}

int MusicLib::getSongsInPlaylist(const CString& name, CStringArray& descriptions,
                                 CStringArray& paths, std::vector<int>& lengths) {
    ScopeTrace trace("mdb::getSongsInPlaylist");
    const CString path = playlistPath(name);
    std::string bytes;
    if (!isPlaylistName(name) || !readPlaylistFile(path, bytes))
        return -1;
    for (const Entry& entry : entriesOf(bytes, playlistFolder())) {
        const CString& file = entry.path;
        CString description = "X " + file;
        int length = 0;
        if (entry.usable && FileUtil::Exists(file)) {
            const SongPtr song = library.files.getSong(file);
            if (song->pairs().IsEmpty()) {
                description = file;
            } else {
                description = song->description();
                length = std::atoi(song->get("TLEN", TRUE));
            }
        }
        descriptions.Add(description);
        paths.Add(file);
        lengths.push_back(length);
    }
    return 0;
}

int MusicLib::loadPlaylist(const CString& name, CString& errors) {
    ScopeTrace trace("mdb::loadPlaylist:" + name);
    std::string bytes;
    if (!isPlaylistName(name) || !readPlaylistFile(playlistPath(name), bytes))
        return -1;
    return addEntries(bytes, errors);
}

int MusicLib::loadOwnPlaylist(const CString& name, CString& errors, CString& unreadable) {
    ScopeTrace trace("mdb::loadOwnPlaylist:" + name);
    unreadable.Empty();
    if (!isPlaylistName(name)) {
        unreadable = "no playlist name: " + name;
        return -1;
    }
    std::string bytes;
    CString reason;
    if (!platform::readOwnFile(playlistPath(name), bytes, reason)) {
        if (errno != ENOENT)
            unreadable = reason;
        return -1;
    }
    return addEntries(bytes, errors);
}

int MusicLib::addEntries(const std::string& bytes, CString& errors) {
    // Files not yet in the library are added to the whole library, not to a search result.
    showWholeLibrary();
    const MDatabase::Batch batch(library);
    int result = 0;
    for (const Entry& entry : entriesOf(bytes, playlistFolder())) {
        const CString& file = entry.path;
        const SongPtr song = entry.usable ? library.files.getSong(file) : SongPtr();
        if (song && !song->pairs().IsEmpty()) {
            addSongToPlaylist(song);
        } else if (!entry.usable || !addFileToPlaylist(file)) {
            errors += "not found: " + file + "\r\n";
            result = 1;
        }
    }
    return result;
}

int MusicLib::savePlaylist(SongList& songs, const CString& name) {
    ScopeTrace trace("mdb::savePlaylist");
    if (!isPlaylistName(name))
        return 0;
    FileUtil::MkDirs(dbLocation + "/" + kPlaylistFolder);
    CString text;
    for (SongListNode* node = songs.first; node; node = node->next)
        addLine(text, node->song->get("FILE", TRUE));
    const CString keepAs = name == "Last" ? playlistPath("Previous") : CString();
    return writePlaylistFile(playlistPath(name), text, keepAs) ? 1 : 0;
}

int MusicLib::savePlaylist(const CString& name) {
    ScopeTrace trace("mdb::savePlaylist");
    return savePlaylist(playlist, name);
}

int MusicLib::savePlaylist(const CStringArray& paths, const CString& name) {
    ScopeTrace trace("mdb::savePlaylist");
    if (!isPlaylistName(name))
        return 0;
    FileUtil::MkDirs(dbLocation + "/" + kPlaylistFolder);
    CString text;
    for (int i = 0; i < paths.GetSize(); ++i) addLine(text, paths[i]);
    return writePlaylistFile(playlistPath(name), text, CString()) ? 1 : 0;
}

int MusicLib::renamePlaylist(const CString& oldName, const CString& newName, int overwrite) {
    ScopeTrace trace("mdb::renamePlaylist");
    if (!isPlaylistName(oldName) || !isPlaylistName(newName))
        return -1;
    const CString oldPath = playlistPath(oldName);
    const CString newPath = playlistPath(newName);
    struct stat from {};
    if (::stat(oldPath, &from) != 0 || !S_ISREG(from.st_mode)) {
        logger.write("renamePlaylist: no playlist", oldPath);
        return -1;
    }
    if (oldPath == newPath)
        return 1;
    struct stat to {};
    const bool newExists = ::lstat(newPath, &to) == 0;
    if (newExists && overwrite != 1)
        return 0;
    // A name that the file system takes for the old one names the same file: rename(2)
    // leaves it alone, so the playlist is never lost.
    if (FileUtil::Move(oldPath, newPath) != 0) {
        logger.write("renamePlaylist: cannot rename", oldPath, "to", newPath);
        return -1;
    }
    return 1;
}

void MusicLib::deletePlaylist(const CString& name) {
    ScopeTrace trace("mdb::deletePlaylist");
    if (isPlaylistName(name))
        FileUtil::Delete(playlistPath(name));
}

int MusicLib::loadOldPlaylist(const CString& name, CStringList& paths) {
    ScopeTrace trace("mdb::loadOldPlaylist");
    if (!isPlaylistName(name))
        return 0;
    std::string bytes;
    if (!platform::readWholeFile(dbLocation + "/" + kOldPrefix + name + ".jvp", bytes))
        return 0;
    const size_t size = bytes.size();
    size_t at = 0;
    // The next zero-ended field; the data's end makes the entry incomplete.
    bool cut = false;
    auto field = [&]() {
        const size_t zero = bytes.find('\0', at);
        const size_t end = zero == std::string::npos ? size : zero;
        cut = cut || zero == std::string::npos;
        CString text(bytes.substr(at, end - at));
        at = end < size ? end + 1 : size;
        return text;
    };
    auto isLineEnd = [&](size_t i) { return bytes[i] == '\r' || bytes[i] == '\n'; };
    while (at < size) {
        const CString genre = field();
        const CString artist = field();
        const CString album = field();
        const CString title = field();
        // An entry that the data's end cuts before its title is complete is dropped.
        if (cut)
            break;
        CString file;
        if (at < size && !isLineEnd(at))
            file = field();
        while (at < size && !isLineEnd(at)) ++at;
        while (at < size && isLineEnd(at)) ++at;
        if (file.IsEmpty())
            file = findSong(genre, artist, album, title)->get("FILE", TRUE);
        if (!file.IsEmpty())
            paths.AddTail(file);
    }
    return 1;
}

void MusicLib::MovePlaylistsToDir() {
    ScopeTrace trace("mdb::MovePlaylistsToDir");
    const CString folder = dbLocation + "/" + kPlaylistFolder;
    bool failed = false;
    if (!FileUtil::IsDirectory(folder))
        FileUtil::MkDirs(folder);
    CStringArray found;
    CFileFind finder;
    for (BOOL more = finder.FindFile(dbLocation + "/" + kOldPrefix + "*.jvp"); more;) {
        more = finder.FindNextFile();
        if (!finder.IsDirectory())
            found.Add(dbLocation + "/" + finder.GetFileName());
    }
    for (int i = 0; i < found.GetSize(); ++i) {
        const CString name = String::Extract(found[i], CString("/") + kOldPrefix, ".jvp");
        CStringList paths;
        if (!loadOldPlaylist(name, paths)) {
            failed = true;
            break;
        }
        CString text;
        for (POSITION pos = paths.GetHeadPosition(); pos;) addLine(text, paths.GetNext(pos));
        if (!FileUtil::StringToFile(text, folder + "/" + name + "." + kExtension)) {
            failed = true;
            break;
        }
        const CString movedTo = folder + "/" + name + ".jvp";
        logger.write("moved ", found[i], " to ", movedTo);
        if (FileUtil::Move(found[i], movedTo) != 0)
            logger.write(Win32ErrorText(errno));
    }
    const CString fileList = dbLocation + "/Jukovant.jvfls";
    if (!FileUtil::Exists(fileList))
        FileUtil::Move(dbLocation + "/Jukovant.files", fileList);
    if (found.GetSize() == 0)
        return;
    CString text =
        "This version of Jukovant converts your old\r\nplaylists into a new format.\r\n\r\n";
    if (failed)
        text += CString(
                    "Errors encountered during playlist conversion.\r\n"
                    "Make a copy of the Jukovant.log file below and\r\ncontact support. ") +
                kSupportSite;
    else
        text +=
            "Your playlists have been converted to the new industry\r\nstandard m3u format "
            "and placed in\r\n\r\n" +
            folder;
    AppMessageBox("Notice", text, TRUE, FALSE, 0);
}

}  // namespace mdb
