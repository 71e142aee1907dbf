#include "library/LibraryScanner.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "library/DataFolderLeftovers.h"
#include "library/FolderWalk.h"
#include "library/MusicLib.h"
#include "library/ScanFiling.h"
#include "library/TagReaders.h"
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

// The room a Complete Rebuild maps for the store before filing: some 30,000 songs' worth.
constexpr int kRebuildRoom = 16 << 20;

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

// Whether nothing is at path. A path that cannot be reached (a folder on its way that cannot
// be searched, a disk error) is there, as far as anyone can tell.
bool isGone(const CString& path) {
    struct stat st {};
    return stat(path, &st) != 0 && ScanFiling::isGoneError(errno);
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
        if (!last.IsEmpty() && (jv_strcmp(last, key) >= 0 || key.Left(last.GetLength()) == last))
            return false;
        last = key;
    }
    return true;
}

// Calls visit with every title record of db (the library view, or another store), once per
// song.
template <typename Visit>
void forEachOwnTitle(MDatabase& db, Visit visit) {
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

bool isAborted(ProgressDialog* dialog) {
    return dialog && dialog->aborted.load() != 0;
}

}  // namespace

// One scan's state from phase to phase.
struct LibraryScanner::Run {
    Run(const ScanRequest& request, ProgressDialog* dialog, ScanResult& result,
        const MusicFolderDevices::Lookup& lookup)
        : request(request), dialog(dialog), result(result), devices(lookup) {}

    const ScanRequest& request;
    ProgressDialog* dialog;
    ScanResult& result;
    MusicFolderDevices devices;
    // The request's lists in normal form, the exclusions in byte order.
    CStringArray folders;
    CStringArray exclusions;
    CStringArray missing;
    CStringArray vacant;
    int vacantSongs = 0;
    // The music folders walked: all but the vacant ones.
    CStringArray walked;
    SongList kept;
    CString marker;
    CString pendingMarker;
    CFileStatus lastScan;
    int removed = 0;
};

ScanResult LibraryScanner::scan(const ScanRequest& request, ProgressDialog* dialog) {
    ScopeTrace trace("mdb::scanDirectories");
    if (lib_.searching)
        lib_.SearchClear();
    last_ = ScanResult();
    last_.kind = request.kind;
    Run run(request, dialog, last_, options_.folderDevice);
    if (!lookAtFolders(run))
        return last_;
    keepSongsOfGoneFolders(run);
    // Every song found is added, and every one gone or modified taken out, in one batch that
    // ends on every way out of the scan.
    const MDatabase::Batch batch(lib_.library());
    readyLibrary(run);
    TagReaders::Reader read = options_.readTag;
    if (!read)
        read = [](const CString& path) { return MusicLib::createSongFromFile(path); };
    TagReaders readers(options_.threads, std::move(read));
    ScanFiling filing(lib_, dialog, readers, last_.unreadable, options_.withoutWindow);
    if (!walkFolders(run, readers, filing)) {
        abort(run, readers, ScanResult::Outcome::kAbortedWalking);
        return last_;
    }
    const int total = readers.count();
    if (!fileSongs(run, readers, filing)) {
        abort(run, readers, ScanResult::Outcome::kAbortedFiling);
        return last_;
    }
    save(run, total, filing);
    report(run, total, filing);
    return last_;
}

bool LibraryScanner::lookAtFolders(Run& run) {
    const ScanRequest& request = run.request;
    normalFolders(request.folders, run.folders, "music folders");
    normalFolders(request.exclusions, run.exclusions, "excluded folders");
    sortPaths(run.exclusions);
    for (int i = 0; i < run.folders.GetSize(); ++i) {
        if (!String::CStringArrayContains(run.exclusions, run.folders[i]) && isGone(run.folders[i]))
            run.missing.Add(run.folders[i]);
    }
    // A folder that held songs and is now empty or on another disk is most likely an
    // unmounted disk's mount point: unless the user agreed to drop them, its songs stay.
    run.devices.read(lib_.dbLocation);
    if (!request.addOnly() && !(request.completeRebuild() && request.dropVacantFolders))
        run.vacant = vacantAmong(run.folders, run.exclusions, run.devices);
    for (int i = 0; i < run.vacant.GetSize(); ++i) {
        logger.write(
            "Music folder is empty or on another disk than at the last search (not "
            "mounted?), its songs are kept:",
            run.vacant[i]);
        run.vacantSongs += songsUnder(run.vacant[i]);
    }
    const int gone = run.missing.GetSize() + run.vacant.GetSize();
    if (run.folders.GetSize() > 0 && gone == run.folders.GetSize()) {
        // Not one music folder is there (an unmounted disk): nothing is known about the
        // songs, so the library stays as it is, unsaved.
        for (int i = 0; i < run.missing.GetSize(); ++i)
            logger.write("Music folder not found:", run.missing[i]);
        run.result.outcome = ScanResult::Outcome::kNoFolder;
        run.result.vacantCountedAsMissing = run.vacant.GetSize() > 0;
        run.result.saveFailed = lib_.lastSaveFailed();
        return false;
    }
    run.walked = without(run.folders, run.vacant);
    return true;
}

