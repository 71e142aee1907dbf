// The library scans: Complete Rebuild, Search for new/modified files, Add music, and the
// rebuild of a run without a window.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "JVTag/GenreTable.h"
#include "JVTag/JVTag.h"
#include "library/DataFolderLeftovers.h"
#include "library/MusicFolderDevices.h"
#include "library/MusicLib.h"
#include "library/ScanFiling.h"
#include "library/ScanTask.h"
#include "library/TagReaders.h"
#include "platform/TempLeftovers.h"
#include "util/AppMessageBox.h"
#include "util/FExtension.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/String.h"

namespace mdb {

namespace {

const char* const kMarkerName = DataFolderLeftovers::kScanMarker;
// The marker of a scan under way: it gets the scan's start time and replaces the marker only
// when the scan has saved the library, so an aborted or unsaved scan leaves the time of the
// last one that counted (and the next start removes it when the run was killed).
const char* const kPendingMarkerSuffix = DataFolderLeftovers::kPendingSuffix;

CString inFolder(const CString& folder, const CString& name) {
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '/')
        return folder + name;
    return folder + "/" + name;
}

void sortPaths(CStringArray& paths) {
    std::sort(paths.GetData(), paths.GetData() + paths.GetSize(),
              [](const CString& a, const CString& b) { return jv_strcmp(a, b) < 0; });
}

// One normal form for the entries of the folder lists, so that a music folder and an
// exclusion that name one folder compare equal: '/'-separated without empty or "." parts,
// ".." taken against the part before it (by name: a symbolic link is not followed), no
// trailing '/'. An entry of blanks only stays empty.
CString normalFolder(const CString& entry) {
    if (String::removeBlanks(entry).IsEmpty())
        return CString();
    const bool absolute = entry[0] == '/';
    std::vector<CString> parts;
    const int n = String::fieldCount(entry, "/");
    for (int i = 1; i <= n; ++i) {
        const CString part = String::field(entry, "/", i);
        if (part.IsEmpty() || part == ".")
            continue;
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (part != ".." || !absolute)
            parts.push_back(part);
    }
    CString out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out.IsEmpty() ? CString(".") : out;
}

// The non-empty entries of a list in their normal form; empty entries are logged and left
// out (an empty music folder would otherwise stand for the root of the file system).
void normalFolders(const CStringArray& from, CStringArray& to, const char* what) {
    for (int i = 0; i < from.GetSize(); ++i) {
        const CString folder = normalFolder(from[i]);
        if (folder.IsEmpty())
            logger.write("An empty entry of the list of", what, "is skipped");
        else
            to.Add(folder);
    }
}

// Whether the file name (in the folder open as folderFd, or a whole path with AT_FDCWD) was
// modified after the last scan; never when there was none. A file that cannot be read
// counts as unchanged, as its tag could not be read anyway. One status call, no opening.
bool newerAt(int folderFd, const char* name, const CFileStatus& lastScan) {
    const time_t last = lastScan.m_mtime.GetTime();
    if (last == 0)
        return false;
    struct stat st {};
    return fstatat(folderFd, name, &st, 0) == 0 && st.st_mtime > last &&
           faccessat(folderFd, name, R_OK, 0) == 0;
}

// Whether nothing is at path. A path that cannot be reached (a folder on its way that cannot
// be searched, a disk error) is there, as far as anyone can tell.
bool isGone(const CString& path) {
    struct stat st {};
    return stat(path, &st) != 0 && ScanFiling::isGoneError(errno);
}

// A folder the walk cannot list: logged, and noted so that its songs stay.
void noteUnreadableFolder(UnreadableFolders& unreadable, const CString& folder, int error) {
    logger.write("Cannot list the folder", folder + ":", std::strerror(error),
                 "- its songs are kept");
    unreadable.add(folder, error);
}

// Whether folder lists no entry at all, as the mount point of a disk that is not mounted.
// A folder that cannot be listed does not count as empty.
bool isEmptyFolder(const CString& folder) {
    DIR* dir = opendir(folder);
    if (!dir)
        return false;
    bool empty = true;
    while (const dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    closedir(dir);
    return empty;
}

// The entries of from that are not in left.
CStringArray without(const CStringArray& from, const CStringArray& left) {
    CStringArray out;
    for (int i = 0; i < from.GetSize(); ++i) {
        if (!String::CStringArrayContains(left, from[i]))
            out.Add(from[i]);
    }
    return out;
}

// After a scan that saved the library: the devices of the folders it walked are recorded;
// a scan over the whole folder list also forgets the folders no longer in it.
void recordDevices(MusicFolderDevices& devices, const CString& dataFolder,
                   const CStringArray& walked, const CStringArray& all, bool wholeList) {
    for (int i = 0; i < walked.GetSize(); ++i) {
        if (FileUtil::IsDirectory(walked[i]))
            devices.record(walked[i]);
    }
    if (wholeList)
        devices.keepOnly(all);
    devices.write(dataFolder);
}

// What a scan did, for its summary.
struct ScanCounts {
    int added = 0;
    int modified = 0;  // a new/modified search's only
    int removed = 0;
    int missingKept = 0;
    int vacantKept = 0;
    int unreadableKept = 0;
    int found = 0;
    int good = 0;
};

// The room a Complete Rebuild maps for the store before filing: some 30,000 songs' worth.
constexpr int kRebuildRoom = 16 << 20;

// The folders a summary names at most; the log has them all.
constexpr int kUnreadableShown = 20;

// The part of a summary that names the folders that could not be read.
CString unreadablePart(const UnreadableFolders& unreadable, int songsKept) {
    const CStringArray lines = unreadable.lines();
    CString part;
    const bool oneFolder = lines.GetSize() == 1;
    const bool oneSong = songsKept == 1;
    part.Format("Could not read %d folder%s, %s %d song%s %s kept:\r\n", lines.GetSize(),
                oneFolder ? "" : "s", oneFolder ? "its" : "their", songsKept, oneSong ? "" : "s",
                oneSong ? "is" : "are");
    for (int i = 0; i < lines.GetSize() && i < kUnreadableShown; ++i) part += lines[i] + "\r\n";
    if (lines.GetSize() > kUnreadableShown) {
        CString more;
        more.Format("and %d more, named in the log.\r\n", lines.GetSize() - kUnreadableShown);
        part += more;
    }
    return part;
}

// The scan's summary after its first line.
CString summaryOf(const ScanCounts& c, const UnreadableFolders& unreadable) {
    CString summary;
    CString part;
    if (c.added > 0) {
        part.Format("%d new files added.\r\n", c.added);
        summary += part;
    }
    if (c.modified > 0) {
        part.Format("%d modified files and re-added.\r\n", c.modified);
        summary += part;
    }
    if (c.added == 0 && c.modified == 0)
        summary += "No new/modified files found.\r\n";
    if (c.removed > 0) {
        part.Format("%d missing files removed.\r\n", c.removed);
        summary += part;
    }
    if (c.missingKept > 0) {
        part.Format("%d songs of missing music folders kept.\r\n", c.missingKept);
        summary += part;
    }
    if (c.vacantKept > 0) {
        part.Format(
            "%d songs of empty or unmounted music folders kept.\r\nComplete Rebuild asks "
            "before it drops them.\r\n",
            c.vacantKept);
        summary += part;
    }
    if (!unreadable.empty())
        summary += unreadablePart(unreadable, c.unreadableKept);
    if (c.found != c.good) {
        part.Format(
            "\r\n%d audio files found, %d had incomplete audio tags.\r\nThey show up as "
            "\"unknown\" in the Jukovant Library\r\nso that you may easily identify them and edit.",
            c.found, c.found - c.good);
        summary += part;
    } else if (c.added > 0) {
        part.Format("\r\nAll %d audio files found with good/complete audio tags\r\n", c.good);
        summary += part;
    }
    return summary;
}

// An entry of a folder being walked; skip: a known file that has not changed.
struct WalkEntry {
    std::string name;
    bool folder = false;
    bool skip = false;
};

// The order in which a folder's entries are walked: by name, a subfolder's name taken as
// followed by '/', which is the order of the paths under them (jv_strcmp): "Album 2/x" comes
// before "Album/x", and a file "Album" before both.
bool walksBefore(const WalkEntry& a, const WalkEntry& b) {
    const size_t common = std::min(a.name.size(), b.name.size());
    const int order = std::memcmp(a.name.data(), b.name.data(), common);
    if (order != 0)
        return order < 0;
    const auto after = [common](const WalkEntry& e) -> unsigned {
        return common < e.name.size() ? static_cast<unsigned char>(e.name[common])
               : e.folder             ? unsigned{'/'}
                                      : 0u;
    };
    return after(a) < after(b);
}

// Whether walking the music folders one after another (the excluded ones left out) hands
// over their files in path order: each is a folder and, taken with a '/' after it, follows
// the one before without lying inside it.
bool walksInPathOrder(const CStringArray& walked, const CStringArray& exclusions) {
    CString last;
    for (int i = 0; i < walked.GetSize(); ++i) {
        const CString& folder = walked[i];
        if (String::CStringArrayContains(exclusions, folder))
            continue;
        if (!FileUtil::IsDirectory(folder))
            return false;
        const CString key = folder.Right(1) == "/" ? folder : folder + "/";
        if (!last.IsEmpty() &&
            (jv_strcmp(last, key) >= 0 || key.Left(last.GetLength()) == last))
            return false;
        last = key;
    }
    return true;
}

}  // namespace

template <typename Visit>
void MusicLib::forEachOwnTitle(MDatabase& db, Visit visit) {
    const auto own = [](const MRecord& r) { return r.labelView() != MDatabase::kAll; };
    for (MListIter genres(db.genres()); genres.more();) {
        const MRecord genre = genres.next();
        if (!own(genre))
            continue;
        for (MListIter artists{MList(genre)}; artists.more();) {
            const MRecord artist = artists.next();
            if (!own(artist))
                continue;
            for (MListIter albums{MList(artist)}; albums.more();) {
                const MRecord album = albums.next();
                if (!own(album))
                    continue;
                for (MListIter titles{MList(album)}; titles.more();) visit(titles.next());
            }
        }
    }
}

bool MusicLib::isAborted(ProgressDialog* dialog) const {
    return dialog && dialog->aborted.load() != 0;
}

void MusicLib::reloadAfterAbort() {
    logger.write("The rebuild did not finish; the library is read again from its files");
    library.clear(TRUE);
    library.read();
    statistics.Empty();
    followWholeLibrary();
}

int MusicLib::Scan(CStringArray& folders, CStringArray& exclusions, int newOnly, int addOnly) {
    ScopeTrace trace("mdb::Scan");
    CString question;
    if (newOnly)
        question =
            "Search the music folders below for new/modified files and\r\nadd to Library?\r\n\r\n";
    else if (!addOnly)
        question =
            "Search the music folders below for all music and\r\nrebuild Library from "
            "scratch?\r\n\r\n";
    ScanTask task(folders, exclusions);
    logger.log("Scan and build dirs:");
    for (int i = 0; i < task.folders.GetSize(); ++i) question += task.folders[i] + "\r\n";
    if (task.folders.GetSize() == 0) {
        AppMessageBox("Search", "You must enter at least one directory in Settings.", FALSE, FALSE,
                      0);
        return 0;
    }
    if (!addOnly && AppMessageBox("Confirmation", question, FALSE, TRUE, 0) != 1)
        return 0;
    if (!newOnly && !addOnly && !confirmDropOfVacantFolders(task.folders, task.exclusions))
        return 0;
    // Only this rebuild drops the songs the user agreed to drop.
    struct DropEnd {
        int& drop;
        ~DropEnd() { drop = 0; }
    } dropEnd{dropVacantFolders};
    std::unique_ptr<ProgressDialog> dialog = progressDialogs(TRUE);
    task.library = this;
    task.progress = dialog.get();
    task.newOnly = newOnly;
    task.addOnly = addOnly;
    dialog->task = &task;
    dialog->DoModal();
    const bool aborted = dialog->aborted.load() != 0;
    if (!aborted) {
        task.result += "\r\n\r\nElapsed time: " +
                       String::Secs2HMS(static_cast<int>(std::time(nullptr) - dialog->created));
        AppMessageBox("Search Results", task.result, FALSE, FALSE, 0);
    }
    logger.write(task.result);
    // The dialog gives up the task's thread handle, so it goes first.
    dialog.reset();
    return aborted ? 0 : 1;
}

bool MusicLib::confirmDropOfVacantFolders(const CStringArray& folderList,
                                          const CStringArray& exclusionList) {
    dropVacantFolders = 0;
    // Whether a folder held songs is a question for the whole library, not a search result.
    showWholeLibrary();
    CStringArray folders;
    normalFolders(folderList, folders, "music folders");
    CStringArray exclusions;
    normalFolders(exclusionList, exclusions, "excluded folders");
    MusicFolderDevices devices(folderDevice);
    devices.read(dbLocation);
    const CStringArray vacant = vacantFolders(folders, exclusions, devices);
    if (vacant.GetSize() == 0)
        return true;
    CString question =
        "These music folders are empty or on another disk than at the last search\r\n"
        "(a disk that is not mounted?):\r\n\r\n";
    for (int i = 0; i < vacant.GetSize(); ++i) {
        CString line;
        line.Format("%s (%d songs)\r\n", vacant[i].c_str(), songsUnder(vacant[i]));
        question += line;
    }
    question +=
        "\r\nRebuild and drop their songs from the Library?\r\n"
        "Cancel leaves the Library as it is.";
    if (AppMessageBox("Confirmation", question, TRUE, TRUE, 0) != 1) {
        logger.write("Complete Rebuild cancelled: the songs of empty music folders are kept");
        return false;
    }
    logger.write("Complete Rebuild drops the songs of empty music folders, as the user agreed");
    dropVacantFolders = 1;
    return true;
}

CStringArray MusicLib::vacantFolders(const CStringArray& folders, const CStringArray& exclusions,
                                     const MusicFolderDevices& devices) {
    CStringArray candidates;
    for (int i = 0; i < folders.GetSize(); ++i) {
        const CString& folder = folders[i];
        if (!String::CStringArrayContains(exclusions, folder) && FileUtil::IsDirectory(folder) &&
            (isEmptyFolder(folder) || devices.moved(folder)))
            candidates.Add(folder);
    }
    // Whether they held songs needs the library, which a rebuild without a window has not
    // read yet.
    if (candidates.GetSize() > 0 && rebuildOnly && library.files.getSize() == 0)
        library.read();
    CStringArray vacant;
    for (int i = 0; i < candidates.GetSize(); ++i) {
        if (songsUnder(candidates[i]) > 0)
            vacant.Add(candidates[i]);
    }
    return vacant;
}

int MusicLib::songsUnder(const CString& folder) const {
    const CString prefix = folder.Right(1) == "/" ? folder : folder + "/";
    int index = 0;
    library.files.find(prefix, index);
    const CStringArray& paths = library.files.getPaths();
    int count = 0;
    while (index + count < paths.GetSize() &&
           paths[index + count].Left(prefix.GetLength()) == prefix)
        ++count;
    return count;
}

int MusicLib::RebuildOnly(CStringArray& folders, CStringArray& exclusions) {
    ScopeTrace trace("mdb::RebuildOnly");
    rebuildOnly = 1;
    init(1);
    logger.write("RebuildOnly:", dbLocation);
    DataFolderLeftovers::removeAll(dbLocation);
    const CString summary = scanDirectories(folders, exclusions, nullptr, 0, 0);
    logger.write(summary);
    logger.writeStrings("RebuildOnly completed");
    if (lastSaveFailed || scanFoundNoFolder)
        return -1;
    return unreadableFolders.empty() ? 0 : 1;
}

CString MusicLib::scanDirectories(const CStringArray& folderList, const CStringArray& exclusionList,
                                  ProgressDialog* dialog, int newOnly, int addOnly) {
    ScopeTrace trace("mdb::scanDirectories");
    if (searching)
        SearchClear();
    scanFoundNoFolder = 0;
    unreadableFolders.clear();
    const bool completeRebuild = !newOnly && !addOnly;
    CStringArray folders;
    normalFolders(folderList, folders, "music folders");
    CStringArray exclusions;
    normalFolders(exclusionList, exclusions, "excluded folders");
    sortPaths(exclusions);

    CStringArray missingFolders;
    for (int i = 0; i < folders.GetSize(); ++i) {
        if (!String::CStringArrayContains(exclusions, folders[i]) && isGone(folders[i]))
            missingFolders.Add(folders[i]);
    }
    // A folder that held songs and is now empty or on another disk is most likely an
    // unmounted disk's mount point: unless the user agreed to drop them, its songs stay.
    MusicFolderDevices devices(folderDevice);
    devices.read(dbLocation);
    CStringArray vacant;
    if (!addOnly && !(completeRebuild && dropVacantFolders))
        vacant = vacantFolders(folders, exclusions, devices);
    int vacantSongs = 0;
    for (int i = 0; i < vacant.GetSize(); ++i) {
        logger.write(
            "Music folder is empty or on another disk than at the last search (not "
            "mounted?), its songs are kept:",
            vacant[i]);
        vacantSongs += songsUnder(vacant[i]);
    }
    if (folders.GetSize() > 0 && missingFolders.GetSize() + vacant.GetSize() == folders.GetSize()) {
        // Not one music folder is there (an unmounted disk): nothing is known about the
        // songs, so the library stays as it is, unsaved.
        for (int i = 0; i < missingFolders.GetSize(); ++i)
            logger.write("Music folder not found:", missingFolders[i]);
        scanFoundNoFolder = 1;
        CString said = "No music folder was found. The library is left as it was.\r\n";
        if (vacant.GetSize() > 0)
            said += "Empty music folders (a disk not mounted?) count as not found.\r\n";
        return said;
    }
    // A rebuild keeps the songs of a music folder that is missing as a whole, or vacant.
    SongList kept;
    if (completeRebuild && missingFolders.GetSize() + vacant.GetSize() > 0) {
        if (rebuildOnly && library.files.getSize() == 0)
            library.read();
        for (int f = 0; f < missingFolders.GetSize(); ++f)
            logger.write("Music folder not found, its songs are kept:", missingFolders[f]);
        CStringArray gone;
        String::copyArray(gone, missingFolders);
        gone.Append(vacant);
        keepSongsOfMissingFolders(gone, kept);
    }
    const CStringArray walked = without(folders, vacant);
    // Every song found is added, and every one gone or modified taken out, in one batch that
    // ends on every way out of the scan.
    const MDatabase::Batch batch(library);
    if (completeRebuild) {
        library.clear(TRUE);
        // Room mapped ahead (its pages cost nothing until written): the store then grows
        // without copying or clearing its block again and again.
        library.store->reserve(kRebuildRoom);
        for (SongListNode* node = kept.first; node; node = node->next)
            addSongToDb(nullptr, node->song, node->song->get("FILE", TRUE));
    }

    const CString marker = inFolder(dbLocation, kMarkerName);
    const CString pendingMarker = marker + kPendingMarkerSuffix;
    CFileStatus lastScan;
    if (newOnly)
        FileUtil::GetStatus(lastScan, marker);
    if (!addOnly && !FileUtil::StringToFile("", pendingMarker))
        logger.write("Cannot write the last-scan marker", pendingMarker);

    logger.log("Scan folders:");
    for (int i = 0; i < folders.GetSize(); ++i) logger.log(folders[i]);
    if (dialog)
        dialog->setTitle("Searching folders for audio files");

    // A Complete Rebuild whose music folders' files come out of the walk in path order hands
    // each to the tag readers as it is found, so that reading starts with the walk; between
    // folders it files the songs already read while the readers have enough to do. Any other
    // scan walks first, then sorts what it found.
    const bool streamed = completeRebuild && walksInPathOrder(walked, exclusions);
    TagReaders readers(scanThreads, [](const CString& path) { return createSongFromFile(path); });
    ScanFiling filing(*this, dialog, readers);
    walkSeen.assign(static_cast<size_t>(library.files.getSize()), 0);
    int removed = 0;
    {
        CStringArray collected;
        ReaderFeed feed(readers, filing);
        for (int i = 0; i < walked.GetSize(); ++i) {
            if (String::CStringArrayContains(exclusions, walked[i]))
                logger.log("excluded", walked[i]);
            else if (streamed)
                walkFolder(dialog, feed, exclusions, walked[i], newOnly, addOnly, lastScan);
            else
                walkFolder(dialog, collected, exclusions, walked[i], newOnly, addOnly, lastScan);
            if (isAborted(dialog)) {
                readers.stop();
                FileUtil::Delete(pendingMarker);
                if (completeRebuild)
                    reloadAfterAbort();
                return "Aborted by user.";
            }
        }
        if (!streamed)
            sortPaths(collected);
        removed = newOnly ? removeMissingFiles(walked, exclusions) : 0;
        for (int i = 0; i < collected.GetSize(); ++i) readers.add(collected[i]);
        readers.close();
    }
    walkSeen.clear();

    const int total = readers.count();
    if (dialog) {
        dialog->setRange(0, total);
        dialog->setTitle("Adding music...");
    }
    filing.totalKnown(total);
    while (filing.filed() < total) {
        if (isAborted(dialog)) {
            readers.stop();
            FileUtil::Delete(pendingMarker);
            if (completeRebuild)
                reloadAfterAbort();
            return CString();
        }
        filing.fileNext(newOnly);
    }
    const int passedOver = filing.passedOver;
    const int good = filing.good;
    const int added = filing.added;
    const int modified = filing.modified;
    const CStringArray& incomplete = filing.incomplete;
    if (completeRebuild && !unreadableFolders.empty())
        keepSavedSongsOfUnreadableFolders();
    const int found = total - passedOver;
    if (completeRebuild)
        songTotal = found;
    else
        songTotal += found;
    if (removed > 0)
        garbageCollect(dialog, 0);
    // A search that found nothing new and nothing gone leaves the files as they are (unless
    // they already missed a change): writing the same bytes again would cost more than the
    // whole walk.
    if (completeRebuild || total > 0 || removed > 0 || library.dirty)
        writeDb();
    if (!addOnly) {
        if (!lastSaveFailed && FileUtil::Move(pendingMarker, marker) != 0)
            logger.write("Cannot replace the last-scan marker", marker);
        FileUtil::Delete(pendingMarker);
    }
    if (!lastSaveFailed)
        recordDevices(devices, dbLocation, walked, folders, !addOnly);

    ScanCounts counts;
    counts.added = added;
    counts.modified = newOnly ? modified : 0;
    counts.removed = removed;
    counts.missingKept = completeRebuild ? kept.count - vacantSongs : 0;
    counts.vacantKept = vacantSongs;
    counts.unreadableKept = songsOfUnreadableFolders();
    counts.found = found;
    counts.good = good;
    CString summary;
    if (newOnly)
        summary = "Searched for new/modified audio files.\r\n";
    else if (addOnly)
        summary = "Added audio files.\r\n";
    else
        summary = "Searched for audio files - complete database build.\r\n";
    summary += summaryOf(counts, unreadableFolders);
    for (int i = 0; i < incomplete.GetSize(); ++i) logger.log(incomplete[i]);
    statistics.Empty();
    countStatistics();
    followWholeLibrary();
    return summary;
}

void MusicLib::keepSongsOfMissingFolders(const CStringArray& missingFolders, SongList& kept) {
    forEachOwnTitle(library, [&](const MRecord& title) {
        const CString path = title.childValue("FILE");
        for (int f = 0; f < missingFolders.GetSize(); ++f) {
            if (FileUtil::IsParentPath(path, missingFolders[f])) {
                kept.append(title.toSong());
                return;
            }
        }
    });
}

int MusicLib::keepSavedSongsOfUnreadableFolders() {
    // The rebuild has emptied the library; the files on disk still hold the one it replaces
    // (a rebuild without a window never loaded it), and only they know these songs now.
    MDatabase saved;
    saved.setDir(library.getDir());
    saved.read();
    int added = 0;
    forEachOwnTitle(saved, [&](const MRecord& title) {
        const CString path = title.childValue("FILE");
        if (unreadableFolders.covers(path))
            added += addSongToDb(nullptr, title.toSong(), path);
    });
    CString line;
    line.Format("%d songs of folders that could not be read are kept from the saved library",
                added);
    logger.write(line);
    return added;
}

int MusicLib::songsOfUnreadableFolders() const {
    if (unreadableFolders.empty())
        return 0;
    const CStringArray& paths = library.files.getPaths();
    int count = 0;
    for (int i = 0; i < paths.GetSize(); ++i) count += unreadableFolders.covers(paths[i]) ? 1 : 0;
    return count;
}

int MusicLib::removeMissingFiles(const CStringArray& folders, const CStringArray& exclusions) {
    CStringArray missing;
    for (int f = 0; f < folders.GetSize(); ++f) {
        const CString& folder = folders[f];
        // A music folder that is not there (an unmounted disk) says nothing about its files.
        if (String::CStringArrayContains(exclusions, folder) || !FileUtil::IsDirectory(folder))
            continue;
        const CStringArray& paths = library.files.getPaths();
        for (int i = 0; i < paths.GetSize(); ++i) {
            const CString& path = paths[i];
            const bool seen =
                i < static_cast<int>(walkSeen.size()) && walkSeen[static_cast<size_t>(i)];
            if (!seen && FileUtil::IsParentPath(path, folder) && path != folder &&
                !unreadableFolders.covers(path) && !FileUtil::Exists(path))
                missing.Add(path);
        }
    }
    sortPaths(missing);
    String::uniqueArray(missing);
    for (int i = 0; i < missing.GetSize(); ++i) {
        logger.log("removed, the file is gone:", missing[i]);
        removeSongFromDb(missing[i]);
    }
    return missing.GetSize();
}

int MusicLib::walkFolder(ProgressDialog* dialog, CStringArray& songsFound,
                         const CStringArray& exclusions, const CString& folder, int newOnly,
                         int addOnly, const CFileStatus& lastScan) {
    struct Append : FoundFiles {
        CStringArray& to;
        explicit Append(CStringArray& to) : to(to) {}
        void found(const CString& path) override { to.Add(path); }
    } append(songsFound);
    return walkFolder(dialog, append, exclusions, folder, newOnly, addOnly, lastScan);
}

int MusicLib::walkFolder(ProgressDialog* dialog, FoundFiles& songsFound,
                         const CStringArray& exclusions, const CString& folder, int newOnly,
                         int addOnly, const CFileStatus& lastScan) {
    const bool endsWithSlash = !folder.IsEmpty() && folder[folder.GetLength() - 1] == '/';
    const CString prefix = endsWithSlash ? folder : folder + "/";
    if (dialog)
        dialog->setLine2(folder);
    DIR* dir = opendir(folder);
    if (!dir) {
        const int openError = errno;
        struct stat st {};
        const int statError = stat(folder, &st) == 0 ? 0 : errno;
        if (statError == 0 && S_ISDIR(st.st_mode)) {
            noteUnreadableFolder(unreadableFolders, folder, openError);
            return 0;
        }
        // What is there cannot be looked at (a folder on the way cannot be searched, a disk
        // error): it counts as a folder that cannot be read.
        if (statError != 0 && !ScanFiling::isGoneError(statError)) {
            noteUnreadableFolder(unreadableFolders, folder, statError);
            return 0;
        }
        // An entry of the folder list may be a single file.
        if (lstat(folder, &st) != 0) {
            logger.write("Not found:", folder);
            return 0;
        }
        const int slash = folder.ReverseFind('/');
        const CString name = folder.Mid(slash + 1);
        if (!name.IsEmpty() && name[0] != '.' &&
            walkFile(AT_FDCWD, folder.str(), folder, newOnly, addOnly, lastScan))
            addFound(songsFound, exclusions, folder);
        return 0;
    }
    // Every entry is listed and every known file looked at while the folder is open; the
    // subfolders are walked after it is closed, so a deep tree holds one folder open at once.
    // Only a known file of a new/modified search costs a status call: the kind of every other
    // entry comes with its name.
    std::vector<WalkEntry> entries;
    // The temporary files that tag writes killed before their rename left beside songs.
    std::vector<std::string> leftovers;
    int listError = 0;
    for (;;) {
        // readdir tells its end from its failure only through errno.
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d) {
            listError = errno;
            break;
        }
        if (d->d_name[0] == '.')
            continue;
        const std::string_view written = platform::temporaryTargetOf(d->d_name);
        if (!written.empty() && d->d_type != DT_DIR && isAudioName(written)) {
            leftovers.emplace_back(d->d_name);
            continue;
        }
        WalkEntry entry{d->d_name, d->d_type == DT_DIR};
        if (d->d_type == DT_UNKNOWN) {
            struct stat st {};
            entry.folder = fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISDIR(st.st_mode);
        }
        if (!entry.folder && (newOnly || addOnly))
            entry.skip =
                !walkFile(dirfd(dir), entry.name, prefix + entry.name, newOnly, addOnly, lastScan);
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    if (listError == 0 && folderListFault)
        listError = folderListFault(folder);
    // A listing cut short leaves out the files after the failure, which a rebuild would drop:
    // the folder as a whole counts as not read.
    if (listError != 0) {
        noteUnreadableFolder(unreadableFolders, folder, listError);
        return 0;
    }
    for (const std::string& name : leftovers)
        platform::removeLeftoverTemporary(folder, name.c_str());
    std::sort(entries.begin(), entries.end(), walksBefore);
    for (const WalkEntry& entry : entries) {
        if (isAborted(dialog))
            break;
        if (entry.skip)
            continue;
        const CString path = prefix + entry.name;
        if (!entry.folder) {
            addFound(songsFound, exclusions, path);
        } else if (String::CStringArrayContains(exclusions, path)) {
            logger.log("excluded", path);
        } else {
            songsFound.folderListed();
            walkFolder(dialog, songsFound, exclusions, path, newOnly, addOnly, lastScan);
        }
    }
    songsFound.folderListed();
    return 0;
}

bool MusicLib::walkFile(int folderFd, const std::string& name, const CString& path, int newOnly,
                        int addOnly, const CFileStatus& lastScan) {
    int index = 0;
    if (!(newOnly || addOnly) || !library.files.find(path, index))
        return true;
    if (index < static_cast<int>(walkSeen.size()))
        walkSeen[static_cast<size_t>(index)] = 1;
    return newerAt(folderFd, name.c_str(), lastScan);
}

BOOL MusicLib::fileNewerThan(const CString& path, const CFileStatus& lastScan) {
    return newerAt(AT_FDCWD, path, lastScan) ? 1 : 0;
}

bool MusicLib::isAudioName(std::string_view name) const {
    const CString path(std::string(name).c_str());
    return String::CStringListContains(extensions, String::toLower(FExtension(path).ext())) != 0;
}

void MusicLib::addFound(FoundFiles& songsFound, const CStringArray& exclusions,
                        const CString& path) const {
    if (String::CStringArrayContains(exclusions, path)) {
        logger.log("excluded", path);
        return;
    }
    if (isAudioName(path.str()))
        songsFound.found(path);
}

SongPtr MusicLib::createSongFromFile(const CString& path) {
    logger.log("mdb::createSongFromFile:", path);
    SongPtr song(new CSong);
    JVTag tag;
    if (tag.read(path, 1))
        song = songFromTagFacade(tag, path);
    return song;
}

void MusicLib::defaultUnknown(CString& value) {
    if (String::removeBlanks(value).IsEmpty())
        value = CSong::kUnknown;
}

SongPtr MusicLib::songFromTagFacade(JVTag& tag, const CString& path) {
    CString genre = genreName(tag.get("TCON"));
    CString artist = tag.get("TPE1");
    CString album = tag.get("TALB");
    CString title = tag.get("TIT2");
    defaultUnknown(genre);
    defaultUnknown(artist);
    defaultUnknown(album);
    defaultUnknown(title);
    // A song without a title takes its path for one, whatever its format; the lists show
    // the file's name in its place (CSong::shownTitle).
    if (title == CSong::kUnknown)
        title = path;
    SongPtr song(new CSong);
    song->set("TCON", genre);
    song->set("TPE1", artist);
    song->set("TALB", album);
    song->set("TIT2", title);
    song->set("TRCK", tag.get("TRCK"));
    song->set("TYER", tag.get("TYER"));
    song->set("TLEN", tag.get("TLEN"));
    song->set("FILE", path);
    return song;
}

}  // namespace mdb
