#include "library/MDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "library/ChunkThreads.h"
#include "library/DbFileSet.h"
#include "library/LoadAhead.h"
#include "library/MTags.h"
#include "library/OffsetBits.h"
#include "library/TitlePairs.h"
#include "platform/FileOpen.h"
#include "util/AppMessageBox.h"
#include "util/Logger.h"

namespace {

constexpr int kSongCountWord = 4;
constexpr int kDeletedWord = 8;
constexpr int kVersionWord = 12;

// The song's key/value pairs, prepended in the map's own walk order.
void prependPairsOf(const SongPtr& song, MList& pairs) {
    song->pairs().ForEach([&pairs](const CString& key, const CString& value) {
        if (!value.IsEmpty())
            pairs.prependKV(key, value);
    });
}

// The text of a label as a record holds it: up to its first zero byte.
std::string_view textOf(const CString& label) {
    return label.c_str();
}

// The keys of the labels a song is filed under.
const uint32_t kGenre = TitlePairs::keyCode("TCON");
const uint32_t kArtist = TitlePairs::keyCode("TPE1");
const uint32_t kAlbum = TitlePairs::keyCode("TALB");
const uint32_t kName = TitlePairs::keyCode("TIT2");

const char* const kDamagedFiles = "Database corrupted.\r\nYou must perform a Complete Rebuild.";

// The three files of the library, the store first.
const char* const kLibraryFiles[] = {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"};

// What lies at a library file's place.
enum class Found { kNothing, kEmptyFile, kFile, kFolder, kOther };

Found whatIsAt(const CString& path) {
    struct stat st {};
    if (::lstat(path, &st) != 0)
        return Found::kNothing;
    // A link counts as what it leads to; a dangling one as something that is no file.
    if (S_ISLNK(st.st_mode) && ::stat(path, &st) != 0)
        return Found::kOther;
    if (S_ISDIR(st.st_mode))
        return Found::kFolder;
    if (!S_ISREG(st.st_mode))
        return Found::kOther;
    return st.st_size == 0 ? Found::kEmptyFile : Found::kFile;
}

// Why the file at path cannot be opened for reading; a general text when it can.
CString whyUnreadable(const CString& path) {
    CString reason;
    return platform::canOpenForReading(path, reason) ? CString("a read error") : reason;
}

// Moves path to the first free name of path + ".damaged", ".damaged-2", ...: the new name,
// or "" with the reason when it cannot be moved. Nothing that is there already is replaced.
CString setAside(const CString& path, CString& reason) {
    for (int n = 1; n <= 100; ++n) {
        CString aside = path + ".damaged";
        if (n > 1)
            aside.Format("%s.damaged-%d", path.c_str(), n);
        struct stat st {};
        if (::lstat(aside, &st) == 0)
            continue;
        if (::rename(path, aside) == 0)
            return aside;
        reason = std::strerror(errno);
        return CString();
    }
    reason = "every name for it is taken";
    return CString();
}

CString setAsideLibraryFiles(const CString& folder, const Found* found) {
    // A file with data is kept under another name, so that no later save replaces it; so is
    // a folder, which no save could replace. An empty file, a pipe or a device holds nothing
    // of the user's: the next save replaces it.
    CString text;
    for (int i = 0; i < 3; ++i) {
        if (found[i] != Found::kFile && found[i] != Found::kFolder)
            continue;
        const CString path = folder + "/" + kLibraryFiles[i];
        CString reason;
        const CString aside = setAside(path, reason);
        if (aside.IsEmpty()) {
            text += "\r\n" + path + " could not be moved aside: " + reason + ".";
            logger.write("Cannot move aside", path, reason);
        } else {
            text += "\r\n" + path + " was kept aside as " + aside + ".";
            logger.write("Moved aside", path, "to", aside);
        }
    }
    return text;
}

}  // namespace

MDatabase::MDatabase() : store(new MMemory) {}

MDatabase::~MDatabase() {
    if (dirty)
        write();
}

void MDatabase::clear(BOOL alsoFileList) {
    dropIndex();
    indexBehind = false;
    store->reset();
    filed = FiledCounts{0, 0, 0, 0, store->serial(), store->changeCount(), true};
    songCount = 0;
    deletedSongs = 0;
    if (alsoFileList)
        files.clear();
}

void MDatabase::setDir(const CString& folder) {
    store->setDir(folder);
    files.setDir(folder);
}

CString MDatabase::labelOf(const SongPtr& song, const char* key) {
    return MTags::fit(song->value(key, TRUE));
}

std::string_view MDatabase::labelOfValue(std::string_view value) {
    return value.empty() ? std::string_view(CSong::kUnknown) : TitlePairs::fit(value);
}

MList MDatabase::artists(const CString& genre) {
    return genres().sublist(genre, 0);
}

MList MDatabase::albums(const CString& genre, const CString& artist) {
    return artists(genre).sublist(artist, 0);
}

MList MDatabase::titles(const CString& genre, const CString& artist, const CString& album) {
    return albums(genre, artist).sublist(album, 0);
}

MRecord MDatabase::titleRecord(const CString& genre, const CString& artist, const CString& album,
                               const CString& title) {
    MList list = titles(genre, artist, album);
    if (list.isNull())
        return MRecord(&store, -1);
    return list.record(title, 0);
}

void MDatabase::takeView(const MDatabase& other) {
    dropIndex();
    indexBehind = other.indexBehind;
    songCount = other.songCount;
    store = other.store;
    filed = other.filed;
}

bool MDatabase::filedCounts(int& genres, int& artists, int& albums, int& songs) const {
    if (!filed.valid || filed.store != store->serial() || filed.changes != store->changeCount())
        return false;
    genres = filed.genres;
    artists = filed.artists;
    albums = filed.albums;
    songs = filed.songs;
    return true;
}

MDatabase::TreeCounts MDatabase::countTree(const RefPtr<MMemory>& store) {
    TreeCounts counts;
    // Read-only lookups: counting never adds an empty " all" to the tree.
    MList root(store);
    forEachLabel(root, [&](const MRecord&) { ++counts.genres; });
    const int allGenres = root.find(kAll);
    if (allGenres > 0) {
        forEachLabel(MList(MRecord(&store, allGenres)), [&](const MRecord& artist) {
            ++counts.artists;
            forEachLabel(MList(artist), [&](const MRecord& album) {
                ++counts.albums;
                counts.songs += MList(album).count();
            });
        });
    }
    return counts;
}

bool MDatabase::counted(std::string_view genre, std::string_view artist, std::string_view album) {
    return genre == kAll && artist != kAll && album != kAll;
}

int MDatabase::addSong(const SongPtr& song) {
    const CString file = song->get("FILE", TRUE);
    if (file.IsEmpty()) {
        logger.write("MDatabase::addSong: a song without its file is not added");
        return 0;
    }
    if (files.contains(file))
        return 0;
    ++songCount;
    dirty = 1;
    const CString artist = labelOf(song, "TPE1");
    const CString album = labelOf(song, "TALB");
    const CString title = labelOf(song, "TIT2");
    const CString genre = labelOf(song, "TCON");
    const CString length = song->get("TLEN", TRUE);
    files.add(file, genre, artist, album, title, length);
    if (batchDepth == 0)
        files.merge();
    fileInTree([&song](MList& pairs) { prependPairsOf(song, pairs); }, textOf(genre),
               textOf(artist), textOf(album), textOf(title), useIndex());
    return 1;
}

void MDatabase::beginBatch() {
    ++batchDepth;
}

void MDatabase::endBatch() {
    if (batchDepth == 0 || --batchDepth > 0)
        return;
    files.merge();
    dropIndex();
}

bool MDatabase::useIndex() {
    if (batchDepth == 0)
        return false;
    if (!indexCurrent()) {
        // Once a batch, unless something else writes to the store meanwhile: one walk through
        // every label record, the cost of a few adds that walk the " all" lists.
        forgetLookups();
        const bool whole = labelIndex.fill(*store);
        stampIndex();
        indexStamp.refused = !whole;
    }
    return !indexStamp.refused;
}

bool MDatabase::indexCurrent() const {
    return indexStamp.valid && indexStamp.store == store->serial() &&
           indexStamp.changes == store->changeCount();
}

void MDatabase::stampIndex() {
    indexStamp.store = store->serial();
    indexStamp.changes = store->changeCount();
    indexStamp.valid = true;
}

void MDatabase::dropIndex() {
    labelIndex.clear();
    indexStamp = IndexStamp();
    forgetLookups();
}

void MDatabase::catchUpIndex() {
    if (!indexBehind)
        return;
    indexBehind = false;
    if (indexCurrent())
        return;
    // A planned tree holds each label once in its list, so the index takes it whole.
    forgetLookups();
    labelIndex.clear();
    labelIndex.fill(*store);
    stampIndex();
}

void MDatabase::forgetLookups() {
    for (auto& path : levelMemo)
        for (LevelMemo& level : path) level = LevelMemo();
    lastAlbum.valid = false;
}

int MDatabase::addSongToTree(const SongPtr& song) {
    ++songCount;
    const CString labels[4] = {labelOf(song, "TCON"), labelOf(song, "TPE1"), labelOf(song, "TALB"),
                               labelOf(song, "TIT2")};
    fileInTree([&song](MList& pairs) { prependPairsOf(song, pairs); }, textOf(labels[0]),
               textOf(labels[1]), textOf(labels[2]), textOf(labels[3]), true);
    return 1;
}

int MDatabase::addTitleToTree(const MRecord& title) {
    ++songCount;
    titlePairs.readAny(title);
    fileInTree([this](MList& list) { titlePairs.prependTo(list); }, titlePairs.label(kGenre),
               titlePairs.label(kArtist), titlePairs.label(kAlbum), titlePairs.label(kName), true);
    return 1;
}

int MDatabase::addTitlesToTree(const RefPtr<MMemory>& from, const std::vector<int>& titles,
                               FilingRoom& room, int roomFor) {
    const MMemory& source = *from;
    // What each song will take, read on several threads: its labels and the size of its
    // pairs' records. Into an empty tree the plan is worked out meanwhile.
    const int used = store->getUsed();
    const bool intoEmptyTree =
        used == -1 || (used == MMemory::kHeaderSize && store->getInt(0) == -1);
    std::vector<PlannedFiling::Song>& plan =
        room.planned.read(source, titles, intoEmptyTree && !titles.empty());
    if (titles.empty())
        return 0;
    // The room is taken only now: a block made ready for it may have come meanwhile.
    if (roomFor > 0)
        store->reserve(roomFor);
    // Filing into an empty tree is planned as a whole when the plan can vouch for it.
    const bool countsInStep =
        filed.valid && filed.store == store->serial() && filed.changes == store->changeCount();
    const bool indexInStep = indexCurrent();
    if (store->getUsed() == -1)
        MList root(store);
    PlannedFiling::Counts counts;
    if (room.planned.file(*store, source, counts)) {
        songCount += static_cast<int>(titles.size());
        if (countsInStep) {
            filed.genres += counts.genres;
            filed.artists += counts.artists;
            filed.albums += counts.albums;
            filed.songs += counts.songs;
            filed.changes = store->changeCount();
        } else {
            filed.valid = false;
        }
        dropIndex();
        indexBehind = true;
        return static_cast<int>(titles.size());
    }
    // Filing in turn, from the header on, as if it had been made by the first song.
    if (countsInStep)
        filed.changes = store->changeCount();
    if (indexInStep)
        stampIndex();
    labelIndex.takeRoom(room.index);
    // The tree, one song after another, each song's pairs given their room; a song read with
    // a fault is filed as addTitleToTree files it, which reports the fault.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < titles.size(); ++i) {
        // The labels lie far apart in the source store: those of the songs a few places
        // ahead are asked for meanwhile, instead of waiting on memory at every song.
        if (i + kAhead < titles.size()) {
            for (const std::string_view& label : plan[i + kAhead].labels)
                __builtin_prefetch(label.data());
        }
        PlannedFiling::Song& p = plan[i];
        if (!p.sound) {
            addTitleToTree(MRecord(&from, titles[i]));
            continue;
        }
        ++songCount;
        fileInTree(
            [&](MList& list) {
                if (p.bytes == 0)
                    return;
                p.at = store->grow(p.bytes);
                if (p.at >= 0) {
                    list.setHead(p.at + p.head);
                    return;
                }
                // No room for them at once: as far as they go one by one.
                titlePairs.read(source, titles[i]);
                titlePairs.prependTo(list);
            },
            p.labels[0], p.labels[1], p.labels[2], p.labels[3], true);
    }
    // The pairs' records, read again and written into their room on several threads.
    constexpr size_t kPerThread = 8192;
    const bool filedInStep = filed.valid && filed.changes == store->changeCount();
    const bool indexWhole = indexCurrent();
    char* const base = store->ptr(0);
    ChunkThreads::run(titles.size(), kPerThread, [&](size_t begin, size_t end) {
        TitlePairs read;
        for (size_t i = begin; i < end; ++i) {
            if (plan[i].at >= 0 && read.read(source, titles[i]))
                read.write(base, plan[i].at);
        }
    });
    if (filedInStep)
        filed.changes = store->changeCount();
    if (indexWhole)
        stampIndex();
    return static_cast<int>(titles.size());
}

