#include "library/MusicLib.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "JVTag/GenreTable.h"
#include "JVTag/JVTag.h"
#include "library/ChunkThreads.h"
#include "library/DataFolderLeftovers.h"
#include "library/FilingOrder.h"
#include "library/SearchWord.h"
#include "library/SongHandOff.h"
#include "platform/Paths.h"
#include "util/AppMessageBox.h"
#include "util/DataFolder.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/Settings.h"
#include "util/SettingsNames.h"
#include "util/String.h"
#include "util/TextFold.h"
#include "util/WindowlessProgressDialog.h"

namespace mdb {

namespace {

// The folder the last added song's file lay in, shown once per folder on the dialog.
CString lastFolderShown;

// The records of the list whose head word is at head that are not labelled " all", in
// store order, read where the store holds them.
template <typename Visit>
void forEachNonAll(const MMemory& store, int head, Visit visit) {
    const std::string_view bytes = store.bytes();
    const std::string_view all(MDatabase::kAll);
    const int allLength = static_cast<int>(all.size()) + 17;
    for (int at = store.getInt(head); at > 0; at = store.getInt(at + MRecord::kNextField)) {
        const bool isAll =
            store.getInt(at) == allLength &&
            bytes.substr(static_cast<size_t>(at) + MRecord::kHeaderSize, all.size() + 1) ==
                std::string_view(MDatabase::kAll, all.size() + 1);
        if (!isAll)
            visit(at);
    }
}

// The song of a title record as the tree files it, its labels taken from texts (as
// SearchWord::foundIn gives them).
FilingOrder::Song songOf(int title, const std::string_view* texts) {
    return FilingOrder::Song{title, MDatabase::labelOfValue(texts[SearchWord::kGenre]),
                             MDatabase::labelOfValue(texts[SearchWord::kArtist]),
                             MDatabase::labelOfValue(texts[SearchWord::kAlbum])};
}

// Hands each song of the store's tree that holds the word to found, in the order of the
// tree's walk: every genre, artist and album other than " all", in store order, then every
// title record of the album.
template <typename Found>
void songsHolding(const SearchWord& word, const MMemory& store, Found found) {
    std::string_view texts[4];
    forEachNonAll(store, 0, [&](int genre) {
        forEachNonAll(store, genre + MRecord::kPtrField, [&](int artist) {
            forEachNonAll(store, artist + MRecord::kPtrField, [&](int album) {
                for (int title = store.getInt(album + MRecord::kPtrField); title > 0;
                     title = store.getInt(title + MRecord::kNextField)) {
                    if (word.foundIn(store, title, texts))
                        found(songOf(title, texts));
                }
            });
        });
    });
}

// The songs of found that kept names (indices into found) which hold the word, in the order
// the walk of the tree that filing them would make meets them, into room.matches. A word with a
// mark (mark not 0) is looked up there; others are tested on the store.
void songsHolding(const SearchWord& word, uint64_t mark, const MMemory& store,
                  const std::vector<FilingOrder::Song>& found, const std::vector<int>& kept,
                  SearchRoom& room) {
    FilingOrder::walk(found, kept, room.order, room.walking);
    room.matches.clear();
    std::string_view texts[4];
    for (int i : room.order) {
        const FilingOrder::Song& song = found[static_cast<size_t>(i)];
        if (mark != 0 ? (song.marks & mark) != 0 : word.foundIn(store, song.title, texts))
            room.matches.push_back(i);
    }
}

// Files songs (title records of source) into target, a new tree, one by one.
class SongFiler {
public:
    SongFiler(const MDatabase& source, MDatabase& target) : source(source), target(target) {}

    void operator()(const FilingOrder::Song& song) {
        if (const int room = roomToReserve(); room > 0)
            target.store->reserve(room);
        target.addTitleToTree(MRecord(&source.store, song.title));
        ++filed;
    }