void LibraryScanner::keepSongsOfGoneFolders(Run& run) {
    if (!run.request.completeRebuild() || run.missing.GetSize() + run.vacant.GetSize() == 0)
        return;
    if (options_.withoutWindow && lib_.library().files.getSize() == 0)
        lib_.library().read();
    for (int f = 0; f < run.missing.GetSize(); ++f)
        logger.write("Music folder not found, its songs are kept:", run.missing[f]);
    CStringArray gone;
    String::copyArray(gone, run.missing);
    gone.Append(run.vacant);
    keepSongsOfMissingFolders(gone, run.kept);
}

void LibraryScanner::readyLibrary(Run& run) {
    MDatabase& library = lib_.library();
    if (run.request.completeRebuild()) {
        library.clear(TRUE);
        // Room mapped ahead (its pages cost nothing until written): the store then grows
        // without copying or clearing its block again and again.
        library.store->reserve(kRebuildRoom);
        for (SongListNode* node = run.kept.first; node; node = node->next)
            lib_.addSongToDb(nullptr, node->song, node->song->get("FILE", TRUE));
    }
    run.marker = inFolder(lib_.dbLocation, kMarkerName);
    run.pendingMarker = run.marker + kPendingMarkerSuffix;
    if (run.request.newOnly())
        FileUtil::GetStatus(run.lastScan, run.marker);
    if (!run.request.addOnly() && !FileUtil::StringToFile("", run.pendingMarker))
        logger.write("Cannot write the last-scan marker", run.pendingMarker);
}

bool LibraryScanner::walkFolders(Run& run, TagReaders& readers, ScanFiling& filing) {
    logger.log("Scan folders:");
    for (int i = 0; i < run.folders.GetSize(); ++i) logger.log(run.folders[i]);
    if (run.dialog)
        run.dialog->setTitle("Searching folders for audio files");
    FolderWalk::Setup setup;
    setup.dialog = run.dialog;
    setup.exclusions = &run.exclusions;
    setup.known = &lib_.library().files;
    setup.skipKnown = !run.request.completeRebuild();
    setup.lastScan = run.lastScan;
    setup.extensions = &lib_.extensions;
    setup.listFault = options_.folderListFault;
    // A Complete Rebuild whose music folders' files come out of the walk in path order hands
    // each to the tag readers as it is found, so that reading starts with the walk. Any other
    // scan walks first, then sorts what it found.
    if (run.request.completeRebuild() && walksInPathOrder(run.walked, run.exclusions))
        return walkWhileFiling(run, std::move(setup), readers, filing);
    FolderWalk walk(std::move(setup), run.result.unreadable);
    CStringArray collected;
    for (int i = 0; i < run.walked.GetSize(); ++i) {
        const CString& folder = run.walked[i];
        if (String::CStringArrayContains(run.exclusions, folder))
            logger.log("excluded", folder);
        else
            walk.walk(folder, collected);
        if (isAborted(run.dialog))
            return false;
    }
    sortPaths(collected);
    run.removed = run.request.newOnly() ? removeMissingFiles(run.walked, run.exclusions, walk) : 0;
    for (int i = 0; i < collected.GetSize(); ++i) readers.add(collected[i]);
    readers.close();
    return true;
}