MList MDatabase::titleList(int path, std::string_view genre, std::string_view artist,
                           std::string_view album, bool cached) {
    if (!cached) {
        return MList(store)
            .sublist(CString(genre), 0)
            .sublist(CString(artist), 0)
            .sublist(CString(album), 0);
    }
    // Every label record of this tree was made here and remembered, so a label not in
    // labelIndex is not in its list either: it is prepended without a walk.
    MList list(store);
    int parent = 0;
    const std::string_view labels[3] = {genre, artist, album};
    for (int level = 0; level < 3; ++level) {
        const std::string_view label = labels[level];
        if (label.empty())
            return MList::null;
        LevelMemo& memo = levelMemo[path][level];
        int at = -1;
        if (memo.parent == parent && memo.record > 0 &&
            MRecord(&store, memo.record).hasLabel(label))
            at = memo.record;
        else
            at = labelIndex.find(*store, parent, label);
        if (at <= 0) {
            at = list.prependText(label);
            if (at <= 0)
                return MList::null;
            labelIndex.add(parent, label, at);
            if (label != kAll) {
                if (level == 0)
                    ++filed.genres;
                else if (labels[0] == kAll && (level == 1 || labels[1] != kAll))
                    ++(level == 1 ? filed.artists : filed.albums);
            }
        }
        memo = LevelMemo{parent, at};
        list = MList(MRecord(&store, at));
        parent = at;
    }
    return list;
}