    // Files the songs of title records titles in their order, their pairs copied on several
    // threads.
    void fileAll(const std::vector<int>& titles, MDatabase::FilingRoom& room) {
        filed += target.addTitlesToTree(source.store, titles, room, roomToReserve());
    }

    int filed = 0;

private:
    // A narrowed tree fits in its source's size (past it, grow still takes over): reserving
    // that once spares the copies and page faults of a store doubling as it fills. The bytes
    // to reserve the first time; 0 after, or for a tree filed into its own source.
    int roomToReserve() {
        const bool first = !std::exchange(reserved, true);
        return first && target.store.get() != source.store.get() ? source.store->getUsed() : 0;
    }

    const MDatabase& source;
    MDatabase& target;
    bool reserved = false;
};

// Files into filer the songs that scan(found) hands to found, in their order. The scan runs
// on a thread of its own while this one files what it found so far: both only read the
// source store, and the filing (the larger part) no longer waits for the walk. Without a
// thread to be had, the scan files them itself.
template <typename Scan>
void fileAsFound(const Scan& scan, SongFiler& filer) {
    SongHandOff handOff;
    std::jthread finder;
    try {
        finder = std::jthread([&] {
            scan([&handOff](const FilingOrder::Song& song) { handOff.put(song); });
            handOff.finish();
        });
    } catch (const std::system_error& e) {
        logger.log("Search: no thread for the walk:", e.what());
        scan([&filer](const FilingOrder::Song& song) { filer(song); });
        return;
    }
    std::vector<FilingOrder::Song> batch;
    while (handOff.take(batch)) {
        for (const FilingOrder::Song& song : batch) filer(song);
    }
}

}  // namespace

MusicLib::MusicLib() : progressDialogs(WindowlessProgressDialog::factory()) {
    ScopeTrace trace("mdb::MusicLib");
    JVTag::getExtensions(extensions);
}

MusicLib::~MusicLib() {
    ScopeTrace trace("mdb::~MusicLib");
    // A dirty library saves itself when destroyed: let that be the whole library.
    if (searching && narrowed)
        library_.takeView(wholeLibrary);
}

void MusicLib::setProgressDialogs(ProgressDialogFactory factory) {
    progressDialogs = factory ? std::move(factory) : WindowlessProgressDialog::factory();
}

void MusicLib::readDbLocation() {
    if (!runDbLocation.IsEmpty()) {
        logger.log("setDbLocation:", runDbLocation);
        dbLocation = runDbLocation;
        library_.setDir(runDbLocation);
        logger.log("readDbLocation:", runDbLocation);
        return;
    }
    const CString folder = Settings::text(settings::kDbLocation, settings::kDbLocationDefault);
    // Without a data folder the database files would land in the root folder; this system's
    // data folder stands in, as on the first start of the settings.
    const CString fallback = platform::defaultDataDir();
    const CString value = folder.IsEmpty() ? fallback : folder;
    // This system's data folder is made when missing; a folder of the user's choice is not
    // (it may be a disk that is not mounted: the library would then land under its mount
    // point).
    if (value == fallback && !FileUtil::IsDirectory(fallback) && !platform::makeFolders(fallback))
        logger.write("Cannot create the data folder", fallback);
    const CString problem = dataFolderProblem(value);
    if (problem.IsEmpty() || value == fallback) {
        setDbLocation(value);
        logger.log("readDbLocation:", value);
    } else {
        // The setting stays as it is, so that a folder that comes back is used again; this
        // run keeps its library in this system's data folder, never in the current folder.
        logger.write("DbLocation", value, problem, "- using", fallback);
        if (!FileUtil::IsDirectory(fallback) && !platform::makeFolders(fallback))
            logger.write("Cannot create the data folder", fallback);
        dbLocation = fallback;
        library_.setDir(fallback);
    }
    if (problem.IsEmpty() || reportedDbLocation == value)
        return;
    reportedDbLocation = value;
    const CString outcome = value == fallback ? CString("The library cannot be kept there.")
                                              : "Jukovant uses " + fallback + " for this run.";
    AppMessageBox("Warning",
                  "The library's data folder \"" + value + "\" " + problem + ".\r\n" + outcome +
                      "\r\nChoose the data folder in the settings.",
                  TRUE, FALSE, 0);
}

CString MusicLib::dataFolderProblem(const CString& folder) {
    return DataFolder::problem(folder);
}

void MusicLib::setDbLocation(const CString& folder) {
    logger.log("setDbLocation:", folder);
    dbLocation = folder;
    library_.setDir(folder);
    // Every start sets the folder twice: a store that holds it already is not written again
    // (each write replaces the settings file and waits for the disk).
    Settings().updateText(settings::kDbLocation, folder);
}

void MusicLib::setRunDbLocation(const CString& folder) {
    runDbLocation = folder;
    readDbLocation();
}

int MusicLib::init(int noRead) {
    ScopeTrace trace("mdb::init");
    readDbLocation();
    // What a run killed in a save or a scan left in the data folder goes first.
    if (!noRead)
        DataFolderLeftovers::removeAll(dbLocation);
    loadGenreTable();
    library_.clear(TRUE);
    if (!noRead) {
        readDb();
        tagEdit.recoverInterrupted();
    }
    statistics.Empty();
    // A search set up before stays set up, over the library as it is now.
    narrowed = false;
    if (searching)
        wholeLibrary.takeView(library_);
    return 0;
}

BOOL MusicLib::checkReReadDb() {
    ScopeTrace trace("mdb::checkReReadDb");
    return library_.changedOnDisk();
}

int MusicLib::readDb() {
    ScopeTrace trace("mdb::readDb");
    library_.read();
    return 0;
}

int MusicLib::writeDb() {
    ScopeTrace trace("mdb::writeDb");
    saveFailed = library_.write() == 0 ? 0 : 1;
    return 0;
}

int MusicLib::deleteSongFromPlaylist(SongListNode* node) {
    ScopeTrace trace("mdb::deleteSongFromPlaylist");
    return playlist_.remove(node);
}

void MusicLib::followWholeLibrary() {
    if (searching && !narrowed)
        wholeLibrary.takeView(library_);
}

void MusicLib::showWholeLibrary() {
    if (searching && narrowed)
        SearchClear();
}

template <typename Change>
int MusicLib::onWholeLibrary(Change change) {
    if (!(searching && narrowed)) {
        const int result = change();
        followWholeLibrary();
        return result;
    }
    // `library()` keeps the whole file list; lend it the whole store for the change, then give
    // the search result back.
    const RefPtr<MMemory> found = library_.store;
    const int foundCount = library_.songCount;
    library_.takeView(wholeLibrary);
    const int result = change();
    wholeLibrary.takeView(library_);
    library_.store = found;
    library_.songCount = foundCount;
    return result;
}

void MusicLib::runTask(std::unique_ptr<ProgressDialog> dialog, WorkerThread& task,
                       const CString& errors) {
    dialog->task = &task;
    dialog->DoModal();
    dialog.reset();
    if (!errors.IsEmpty())
        AppMessageBox("alert", errors, TRUE, FALSE, 0);
}

void MusicLib::workThroughSongs(ProgressDialog* dialog, const char* title, SongList* songs,
                                const std::function<void(const SongPtr&, const CString&)>& work) {
    showWholeLibrary();
    if (dialog) {
        dialog->setTitle(title);
        dialog->setRange(0, songs->count);
    }
    const MDatabase::Batch batch(library_);
    int taken = 0;
    for (SongListNode* node = songs->first; node; node = node->next) {
        const CString path = node->song->get("FILE", TRUE);
        ++taken;
        if (dialog) {
            dialog->setLine2(path);
            dialog->setPos(taken);
        }
        work(node->song, path);
    }
    garbageCollect(dialog, 0);
    writeDb();
    statistics.Empty();
    countStatistics();
}

int MusicLib::addSongToDb(ProgressDialog* dialog, const SongPtr& song, const CString& path) {
    if (dialog) {
        const CString folder = FileUtil::DirName(path);
        if (folder != lastFolderShown) {
            lastFolderShown = folder;
            dialog->setLine2(folder);
        }
    }
    return onWholeLibrary([&] { return library_.addSong(song); });
}

int MusicLib::removeSongFromDb(const CString& path) {
    return onWholeLibrary([&] {
        library_.removeSong(library_.songByFile(path));
        return 1;
    });
}

CString MusicLib::readComments(const CString& path, double* gain) {
    JVTag tag;
    return tag.getComments(path, gain);
}

CString MusicLib::getStatistics() {
    if (!statistics.IsEmpty())
        return statistics;
    return countStatistics();
}

CString MusicLib::countStatistics() {
    // A store just counted, unchanged since (the search that found nothing, a search put
    // back), gives the same figures without a walk through every song.
    const MMemory& store = *library_.store;
    if (counted.store == store.serial() && counted.changes == store.changeCount()) {
        statistics = counted.statistics;
        songTotal_ = counted.songs;
        return statistics;
    }
    int genres = 0;
    int artists = 0;
    int albums = 0;
    int songs = 0;
    if (library_.filedCounts(genres, artists, albums, songs)) {
        statistics.Format("%d Genres, %d Artists, %d Albums, %d Songs", genres, artists, albums,
                          songs);
        songTotal_ = songs;
        counted = Counted{store.serial(), store.changeCount(), statistics, songs};
        return statistics;
    }
    const MDatabase::TreeCounts tree = MDatabase::countTree(library_.store);
    genres = tree.genres;
    artists = tree.artists;
    albums = tree.albums;
    songs = tree.songs;
    statistics.Format("%d Genres, %d Artists, %d Albums, %d Songs", genres, artists, albums, songs);
    songTotal_ = songs;
    // The walk may have written (an empty child list marked as such): taken after it.
    counted = Counted{store.serial(), store.changeCount(), statistics, songs};
    return statistics;
}

void MusicLib::SearchSetup() {
    ScopeTrace trace("mdb::SearchSetup");
    if (searching)
        return;
    searching = 1;
    narrowed = false;
    wholeLibrary.takeView(library_);
    // The songs' texts are laid out for the searches to come while the person types; a
    // search of a store changed since lays them out again first.
    if (library_.store && !searchTexts.current(*library_.store)) {
        ScopeTrace textsTrace("mdb::SearchTexts::make");
        searchTexts.make(*library_.store, library_.songCount);
    }
    // The first searches' memory would otherwise meet every page fresh, and on a large
    // library those faults cost more than the search; the person is still typing here. A
    // search finds at most every song, and its store fits in the library's.
    const int size = library_.store ? library_.store->getUsed() : 0;
    const size_t songs = static_cast<size_t>(std::max(library_.songCount, 0));
    if (size > 0)
        searchPreparation.start(songs, size, searchRoom->songsPrepared() < songs);
}

int MusicLib::Search(CString text) {
    ScopeTrace trace("mdb::Search");
    Found found = findSongs(text);
    return showFound(found);
}

MusicLib::Found MusicLib::findSongs(const CString& text) {
    return findSongsIn(library_, text);
}

MusicLib::Found MusicLib::findInWholeLibrary(const CString& text) {
    return findSongsIn(searching ? wholeLibrary : library_, text);
}

MusicLib::Found MusicLib::findSongsIn(const MDatabase& source, const CString& text) {
    const int words = String::fieldCount(text, " ");
    if (words <= 0 || !source.store)
        return Found{nullptr, 0};
    const MMemory& store = *source.store;
    if (!searchTexts.current(store)) {
        ScopeTrace textsTrace("mdb::SearchTexts::make");
        searchTexts.make(store, source.songCount);
    }
    // The room made ready since the search row opened, when it is.
    searchPreparation.takeReady(searchRoom);
    SearchRoom& room = *searchRoom;
    std::vector<std::string> folded;
    for (int i = 1; i <= words; ++i)
        folded.push_back(TextFold::fold(String::field(text, " ", i).c_str()));
    const size_t marked = std::min<size_t>(folded.size() - 1, 64);
    // A word in every song (a single letter, "the") would file the whole library again
    // only to show what is already there: that is known from the texts alone, before any
    // room is taken for the songs found.
    const size_t songCount = searchTexts.size();
    const std::vector<size_t> holdingIn = searchTexts.countsHolding(folded[0]);
    const size_t holding = std::accumulate(holdingIn.begin(), holdingIn.end(), size_t{0});
    bool every = holding == songCount;
    for (size_t k = 1; every && k < folded.size(); ++k)
        every = searchTexts.countHolding(folded[k]) == songCount;
    if (every)
        return Found{nullptr, source.songCount, &source};
    // The songs that hold the first word, each marked with the later words it holds too (bit
    // k for word k + 2), in the order of the tree's walk: the runs of the texts are shared
    // out over threads, each run read into its own part of first. Only the later words'
    // narrowing reads the labels; they lie far apart in the store, so a single word leaves
    // them unread.
    const bool labelled = words > 1;
    std::vector<FilingOrder::Song>& first = room.found;
    first.resize(holding);
    std::vector<size_t> startOf(holdingIn.size());
    std::exclusive_scan(holdingIn.begin(), holdingIn.end(), startOf.begin(), size_t{0});
    auto gather = [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            size_t at = startOf[r];
            searchTexts.forEachHoldingIn(
                r, folded[0], [&](const SearchTexts::Song& s, std::string_view texts) {
                    FilingOrder::Song song{s.title, {}, {}, {}};
                    if (labelled) {
                        song.genre = MDatabase::labelOfValue(SearchTexts::value(store, s, 0));
                        song.artist = MDatabase::labelOfValue(SearchTexts::value(store, s, 1));
                        song.album = MDatabase::labelOfValue(SearchTexts::value(store, s, 2));
                    }
                    for (size_t k = 0; k < marked; ++k) {
                        if (texts.find(folded[k + 1]) != std::string_view::npos)
                            song.marks |= uint64_t{1} << k;
                    }
                    first[at++] = song;
                });
        }
    };
    // A thread for some thousands of songs found at least: fewer take less than starting it.
    constexpr size_t kFoundPerThread = 8192;
    const size_t threads = std::max<size_t>(holding / kFoundPerThread, 1);
    ChunkThreads::run(holdingIn.size(), std::max<size_t>(holdingIn.size() / threads, 1), gather);
    // Each word narrows what the words before it left. The trees in between are never shown,
    // so none is built: a word walks the songs of the tree before it in the order that
    // tree's walk would meet them, and only the narrowest tree with hits is built. The songs
    // are named by their place in first, which they stay in.
    auto songs = std::make_unique<MDatabase>();
    MDatabase& result = *songs;
    result.clear(TRUE);
    SongFiler filer(source, result);
    std::vector<SearchWord> later;
    for (int i = 2; i <= words; ++i) later.emplace_back(String::field(text, " ", i));
    // The songs the words so far left: all of first, until a later word narrowed them.
    std::vector<int>& kept = room.kept;
    bool allOfFirst = true;
    int found = static_cast<int>(first.size());
    for (int i = 2; i <= words && found > 0; ++i) {
        ScopeTrace wordTrace("mdb::iSearch");
        const uint64_t mark = i - 2 < 64 ? uint64_t{1} << (i - 2) : 0;
        if (allOfFirst) {
            kept.resize(first.size());
            std::iota(kept.begin(), kept.end(), 0);
        }
        songsHolding(later[static_cast<size_t>(i - 2)], mark, store, first, kept, room);
        found = static_cast<int>(room.matches.size());
        // A word that finds nothing leaves the tree of the words before it.
        if (found > 0) {
            std::swap(kept, room.matches);
            allOfFirst = false;
        }
    }
    std::vector<int>& titles = room.titles;
    if (allOfFirst) {
        titles.resize(first.size());
        std::transform(first.begin(), first.end(), titles.begin(),
                       [](const FilingOrder::Song& song) { return song.title; });
    } else {
        titles.resize(kept.size());
        std::transform(kept.begin(), kept.end(), titles.begin(),
                       [&first](int i) { return first[static_cast<size_t>(i)].title; });
    }
    filer.fileAll(titles, room.filing);
    // The result is only shown from here on: its index's memory is the next search's.
    result.giveRoom(room.filing);
    if (filer.filed == 0)
        songs.reset();
    return Found{std::move(songs), found};
}

