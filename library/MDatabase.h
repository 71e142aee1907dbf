// The music library as a four-level tree genre -> artist -> album -> title kept in one record
// store, with the song count, the count of songs removed since the last compaction and the
// sorted file list beside it. Every genre, artist and album list also holds " all", and each
// song is filed under six paths, so that all artists of a genre, all albums of an artist and
// one album across all genres are each one list walk:
//     1 (G, A, B)   2 (" all", A, B)   3 (G, " all", B)   4 (G, A, " all")
//     5 (" all", A, " all")   6 (" all", " all", B)
// The six title records share one chain of key/value records: a song's data is stored once.
//
// Jukovant.jv is the store's image: a 100-byte header (root head word, song count, removed
// songs, version 6, 84 zero bytes), then the records. Beside it Jukovant.jvfls and
// Jukovant.jvtgs hold the file list (MFiles). The three are saved together (DbFileSet).
//
// One thread at a time: the user-interface thread, or the worker task of a long operation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/CSong.h"
#include "library/LabelIndex.h"
#include "library/MFiles.h"
#include "library/MList.h"
#include "library/MMemory.h"
#include "library/PlannedFiling.h"
#include "library/TitlePairs.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class MDatabase {
public:
    static constexpr int kVersion = 6;
    static constexpr const char* kAll = " all";

    MDatabase();
    MDatabase(const MDatabase&) = delete;
    MDatabase& operator=(const MDatabase&) = delete;
    // Saves when dirty.
    ~MDatabase();

    // Empties the store and the counters (and the file list when asked); the dirty flag stays.
    void clear(BOOL alsoFileList);
    void setDir(const CString& folder);
    CString getDir() const { return store->getDir(); }
    BOOL changedOnDisk() const { return store->changedOnDisk(); }

    // Loads the three files. Without any of them the library is empty without a word; a
    // damaged or incompatible set empties it and tells the user to run a Complete Rebuild. A
    // store that is missing, empty, unreadable or no file while library files are there
    // leaves the library empty with a box that says so (see reportUnloadedStore); so do
    // library files this user may not read, which stay as they are (fileOfAnotherUser).
    void read();
    // Saves the three files as one set: 0, or -1 when nothing was saved: the store has no
    // folder (a search result), one of the files there may not be read by this user, the song
    // count disagrees with the file list, or the files cannot be written ("Unable to save Jukovant
    // database <path>", caption "alert"). The files on disk are then unchanged, and the library
    // stays dirty.
    int write();
    // 0 when the loaded store keeps every rule of its format; otherwise the library is
    // emptied, the user is told, and -1.
    int verify();

    // 1 when added; 0 when its "FILE" is already in the file list.
    int addSong(const SongPtr& song);
    // Between these two, songs are added and taken out as one batch: the file list gathers
    // the changes and merges them in one sorted pass when the batch ends (or when asked for a
    // position), and addSong and removeSong find the label records through an index of the
    // tree, made when first needed, instead of walking the lists. The tree, the file list and
    // the saved files come out the same, byte for byte, as without a batch. Batches nest;
    // until the outermost one ends, only the thread that began it uses this object.
    void beginBatch();
    void endBatch();
    // A batch for the scope of this object.
    class Batch {
    public:
        explicit Batch(MDatabase& db) : db(db) { db.beginBatch(); }
        ~Batch() { db.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        MDatabase& db;
    };
    // Files the song in the tree alone, for a search result: its file list is never used, and
    // the search meets every song once. 1.
    int addSongToTree(const SongPtr& song);
    // The same as addSongToTree(title.toSong()), byte for byte, for a title record of another
    // store, copied from its key/value records without making a song. 1.
    int addTitleToTree(const MRecord& title);
    // Memory addTitlesToTree works in, for a caller that files songs again and again (a
    // search): kept between filings, its pages are the process's already the next time.
    class FilingRoom {
    public:
        // Makes the room ready for filing up to songs songs (see PlannedFiling::prepare).
        void prepare(size_t songs) { planned.prepare(songs); }

    private:
        friend class MDatabase;
        PlannedFiling planned;
        LabelIndex index;
    };
    // The same as addTitleToTree of each title record of source in turn, byte for byte.
    // source stays unchanged meanwhile. Into an empty tree, the whole filing is planned in
    // one ordered pass and written on several threads (PlannedFiling); otherwise, or when
    // the plan cannot vouch for a song, the songs are filed in turn, their pairs read and
    // copied on several threads. The count of songs filed. With roomFor above 0, the store
    // reserves that many bytes (MMemory::reserve) once the songs are read, before it grows.
    int addTitlesToTree(const RefPtr<MMemory>& source, const std::vector<int>& titles,
                        FilingRoom& room, int roomFor = 0);
    // Leaves the label index's memory to room for the next addTitlesToTree of another tree:
    // for a tree that nothing is filed into any more (a search result, only shown).
    void giveRoom(FilingRoom& room) {
        labelIndex.giveRoom(room.index);
        dropIndex();
    }
    // Takes a song, as the library stored it, out of its six paths and the file list.
    void removeSong(const SongPtr& song);

    MList genres() { return MList(store); }
    MList artists(const CString& genre);
    MList albums(const CString& genre, const CString& artist);
    MList titles(const CString& genre, const CString& artist, const CString& album);
    MRecord titleRecord(const CString& genre, const CString& artist, const CString& album,
                        const CString& title);
    SongPtr songByFile(const CString& path) const { return files.getSong(path); }
    // A new song of every key/value child of the title record at offset.
    SongPtr getSongAtRecord(int offset) const { return MRecord(&store, offset).toSong(); }
    // Shows other's song count and shares its store; the rest stays this object's own.
    void takeView(const MDatabase& other);
    // The figures of the statistics line (genres, artists and albums other than " all" under
    // the " all" genre, and the songs of those albums), as a walk of the tree would count
    // them, when the tree was filled by filing through the label index alone (a build,
    // addSongToTree, addTitleToTree) since it was emptied and nothing else has written to
    // the store since, or when a loaded tree was counted on the read ahead's thread (and
    // nothing has written to it since); false otherwise.
    bool filedCounts(int& genres, int& artists, int& albums, int& songs) const;
    // The statistics line's figures as a walk through the tree in store counts them. The walk
    // may write to the store (an empty child list marked as such).
    struct TreeCounts {
        int genres = 0, artists = 0, albums = 0, songs = 0;
    };
    static TreeCounts countTree(const RefPtr<MMemory>& store);
    // Calls visit(record) for the labels of a tree level other than " all", in store order.
    template <typename Visit>
    static void forEachLabel(MList list, Visit visit) {
        for (MListIter it(list); it.more();) {
            const MRecord r = it.next();
            if (r.labelView() != kAll)
                visit(r);
        }
    }
    bool sharesStoreWith(const MDatabase& other) const { return store.get() == other.store.get(); }

    // The labels a song is filed under: " unknown" for a missing one, cut to what a tag line
    // can carry.
    static CString labelOf(const SongPtr& song, const char* key);
    // The same for a song's value as it is stored (empty when the song has none).
    static std::string_view labelOfValue(std::string_view value);

    // Why the latest write failed; empty after a successful one.
    CString lastError;
    int deletedSongs = 0;
    MFiles files;
    RefPtr<MMemory> store;
    int songCount = 0;
    int dirty = 0;
    int version = kVersion;

    // refusal() of a store just read, with the version it holds: for a thread that has the
    // store alone (the read ahead of a start).
    static CString refusalOfLoaded(const MMemory& store);

private:
    static CString refusalOf(const MMemory& store, int version);
    // Finishes a save cut short and removes the temporary files of one killed earlier.
    void recoverFiles();
    // The text a loaded store is refused with (caption "Error"), its fault logged; "" when
    // the store keeps every rule of its format. Touches the store alone.
    CString refusal();
    // Whether addSong and removeSong find the label records through labelIndex: in a batch,
    // with the index made from the tree first when it does not hold the store as it is now.
    bool useIndex();
    // labelIndex holds every label record of the store as it is now.
    bool indexCurrent() const;
    // Notes that labelIndex holds the store as it is now.
    void stampIndex();
    // Forgets labelIndex and what was remembered through it.
    void dropIndex();
    // Fills labelIndex from the tree when a planned filing left it out.
    void catchUpIndex();
    void forgetLookups();
    // The child list of the label record of list (whose record is parent, 0 for the root)
    // labelled label, made when missing, as MList::sublist(label, 0) gives it; parent becomes
    // that record. With cached, found through labelIndex.
    MList labelList(const MList& list, int& parent, const CString& label, bool cached);
    // Unlinks the label record at from list (under parent) as MList::remove(label) does.
    void dropLabel(MList& list, int parent, const CString& label, int at, bool cached);
    // The song's six paths in the tree, under the labels given; with cached, the label
    // records are looked up in labelIndex (a tree that addSongToTree alone fills, or one
    // that useIndex vouches for).
    // writePairs(MList&) prepends the song's key/value records to the list it is given.
    template <typename WritePairs>
    void fileInTree(const WritePairs& writePairs, std::string_view genre, std::string_view artist,
                    std::string_view album, std::string_view title, bool cached);
    // The title list of (genre, artist, album), its records made when missing; path is the
    // song's path (0 to 5) it serves, for the lookups it remembers.
    MList titleList(int path, std::string_view genre, std::string_view artist,
                    std::string_view album, bool cached);

    // Every label record of this tree by parent and label, for addSongToTree and batches.
    LabelIndex labelIndex;
    // The store (serial number and change count) that labelIndex holds whole, when valid;
    // refused: the tree repeats a label in a list, so a batch walks the lists instead.
    struct IndexStamp {
        uint64_t store = 0;
        uint64_t changes = 0;
        bool valid = false;
        bool refused = false;
    };
    IndexStamp indexStamp;
    // The tree was filed without labelIndex (PlannedFiling): filing more into it through the
    // index first indexes the tree.
    bool indexBehind = false;
    int batchDepth = 0;
    // The label record each level of each path found last, under which parent: songs filed
    // one after another mostly share their genre and artist. Cleared with labelIndex.
    struct LevelMemo {
        int parent = -1;
        int record = 0;
    };
    LevelMemo levelMemo[6][3];
    // The six title lists of the (genre, artist, album) filed last through labelIndex:
    // songs filed one after another mostly share them, and a label record, once made, stays.
    // Valid while labelIndex holds its labels.
    struct LastAlbum {
        std::string genre, artist, album;
        MList lists[6] = {MList::null, MList::null, MList::null,
                          MList::null, MList::null, MList::null};
        bool valid = false;
    };
    LastAlbum lastAlbum;
    // The pairs of the title record addTitleToTree copies, kept between calls so their room
    // is reused.
    TitlePairs titlePairs;
    // What filing through the index made, counted as it went (see filedCounts); the store
    // (serial number and change count) they hold for.
    struct FiledCounts {
        int genres = 0, artists = 0, albums = 0, songs = 0;
        uint64_t store = 0;
        uint64_t changes = 0;
        bool valid = false;
    };
    FiledCounts filed;
    // The count of a title list that the statistics count: an album other than " all" of an
    // artist other than " all" in the " all" genre.
    static bool counted(std::string_view genre, std::string_view artist, std::string_view album);
    // Empties the library and shows the damage message of a load.
    void rejectLoad(const CString& caption, const CString& text);
    // After a load that found no store to read: unless the folder holds none of the library's
    // files (a new library), tells the user what it found there and that the library starts
    // empty, and moves aside the files that hold data (and a folder in a file's place) so
    // that no later save replaces them.
    void reportUnloadedStore();
    // "<path> cannot be read: <reason>" for the first of the library's files that is there
    // but that this user may not read (another user's library in a shared data folder); empty
    // when there is none. Such files are whole as far as anyone knows: a load leaves the
    // library empty and says so, and no save replaces them.
    CString fileOfAnotherUser() const;
};