template <typename WritePairs>
void MDatabase::fileInTree(const WritePairs& writePairs, std::string_view genre,
                           std::string_view artist, std::string_view album, std::string_view title,
                           bool cached) {
    if (cached)
        catchUpIndex();
    // The counts go on only while filing like this is all that wrote to the store.
    if (!cached || filed.store != store->serial() || filed.changes != store->changeCount())
        filed.valid = false;
    // The label records made here go into labelIndex, so an index that held the whole tree
    // before still does after.
    const bool indexWhole = cached && indexCurrent();
    const std::string_view all(kAll);
    const std::string_view* const levels[6][3] = {
        {&genre, &artist, &album}, {&all, &artist, &album}, {&genre, &all, &album},
        {&genre, &artist, &all},   {&all, &artist, &all},   {&all, &all, &album}};
    const bool reuse = cached && lastAlbum.valid && lastAlbum.genre == genre &&
                       lastAlbum.artist == artist && lastAlbum.album == album;
    if (cached && !reuse) {
        lastAlbum.valid = false;
        lastAlbum.genre = genre;
        lastAlbum.artist = artist;
        lastAlbum.album = album;
    }
    // The lists are looked up in this order, each just before its title goes in, so new
    // label records land where a lookup per path puts them.
    auto list = [&](int p) {
        if (reuse)
            return lastAlbum.lists[p];
        MList found = titleList(p, *levels[p][0], *levels[p][1], *levels[p][2], cached);
        if (cached)
            lastAlbum.lists[p] = found;
        return found;
    };
    // Path 1: a new title record, first in the album's list, and its (empty) child list.
    const int own = list(0).prependText(title);
    if (own < 0)
        return;
    const MRecord ownRecord(&store, own);
    MList pairs(ownRecord);
    // Paths 2 to 5. Each new title record is first in its list, so it is the record a lookup
    // of the title finds there.
    int others[5];
    for (int p = 1; p < 5; ++p) others[p - 1] = list(p).prependText(title);
    writePairs(pairs);
    // Path 6 comes last, after the song's pairs.
    others[4] = list(5).prependText(title);
    if (cached && !reuse) {
        lastAlbum.valid = true;
        for (const MList& l : lastAlbum.lists) lastAlbum.valid = lastAlbum.valid && !l.isNull();
    }
    const int chain = ownRecord.ptr();
    for (int at : others) {
        if (at > 0)
            MRecord(&store, at).setPtr(chain);
    }
    if (filed.valid) {
        filed.songs += counted(genre, artist, album) ? 1 : 0;
        for (int p = 1; p < 6; ++p) {
            if (others[p - 1] > 0 && counted(*levels[p][0], *levels[p][1], *levels[p][2]))
                ++filed.songs;
        }
        filed.changes = store->changeCount();
    }
    if (indexWhole)
        stampIndex();
}