MusicLib::Found MusicLib::nothingFound() {
    auto none = std::make_unique<MDatabase>();
    none->clear(TRUE);
    return Found{std::move(none), 0};
}

int MusicLib::showFound(Found& found) {
    if (found.everySongOf == &wholeLibrary && searching && narrowed) {
        library_.takeView(wholeLibrary);
        narrowed = false;
    } else if (found.songs) {
        library_.takeView(*found.songs);
        found.songs.reset();
        narrowed = true;
    }
    countStatistics();
    return found.count;
}

int MusicLib::iSearch(CString word, MDatabase* source, MDatabase* target) {
    ScopeTrace trace("mdb::iSearch");
    SongFiler filer(*source, *target);
    const SearchWord wanted(word);
    fileAsFound([&](const auto& keep) { songsHolding(wanted, *source->store, keep); }, filer);
    return filer.filed;
}

void MusicLib::SearchClear() {
    ScopeTrace trace("mdb::SearchClear");
    if (!searching)
        return;
    library_.takeView(wholeLibrary);
    narrowed = false;
    countStatistics();
}

void MusicLib::SearchCancel() {
    ScopeTrace trace("mdb::SearchCancel");
    // Only a search that was set up has a whole library to bring back.
    if (searching)
        library_.takeView(wholeLibrary);
    searching = 0;
    narrowed = false;
    countStatistics();
    // The blocks the results' stores took turns in: one is kept for the next search.
    searchPreparation.rowClosed();
}