bool LibraryScanner::walkWhileFiling(Run& run, FolderWalk::Setup setup, TagReaders& readers,
                                     ScanFiling& filing) {
    // The walk notes its unreadable folders apart, as the filing notes its own meanwhile.
    UnreadableFolders unlisted;
    {
        FolderWalk walk(std::move(setup), unlisted);
        std::jthread walker([&] {
            ReaderFeed feed(readers);
            for (int i = 0; i < run.walked.GetSize() && !isAborted(run.dialog); ++i) {
                const CString& folder = run.walked[i];
                if (String::CStringArrayContains(run.exclusions, folder))
                    logger.log("excluded", folder);
                else
                    walk.walk(folder, feed);
            }
            readers.close();
        });
        // The songs read are filed while the walk goes on, keeping behind it by a few files
        // for each reader (the progress waits for the number of files; a short walk leaves
        // its songs to fileSongs, which shows each).
        const int behind = 2 * std::max(1, readers.threadCount());
        while (!isAborted(run.dialog) && readers.awaitPublished(filing.filed() + behind + 1))
            filing.fileNext(0);
    }
    run.result.unreadable.add(unlisted);
    return !isAborted(run.dialog);
}

bool LibraryScanner::fileSongs(Run& run, TagReaders& readers, ScanFiling& filing) {
    const int total = readers.count();
    if (run.dialog) {
        run.dialog->setRange(0, total);
        run.dialog->setTitle("Adding music...");
    }
    filing.totalKnown(total);
    while (filing.filed() < total) {
        if (isAborted(run.dialog))
            return false;
        filing.fileNext(run.request.newOnly());
    }
    return true;
}

void LibraryScanner::abort(Run& run, TagReaders& readers, ScanResult::Outcome outcome) {
    readers.stop();
    FileUtil::Delete(run.pendingMarker);
    if (run.request.completeRebuild())
        reloadAfterAbort();
    run.result.outcome = outcome;
    run.result.saveFailed = lib_.lastSaveFailed();
}

void LibraryScanner::save(Run& run, int total, const ScanFiling& filing) {
    const bool completeRebuild = run.request.completeRebuild();
    if (completeRebuild && !run.result.unreadable.empty())
        keepSavedSongsOfUnreadableFolders();
    const int found = total - filing.passedOver;
    if (completeRebuild)
        lib_.songTotal_ = found;
    else
        lib_.songTotal_ += found;
    if (run.removed > 0)
        lib_.garbageCollect(run.dialog, 0);
    // A search that found nothing new and nothing gone leaves the files as they are (unless
    // they already missed a change): writing the same bytes again would cost more than the
    // whole walk.
    if (completeRebuild || total > 0 || run.removed > 0 || lib_.library().dirty)
        lib_.writeDb();
    if (!run.request.addOnly()) {
        if (!lib_.lastSaveFailed() && FileUtil::Move(run.pendingMarker, run.marker) != 0)
            logger.write("Cannot replace the last-scan marker", run.marker);
        FileUtil::Delete(run.pendingMarker);
    }
    if (!lib_.lastSaveFailed())
        recordDevices(run.devices, lib_.dbLocation, run.walked, run.folders,
                      !run.request.addOnly());
    run.result.saveFailed = lib_.lastSaveFailed();
}

void LibraryScanner::report(Run& run, int total, const ScanFiling& filing) {
    const bool completeRebuild = run.request.completeRebuild();
    ScanCounts& counts = run.result.counts;
    counts.added = filing.added;
    counts.modified = run.request.newOnly() ? filing.modified : 0;
    counts.removed = run.removed;
    counts.missingKept = completeRebuild ? run.kept.count - run.vacantSongs : 0;
    counts.vacantKept = run.vacantSongs;
    counts.unreadableKept = songsOfUnreadableFolders();
    counts.found = total - filing.passedOver;
    counts.good = filing.good;
    for (int i = 0; i < filing.incomplete.GetSize(); ++i) logger.log(filing.incomplete[i]);
    lib_.statistics.Empty();
    lib_.countStatistics();
    lib_.followWholeLibrary();
}