void MDatabase::removeSong(const SongPtr& song) {
    const bool cached = useIndex();
    const CString artist = labelOf(song, "TPE1");
    const CString album = labelOf(song, "TALB");
    const CString title = labelOf(song, "TIT2");
    const CString genre = labelOf(song, "TCON");
    const CString file = song->get("FILE", TRUE);
    const CString all(kAll);
    // Paths 1, 2, 6, 3, 4, 5.
    const CString* const paths[6][3] = {{&genre, &artist, &album}, {&all, &artist, &album},
                                        {&all, &all, &album},      {&genre, &all, &album},
                                        {&genre, &artist, &all},   {&all, &artist, &all}};
    for (int p = 0; p < 6; ++p) {
        MList root(store);
        // The label records of the path; a missing one is made, as a lookup by label makes it.
        int labelAt[3] = {0, 0, 0};
        int parent = 0;
        MList genreLevel = labelList(root, parent, *paths[p][0], cached);
        labelAt[0] = parent;
        MList artistLevel = labelList(genreLevel, parent, *paths[p][1], cached);
        labelAt[1] = parent;
        MList titleList = labelList(artistLevel, parent, *paths[p][2], cached);
        labelAt[2] = parent;
        if (titleList.isNull())
            continue;
        int chosen = -1;
        if (!file.IsEmpty()) {
            for (MListIter it(titleList); it.more();) {
                const MRecord r = it.next();
                if (r.childValue("FILE") == file) {
                    chosen = r.offset;
                    break;
                }
            }
        } else {
            chosen = titleList.find(title);
        }
        if (chosen <= 0)
            continue;
        const MRecord record(&store, chosen);
        if (p == 0) {
            // Unlinks the pairs from this record only; the other five still reach them.
            MList pairs(record);
            for (int first = pairs.head(); first > 0; first = pairs.head()) {
                const int before = first;
                pairs.remove(MRecord(&store, first));
                if (pairs.head() == before)
                    break;
            }
        }
        titleList.remove(record);
        if (titleList.head() > 0)
            continue;
        dropLabel(artistLevel, labelAt[1], *paths[p][2], labelAt[2], cached);
        if (artistLevel.head() > 0)
            continue;
        dropLabel(genreLevel, labelAt[0], *paths[p][1], labelAt[1], cached);
        if (genreLevel.head() > 0)
            continue;
        dropLabel(root, 0, *paths[p][0], labelAt[0], cached);
    }
    // A label record remembered may have been unlinked.
    forgetLookups();
    if (cached)
        stampIndex();
    ++deletedSongs;
    files.remove(file);
    if (batchDepth == 0)
        files.merge();
    --songCount;
}

