#include "library/PlaylistFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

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

// The lines of a playlist file: runs of CR and LF separate. A byte-order mark that some
// players write first is no part of the first line.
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

// What the user is told after old playlists were converted (or failed to be).
void tellConversion(bool failed, const CString& folder) {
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

}  // namespace

bool PlaylistFiles::isName(const CString& name) {
    if (name.IsEmpty() || name[0] == '.' || name.Find('/') >= 0) {
        logger.write("Refused playlist name:", name);
        return false;
    }
    return true;
}

CString PlaylistFiles::folder() const {
    return dataFolder_ + "/" + kPlaylistFolder;
}

CString PlaylistFiles::path(const CString& name) const {
    return folder() + "/" + name + "." + kExtension;
}

void PlaylistFiles::names(CStringArray& names) const {
    ScopeTrace trace("mdb::getPlaylistNames");
    CFileFind finder;
    for (BOOL more = finder.FindFile(folder() + "/*." + kExtension); more;) {
        more = finder.FindNextFile();
        if (finder.IsDirectory() || finder.IsDots())
            continue;
        const CString name = finder.GetFileTitle();
        if (isName(name))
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
}

bool PlaylistFiles::read(const CString& name, std::string& bytes) const {
    if (!isName(name))
        return false;
    const CString file = path(name);
    struct stat info {};
    if (::stat(file, &info) != 0 || !S_ISREG(info.st_mode) ||
        !platform::readWholeFile(file, bytes, nullptr)) {
        AppMessageBox("alert", "Unable to read playlist " + file, TRUE, FALSE, 0);
        return false;
    }
    return true;
}

bool PlaylistFiles::readOwn(const CString& name, std::string& bytes, CString& unreadable) const {
    unreadable.Empty();
    if (!isName(name)) {
        unreadable = "no playlist name: " + name;
        return false;
    }
    CString reason;
    if (!platform::readOwnFile(path(name), bytes, reason)) {
        if (errno != ENOENT)
            unreadable = reason;
        return false;
    }
    return true;
}

std::vector<PlaylistFiles::Entry> PlaylistFiles::entries(const std::string& bytes) const {
    std::vector<Entry> entries;
    const CString from = folder();
    const CStringArray lines = splitLines(bytes);
    for (int i = 0; i < lines.GetSize(); ++i) {
        CString file;
        CString reason;
        switch (PlaylistLine::decode(lines[i], from, file, reason)) {
            case PlaylistLine::Kind::kNothing:
                break;
            case PlaylistLine::Kind::kFile:
                entries.push_back({file, true});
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

bool PlaylistFiles::save(const CStringArray& paths, const CString& name, bool keepPrevious) const {
    ScopeTrace trace("mdb::savePlaylist");
    if (!isName(name))
        return false;
    FileUtil::MkDirs(folder());
    CString text;
    for (int i = 0; i < paths.GetSize(); ++i) addLine(text, paths[i]);
    return writePlaylistFile(path(name), text, keepPrevious ? path("Previous") : CString());
}

int PlaylistFiles::rename(const CString& oldName, const CString& newName, int overwrite) const {
    ScopeTrace trace("mdb::renamePlaylist");
    if (!isName(oldName) || !isName(newName))
        return -1;
    const CString oldPath = path(oldName);
    const CString newPath = path(newName);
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

void PlaylistFiles::remove(const CString& name) const {
    ScopeTrace trace("mdb::deletePlaylist");
    if (isName(name))
        FileUtil::Delete(path(name));
}

bool PlaylistFiles::readOld(const CString& name, CStringList& paths,
                            const FileOfSong& fileOf) const {
    ScopeTrace trace("mdb::loadOldPlaylist");
    if (!isName(name))
        return false;
    std::string bytes;
    if (!platform::readWholeFile(dataFolder_ + "/" + kOldPrefix + name + ".jvp", bytes))
        return false;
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
            file = fileOf(genre, artist, album, title);
        if (!file.IsEmpty())
            paths.AddTail(file);
    }
    return true;
}

void PlaylistFiles::moveOldPlaylists(const FileOfSong& fileOf) const {
    ScopeTrace trace("mdb::MovePlaylistsToDir");
    const CString into = folder();
    bool failed = false;
    if (!FileUtil::IsDirectory(into))
        FileUtil::MkDirs(into);
    CStringArray found;
    CFileFind finder;
    for (BOOL more = finder.FindFile(dataFolder_ + "/" + kOldPrefix + "*.jvp"); more;) {
        more = finder.FindNextFile();
        if (!finder.IsDirectory())
            found.Add(dataFolder_ + "/" + finder.GetFileName());
    }
    for (int i = 0; i < found.GetSize(); ++i) {
        const CString name = String::Extract(found[i], CString("/") + kOldPrefix, ".jvp");
        CStringList paths;
        if (!readOld(name, paths, fileOf)) {
            failed = true;
            break;
        }
        CString text;
        for (POSITION pos = paths.GetHeadPosition(); pos;) addLine(text, paths.GetNext(pos));
        if (!FileUtil::StringToFile(text, into + "/" + name + "." + kExtension)) {
            failed = true;
            break;
        }
        const CString movedTo = into + "/" + name + ".jvp";
        logger.write("moved ", found[i], " to ", movedTo);
        if (FileUtil::Move(found[i], movedTo) != 0)
            logger.write(Win32ErrorText(errno));
    }
    // The file list of a version before the playlist folder had another name.
    const CString fileList = dataFolder_ + "/Jukovant.jvfls";
    if (!FileUtil::Exists(fileList))
        FileUtil::Move(dataFolder_ + "/Jukovant.files", fileList);
    if (found.GetSize() > 0)
        tellConversion(failed, into);
}

}  // namespace mdb