BOOL MusicLib::garbageCollect(ProgressDialog* dialog, int force) {
    ScopeTrace trace("mdb::garbageCollect");
    if (searching)
        SearchClear();
    if (library_.deletedSongs < kGarbageThreshold && !force) {
        logger.log("garbageCollect not done");
        return 0;
    }
    logger.writeStrings("garbageCollect being done");
    library_.deletedSongs = 0;
    if (dialog) {
        dialog->setTitle("Performing database maintenance");
        dialog->setRange(0, library_.songCount);
        dialog->setLine2("");
        dialog->setLine3("");
    }
    {
        MDatabase compact;
        compact.clear(TRUE);
        compact.setDir(library_.getDir());
        // Ends before compact goes, which saves it.
        const MDatabase::Batch batch(compact);
        int copied = 0;
        MDatabase::forEachLabel(library_.genres(), [&](const MRecord& genre) {
            MDatabase::forEachLabel(MList(genre), [&](const MRecord& artist) {
                for (MListIter albums{MList(artist)}; albums.more();) {
                    const MRecord album = albums.next();
                    if (dialog)
                        dialog->setPos(copied);
                    if (album.labelView() == MDatabase::kAll)
                        continue;
                    for (MListIter titles{MList(album)}; titles.more();) {
                        compact.addSong(titles.next().toSong());
                        ++copied;
                    }
                }
            });
        });
        library_.takeView(compact);
        // Leaving the scope saves the compacted store with its file list.
    }
    followWholeLibrary();
    return 1;
}

}  // namespace mdb