std::vector<VacantFolder> LibraryScanner::vacantFolders(const CStringArray& folderList,
                                                        const CStringArray& exclusionList) {
    // Whether a folder held songs is a question for the whole library, not a search result.
    lib_.showWholeLibrary();
    CStringArray folders;
    normalFolders(folderList, folders, "music folders");
    CStringArray exclusions;
    normalFolders(exclusionList, exclusions, "excluded folders");
    MusicFolderDevices devices(options_.folderDevice);
    devices.read(lib_.dbLocation);
    const CStringArray vacant = vacantAmong(folders, exclusions, devices);
    std::vector<VacantFolder> out;
    for (int i = 0; i < vacant.GetSize(); ++i) out.push_back({vacant[i], songsUnder(vacant[i])});
    return out;
}

CStringArray LibraryScanner::vacantAmong(const CStringArray& folders,
                                         const CStringArray& exclusions,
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
    if (candidates.GetSize() > 0 && options_.withoutWindow && lib_.library().files.getSize() == 0)
        lib_.library().read();
    CStringArray vacant;
    for (int i = 0; i < candidates.GetSize(); ++i) {
        if (songsUnder(candidates[i]) > 0)
            vacant.Add(candidates[i]);
    }
    return vacant;
}

int LibraryScanner::songsUnder(const CString& folder) const {
    const CString prefix = folder.Right(1) == "/" ? folder : folder + "/";
    int index = 0;
    const MFiles& files = lib_.library().files;
    files.find(prefix, index);
    const CStringArray& paths = files.getPaths();
    int count = 0;
    while (index + count < paths.GetSize() &&
           paths[index + count].Left(prefix.GetLength()) == prefix)
        ++count;
    return count;
}

void LibraryScanner::keepSongsOfMissingFolders(const CStringArray& missingFolders, SongList& kept) {
    forEachOwnTitle(lib_.library(), [&](const MRecord& title) {
        const CString path = title.childValue("FILE");
        for (int f = 0; f < missingFolders.GetSize(); ++f) {
            if (FileUtil::IsParentPath(path, missingFolders[f])) {
                kept.append(title.toSong());
                return;
            }
        }
    });
}

int LibraryScanner::keepSavedSongsOfUnreadableFolders() {
    // The rebuild has emptied the library; the files on disk still hold the one it replaces
    // (a rebuild without a window never loaded it), and only they know these songs now.
    MDatabase saved;
    saved.setDir(lib_.library().getDir());
    saved.read();
    int added = 0;
    forEachOwnTitle(saved, [&](const MRecord& title) {
        const CString path = title.childValue("FILE");
        if (last_.unreadable.covers(path))
            added += lib_.addSongToDb(nullptr, title.toSong(), path);
    });
    CString line;
    line.Format("%d songs of folders that could not be read are kept from the saved library",
                added);
    logger.write(line);
    return added;
}

int LibraryScanner::songsOfUnreadableFolders() const {
    if (last_.unreadable.empty())
        return 0;
    const CStringArray& paths = lib_.library().files.getPaths();
    int count = 0;
    for (int i = 0; i < paths.GetSize(); ++i) count += last_.unreadable.covers(paths[i]) ? 1 : 0;
    return count;
}

int LibraryScanner::removeMissingFiles(const CStringArray& folders, const CStringArray& exclusions,
                                       const FolderWalk& walk) {
    CStringArray missing;
    for (int f = 0; f < folders.GetSize(); ++f) {
        const CString& folder = folders[f];
        // A music folder that is not there (an unmounted disk) says nothing about its files.
        if (String::CStringArrayContains(exclusions, folder) || !FileUtil::IsDirectory(folder))
            continue;
        const CStringArray& paths = lib_.library().files.getPaths();
        for (int i = 0; i < paths.GetSize(); ++i) {
            const CString& path = paths[i];
            if (!walk.seen(i) && FileUtil::IsParentPath(path, folder) && path != folder &&
                !last_.unreadable.covers(path) && !FileUtil::Exists(path))
                missing.Add(path);
        }
    }
    sortPaths(missing);
    String::uniqueArray(missing);
    for (int i = 0; i < missing.GetSize(); ++i) {
        logger.log("removed, the file is gone:", missing[i]);
        lib_.removeSongFromDb(missing[i]);
    }
    return missing.GetSize();
}

void LibraryScanner::reloadAfterAbort() {
    logger.write("The rebuild did not finish; the library is read again from its files");
    MDatabase& library = lib_.library();
    library.clear(TRUE);
    library.read();
    lib_.statistics.Empty();
    lib_.followWholeLibrary();
}

}  // namespace mdb