MList MDatabase::labelList(const MList& list, int& parent, const CString& label, bool cached) {
    if (list.isNull() || label.IsEmpty())
        return MList::null;
    int at = -1;
    if (!cached) {
        at = MList(list).findOrPrepend(label);
    } else {
        // The index holds every label record of the tree, each label once in its list: what
        // it does not know, a walk would not find either.
        at = labelIndex.find(*store, parent, textOf(label));
        if (at <= 0) {
            MList into(list);
            at = into.prependText(textOf(label));
            labelIndex.add(parent, textOf(label), at);
        }
    }
    if (at <= 0)
        return MList::null;
    parent = at;
    return MList(MRecord(&store, at));
}

void MDatabase::dropLabel(MList& list, int parent, const CString& label, int at, bool cached) {
    if (!cached) {
        list.remove(label);
        return;
    }
    // The record labelList found is the only one with its label in the list.
    list.remove(MRecord(&store, at));
    labelIndex.erase(parent, textOf(label), at);
}

int MDatabase::write() {
    MList root(store);
    store->setInt(kSongCountWord, songCount);
    store->setInt(kDeletedWord, deletedSongs);
    store->setInt(kVersionWord, kVersion);
    const CString path = store->getPath();
    // A store without a file is a search result: it is never saved, and neither is the file
    // list that goes with the whole library.
    if (path.IsEmpty())
        return -1;
    CString reason;
    lastError.Empty();
    const CString refused = fileOfAnotherUser();
    if (!refused.IsEmpty()) {
        reason = refused + "; it is not replaced";
    } else if (songCount != files.getSize() || files.getTagLines().GetSize() != files.getSize()) {
        reason.Format("the song count %d disagrees with the file list of %d files and %d tag lines",
                      songCount, files.getSize(), files.getTagLines().GetSize());
    } else {
        recoverFiles();
        DbFileSet set;
        if (!files.stage(set) || !store->stage(set) || !set.commit())
            reason = set.error();
    }
    if (!reason.IsEmpty()) {
        lastError = reason;
        logger.write("The library was not saved:", reason);
        AppMessageBox("alert", "Unable to save Jukovant database " + path + "\r\n" + reason, TRUE,
                      FALSE, 0);
        return -1;
    }
    dirty = 0;
    return 0;
}

void MDatabase::rejectLoad(const CString& caption, const CString& text) {
    clear(TRUE);
    AppMessageBox(caption, text, TRUE, FALSE, 0);
}

void MDatabase::reportUnloadedStore() {
    const CString folder = store->getDir();
    if (folder.IsEmpty())
        return;
    Found found[3];
    bool anyThere = false;
    bool anyData = false;
    for (int i = 0; i < 3; ++i) {
        found[i] = whatIsAt(folder + "/" + kLibraryFiles[i]);
        anyThere = anyThere || found[i] != Found::kNothing;
        anyData = anyData || (found[i] != Found::kNothing && found[i] != Found::kEmptyFile);
    }
    // No library yet: the first start, or one that was put away.
    if (!anyThere)
        return;
    const CString jv = folder + "/" + kLibraryFiles[0];
    CString text;
    switch (found[0]) {
        case Found::kNothing:
            text = "The library file " + jv + " is missing,\r\nbut other library files are there.";
            break;
        case Found::kEmptyFile:
            text = anyData ? "The library file " + jv + " is empty."
                           : "The library files in " + folder + " are empty.";
            break;
        case Found::kFolder:
            text = jv + " is a folder, not the library file.";
            break;
        case Found::kOther:
            text = jv + " is not a regular file.";
            break;
        case Found::kFile:
            text = "The library file " + jv + " cannot be read: " + whyUnreadable(jv) + ".";
            break;
    }
    text += setAsideLibraryFiles(folder, found);
    text +=
        "\r\n\r\nJukovant started with an empty library.\r\nPerform a Complete Rebuild to fill "
        "it again.";
    AppMessageBox("Error", text, TRUE, FALSE, 0);
}

void MDatabase::recoverFiles() {
    const CString folder = store->getDir();
    if (DbFileSet::recover(folder))
        DbFileSet::removeTemporaries(folder, {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"});
}

CString MDatabase::fileOfAnotherUser() const {
    const CString folder = store->getDir();
    if (folder.IsEmpty())
        return CString();
    for (const char* name : kLibraryFiles) {
        const CString path = folder + "/" + name;
        const Found found = whatIsAt(path);
        if (found != Found::kFile && found != Found::kEmptyFile)
            continue;
        CString reason;
        if (!platform::canOpenForReading(path, reason) && (errno == EACCES || errno == EPERM))
            return path + " cannot be read: " + reason;
    }
    return CString();
}

void MDatabase::read() {
    dropIndex();
    const CString ofAnotherUser = fileOfAnotherUser();
    if (!ofAnotherUser.IsEmpty()) {
        logger.write("The library is not loaded:", ofAnotherUser);
        clear(TRUE);
        AppMessageBox("Error",
                      "The library file " + ofAnotherUser +
                          ".\r\nIt belongs to someone else or is kept from you, and is left as "
                          "it is.\r\n\r\nJukovant started with an empty library and saves none "
                          "over it.\r\nAsk for access to " +
                          store->getDir() + ", or choose a data folder of your own.",
                      TRUE, FALSE, 0);
        return;
    }
    recoverFiles();
    dirty = 0;
    // The file list is read on a thread of its own while the store is read and checked, when
    // it has nothing to lose: a load that fails before the list counts leaves it empty again.
    const bool overlap = files.getSize() == 0 && files.getTagLines().GetSize() == 0;
    const int countBefore = files.count;
    int filesRead = -1;
    std::jthread filesReader;
    bool stored = false;
    CString refused;
    std::optional<TreeCounts> countedAhead;
    // What the start read ahead, when it holds the files as they are now (LoadAhead). It is
    // taken in any case, so that a read ahead not used is not kept for the rest of the run.
    const std::unique_ptr<LoadAhead::Loaded> ahead = LoadAhead::take(store->getDir());
    if (overlap && ahead && ahead->stored) {
        store->takeLoaded(*ahead->store);
        files.takeLoaded(ahead->files);
        filesRead = ahead->filesRead;
        stored = true;
        version = store->getInt(kVersionWord);
        refused = ahead->refused;
        countedAhead = ahead->counts;
    } else {
        if (overlap)
            filesReader = std::jthread([this, &filesRead] { filesRead = files.read(); });
        stored = store->read() == 0;
        if (stored) {
            version = store->getInt(kVersionWord);
            refused = refusal();
        }
    }
    if (filesReader.joinable())
        filesReader.join();
    if (!stored) {
        if (overlap) {
            files.clear();
            files.count = countBefore;
        }
        reportUnloadedStore();
        return;
    }
    if (!refused.IsEmpty()) {
        rejectLoad("Error", refused);
        return;
    }
    songCount = store->getInt(kSongCountWord);
    deletedSongs = store->getInt(kDeletedWord);
    if (!overlap)
        filesRead = files.read();
    if (filesRead != 0 || songCount != files.count) {
        rejectLoad("Error", kDamagedFiles);
        return;
    }
    // The tree as loaded was counted by the read ahead, where the walk met its pages first.
    if (countedAhead) {
        filed = FiledCounts{countedAhead->genres,
                            countedAhead->artists,
                            countedAhead->albums,
                            countedAhead->songs,
                            store->serial(),
                            store->changeCount(),
                            true};
    }
}

int MDatabase::verify() {
    const CString refused = refusal();
    if (refused.IsEmpty())
        return 0;
    rejectLoad("Error", refused);
    return -1;
}

CString MDatabase::refusal() {
    return refusalOf(*store, version);
}

CString MDatabase::refusalOfLoaded(const MMemory& store) {
    return refusalOf(store, store.getInt(kVersionWord));
}

CString MDatabase::refusalOf(const MMemory& store, int version) {
    if (version != kVersion) {
        return "The Jukovant database appears to be an\r\nolder incompatible version.\r\n"
               "You must do a Complete Rebuild.";
    }
    const int used = store.getUsed();
    CString problem;
    if (used < MMemory::kHeaderSize)
        problem = "shorter than its header";
    // One bit a byte of the store: where records start.
    OffsetBits isStart(static_cast<size_t>(std::max(used, 0)) + 1);
    // The walk reads the bytes directly: every read below lies inside a record header that
    // was first checked to end within the used bytes.
    const char* const bytes = store.bytes().data();
    const auto intAt = [bytes](int offset) {
        int32_t value = 0;
        std::memcpy(&value, bytes + offset, sizeof value);
        return static_cast<int>(value);
    };
    // The length of the text at offset (< used) when it ends within the used bytes, else -1.
    const auto textLength = [bytes, used](int offset) {
        const void* end = std::memchr(bytes + offset, 0, static_cast<size_t>(used - offset));
        return end ? static_cast<int>(static_cast<const char*>(end) - (bytes + offset)) : -1;
    };
    // A record is its header, then a label and its zero, or a label, a value and their two
    // zeros: its length ends on a zero within the used bytes, and at most one zero lies
    // between the header and that one. Only a record that is not so is looked at again, to
    // say how it is wrong.
    const auto wellShaped = [bytes, used](int at, int length) {
        if (length < MRecord::kHeaderSize + 1 || length > used - at || bytes[at + length - 1] != 0)
            return false;
        // memchr finds the zeros many bytes at a time: the walk spends most of its time here.
        const char* const end = bytes + at + length - 1;
        const char* const text = bytes + at + MRecord::kHeaderSize;
        const void* first = std::memchr(text, 0, static_cast<size_t>(end - text));
        if (!first)
            return true;
        const char* after = static_cast<const char*>(first) + 1;
        return std::memchr(after, 0, static_cast<size_t>(end - after)) == nullptr;
    };
    for (int at = MMemory::kHeaderSize; problem.IsEmpty() && at < used;) {
        if (used - at <= MRecord::kHeaderSize) {
            problem.Format("record at %d runs past the end", at);
            break;
        }
        const int length = intAt(at);
        const int prev = intAt(at + MRecord::kPrevField);
        const int next = intAt(at + MRecord::kNextField);
        const int ptr = intAt(at + MRecord::kPtrField);
        if (!wellShaped(at, length)) {
            if (textLength(at + MRecord::kHeaderSize) < 0)
                problem.Format("record at %d runs past the end", at);
            else
                problem.Format("bad record at %d", at);
            break;
        }
        if (prev < 0 || prev > used || next < 0 || next > used || ptr < -1 || ptr >= used) {
            problem.Format("bad record at %d", at);
            break;
        }
        isStart.set(static_cast<size_t>(at));
        at += length;
    }
    // Links may only lead to the start of a record, and no list may run in a circle: list
    // walks trust both.
    auto linkOk = [&isStart](int offset, int none) {
        return offset == 0 || offset == none ||
               (offset > 0 && isStart.test(static_cast<size_t>(offset)));
    };
    if (problem.IsEmpty() && used >= 4 && !linkOk(store.getInt(0), -1))
        problem = "bad root list";
    // The library only ever links a record to an older one (lower in the store): prepending
    // links the new record to the old head, and taking a record out links its neighbours.
    // Where that holds throughout, every walk goes down the store and ends.
    bool downward = true;
    // The records are walked again by their lengths, all checked above.
    for (int at = MMemory::kHeaderSize; problem.IsEmpty() && at < used; at += intAt(at)) {
        const int next = intAt(at + MRecord::kNextField);
        if (!linkOk(intAt(at + MRecord::kPrevField), 0) || !linkOk(next, 0) ||
            !linkOk(intAt(at + MRecord::kPtrField), -1))
            problem.Format("record at %d links into the middle of a record", at);
        downward = downward && next < at;
    }
    if (problem.IsEmpty() && !downward) {
        // Every record has one next link, so a walk from each record either reaches a list's
        // end, or a record known to reach it, or comes back to itself. Records on the walk
        // under way are marked in `onWalk`, those known to end well in `ends`.
        OffsetBits onWalk(isStart.size());
        OffsetBits ends(isStart.size());
        std::vector<int> walk;
        for (int start = MMemory::kHeaderSize; problem.IsEmpty() && start < used;
             start += intAt(start)) {
            walk.clear();
            int at = start;
            while (at != 0 && !ends.test(static_cast<size_t>(at))) {
                if (onWalk.test(static_cast<size_t>(at))) {
                    problem.Format("the list through %d runs in a circle", at);
                    break;
                }
                onWalk.set(static_cast<size_t>(at));
                walk.push_back(at);
                at = store.getInt(at + MRecord::kNextField);
            }
            for (int w : walk) ends.set(static_cast<size_t>(w));
        }
    }
    if (problem.IsEmpty())
        return CString();
    logger.write("Jukovant.jv:", problem);
    return "Jukovant database corrupted.\r\nPerform a Complete Rebuild.";
}
