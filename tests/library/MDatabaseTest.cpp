// The library tree, its database files and their damage.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "library/DbFileSet.h"
#include "library/LoadAhead.h"
#include "library/MDatabase.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using Labels = std::vector<std::string>;

class MDatabaseTest : public LibraryFixture {
protected:
    MDatabaseTest() { db.setDir(dataDir()); }

    // Saves db, then loads the files into a fresh database.
    void reload(MDatabase& into) {
        ASSERT_EQ(db.write(), 0);
        into.setDir(dataDir());
        into.read();
    }

    const std::string kEmptyJv =
        std::string("\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0\x06\0\0\0", 16) + std::string(84, '\0');
    MDatabase db;
};

// The six title lists of a song and what each must hold.
struct Path {
    const char* genre;
    const char* artist;
    const char* album;
};
const Path kSixPaths[] = {{"G", "A", "B"},    {" all", "A", "B"},    {"G", " all", "B"},
                          {"G", "A", " all"}, {" all", "A", " all"}, {" all", " all", "B"}};

}  // namespace

TEST_F(MDatabaseTest, OneSongIsFiledUnderSixPathsSharingItsPairs) {
    ASSERT_EQ(db.addSong(song("G", "A", "B", "T", "/m/t.ogg", "3")), 1);
    EXPECT_EQ(db.songCount, 1);
    EXPECT_EQ(db.dirty, 1);
    EXPECT_EQ(labels(db.genres()), (Labels{" all", "G"}));
    int chain = 0;
    for (const Path& p : kSixPaths) {
        MList titles = db.titles(p.genre, p.artist, p.album);
        ASSERT_EQ(labels(titles), (Labels{"T"})) << p.genre << "/" << p.artist << "/" << p.album;
        const MRecord title(&db.store, titles.head());
        EXPECT_EQ(title.childValue("FILE"), "/m/t.ogg");
        EXPECT_EQ(title.childValue("TRCK"), "3");
        if (chain == 0)
            chain = title.ptr();
        EXPECT_EQ(title.ptr(), chain);  // one chain of pairs for all six
    }
    // Neither (G, " all", " all") nor (" all", " all", " all") holds a title.
    EXPECT_EQ(db.titles("G", " all", " all").count(), 0);
    EXPECT_EQ(db.titles(" all", " all", " all").count(), 0);
    EXPECT_EQ(db.files.getSong("/m/t.ogg")->get("TALB", FALSE), "B");
}

// A batch finds its label records in a map instead of walking the lists: the tree must come
// out byte for byte as the walking add makes it, also across a removal.
TEST_F(MDatabaseTest, ABuildFilesEverySongWhereTheWalkingAddDoes) {
    const std::vector<SongPtr> songs = {
        song("Rock", "Abba", "Gold", "One", "/m/01.ogg", "1"),
        song("Pop", "Abba", "Gold", "Two", "/m/02.ogg", "2"),
        song("Rock", "Abba", "Arrival", "One", "/m/03.ogg"),
        song("Rock", "abba", "Gold", "Three", "/m/04.ogg"),
        song("", "", "", "", "/m/05.ogg"),
        song("Rock", "Various", "Gold", "Four", "/m/06.ogg", "", "1999"),
        song("Jazz", "Abba", "Gold", "One", "/m/07.ogg"),
        song("Rock", "Abba", "Gold", "One", "/m/01.ogg"),  // a known file: not added
        song("Rock", "Abb", "Gol", "On", "/m/08.ogg"),
    };
    const auto fill = [&](MDatabase& into, bool build) {
        into.clear(TRUE);
        if (build)
            into.beginBatch();
        for (size_t i = 0; i < songs.size(); ++i) {
            into.addSong(songs[i]);
            if (i == 6)
                into.removeSong(into.songByFile("/m/02.ogg"));
        }
        into.addSong(song("Pop", "Abba", "Gold", "Two again", "/m/09.ogg"));
    };
    MDatabase built;
    fill(built, true);
    MDatabase walked;
    fill(walked, false);
    EXPECT_EQ(built.store->bytes(), walked.store->bytes());
    EXPECT_EQ(built.songCount, 8);

    // A batch over a tree it did not make indexes that tree first.
    walked.beginBatch();
    built.addSong(song("Pop", "Abba", "Gold", "Five", "/m/10.ogg"));
    walked.addSong(song("Pop", "Abba", "Gold", "Five", "/m/10.ogg"));
    EXPECT_EQ(built.store->bytes(), walked.store->bytes());
    built.dirty = walked.dirty = 0;
}

// A batch gathers the file list's changes for one sorted merge and finds the label records
// through an index of the tree. Whatever the order of the songs, with repeats and removals
// mixed in (the last song of an album, an artist and a genre among them), the tree, the
// lookups and the saved files must come out byte for byte as the same changes make them one
// by one: on a new library and on one loaded from its files. And the file list, which keeps
// no trace of the order, is the one of the same songs added in path order.
TEST_F(MDatabaseTest, ABatchInAnyOrderSavesWhatOneByOneChangesSave) {
    std::mt19937 random(47);
    const char* const genres[] = {"Rock", "Pop", "Jazz", ""};
    const char* const words[] = {"Abba", "abba", "Björk", "Night", "Blue"};
    std::vector<SongPtr> songs;
    for (int i = 0; i < 240; ++i) {
        const std::string artist = std::string(words[i / 20 % 5]) + " " + std::to_string(i / 60);
        const std::string album = std::string(words[i / 7 % 5]) + " " + std::to_string(i / 10);
        const std::string title = std::string(words[i % 5]) + " " + std::to_string(i);
        const std::string file = "/m/" + std::to_string(i % 13) + "/" + std::to_string(i) + ".ogg";
        songs.push_back(song(genres[i / 30 % 4], artist.c_str(), album.c_str(), title.c_str(),
                             file.c_str(), std::to_string(i % 10).c_str()));
    }
    // The last song of its album, artist and genre.
    songs.push_back(song("Polka", "Alone", "Single", "Only", "/m/alone.ogg"));
    struct Change {
        bool add;
        size_t song;
    };
    // Songs in a random order, some twice, some taken out again (some of those added back).
    auto shuffled = [&](size_t from, size_t to) {
        std::vector<Change> changes;
        for (size_t i = from; i < to; ++i) changes.push_back({true, i});
        for (size_t i = from; i < to; i += 9) changes.push_back({true, i});
        std::shuffle(changes.begin(), changes.end(), random);
        for (size_t i = from; i < to; i += 5)
            changes.insert(changes.begin() + static_cast<long>(random() % changes.size()),
                           Change{false, i});
        // The song alone in its album, artist and genre, taken out right after it was filed
        // and filed again.
        const size_t alone = songs.size() - 1;
        changes.insert(changes.end(), {{true, alone}, {false, alone}, {true, alone}});
        return changes;
    };
    const std::vector<Change> first = shuffled(0, 150);
    std::vector<Change> second = shuffled(150, songs.size());
    // Songs of the saved library taken out and put back, as a modified file is.
    for (size_t i = 3; i < 150; i += 11) {
        second.insert(second.begin() + static_cast<long>(random() % second.size()),
                      Change{false, i});
        second.push_back({true, i});
    }
    auto apply = [&](MDatabase& into, const std::vector<Change>& changes, bool batch) {
        if (batch)
            into.beginBatch();
        for (const Change& c : changes) {
            const CString file = songs[c.song]->get("FILE", FALSE);
            if (c.add)
                into.addSong(songs[c.song]);
            else if (into.files.contains(file))
                into.removeSong(into.songByFile(file));
        }
        if (batch)
            into.endBatch();
    };
    auto folder = [&](const char* name) {
        const CString path = dataDir() + "/" + name;
        std::filesystem::create_directories(path.str());
        return path;
    };
    auto saved = [](const CString& dir) {
        std::string all;
        for (const char* name : {"/Jukovant.jv", "/Jukovant.jvfls", "/Jukovant.jvtgs"})
            all += TempDir::read(dir + name) + "|";
        return all;
    };
    const CString batchDir = folder("batch");
    const CString singleDir = folder("single");
    for (const bool batch : {true, false}) {
        MDatabase db;
        db.setDir(batch ? batchDir : singleDir);
        db.clear(TRUE);
        apply(db, first, batch);
        ASSERT_EQ(db.write(), 0);
        MDatabase loaded;
        loaded.setDir(batch ? batchDir : singleDir);
        loaded.read();
        ASSERT_EQ(loaded.songCount, db.songCount);
        apply(loaded, second, batch);
        ASSERT_EQ(loaded.write(), 0);
    }
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(saved(batchDir), saved(singleDir));

    MDatabase batched;
    batched.setDir(batchDir);
    batched.read();
    MDatabase single;
    single.setDir(singleDir);
    single.read();
    ASSERT_GT(batched.songCount, 200);
    for (const SongPtr& s : songs) {
        const CString file = s->get("FILE", FALSE);
        ASSERT_EQ(batched.files.contains(file), single.files.contains(file)) << file;
        EXPECT_EQ(batched.songByFile(file)->description(), single.songByFile(file)->description());
    }
    EXPECT_EQ(labels(batched.albums(" all", " all")), labels(single.albums(" all", " all")));

    // The same songs added one by one in path order.
    const CString orderedDir = folder("ordered");
    {
        MDatabase ordered;
        ordered.setDir(orderedDir);
        std::vector<SongPtr> kept;
        for (const SongPtr& s : songs) {
            if (single.files.contains(s->get("FILE", FALSE)))
                kept.push_back(s);
        }
        std::sort(kept.begin(), kept.end(), [](const SongPtr& a, const SongPtr& b) {
            return std::string(a->get("FILE", FALSE).str()) < b->get("FILE", FALSE).str();
        });
        for (const SongPtr& s : kept) ordered.addSong(s);
        ASSERT_EQ(ordered.write(), 0);
    }
    EXPECT_EQ(TempDir::read(orderedDir + "/Jukovant.jvfls"),
              TempDir::read(batchDir + "/Jukovant.jvfls"));
    EXPECT_EQ(TempDir::read(orderedDir + "/Jukovant.jvtgs"),
              TempDir::read(batchDir + "/Jukovant.jvtgs"));
}

// A store whose list holds one label twice cannot be indexed: the batch walks the lists, and
// still changes the tree as one-by-one changes do.
TEST_F(MDatabaseTest, ABatchOverARepeatedLabelWalksTheLists) {
    db.addSong(song("Rock", "Abba", "Gold", "One", "/m/1.ogg"));
    db.addSong(song("Rock", "Abba", "Gold", "Two", "/m/2.ogg"));
    MList(db.store).prepend("Rock");
    MList(db.albums(" all", "Abba")).prepend("Gold");
    ASSERT_EQ(db.write(), 0);
    std::string bytes[2];
    for (const bool batch : {true, false}) {
        MDatabase loaded;
        loaded.setDir(dataDir());
        loaded.read();
        if (batch)
            loaded.beginBatch();
        loaded.addSong(song("Rock", "Abba", "Gold", "Three", "/m/3.ogg"));
        loaded.removeSong(loaded.songByFile("/m/1.ogg"));
        loaded.addSong(song("Rock", "Abba", "Live", "Four", "/m/0.ogg"));
        if (batch)
            loaded.endBatch();
        bytes[batch ? 0 : 1] = std::string(loaded.store->bytes());
        loaded.dirty = 0;
    }
    EXPECT_EQ(bytes[0], bytes[1]);
}

TEST_F(MDatabaseTest, ASongIsKnownByItsFile) {
    db.addSong(song("G", "A", "B", "T", "/m/t.ogg"));
    const int used = db.store->getUsed();
    EXPECT_EQ(db.addSong(song("Other", "X", "Y", "Z", "/m/t.ogg")), 0);
    EXPECT_EQ(db.songCount, 1);
    EXPECT_EQ(db.store->getUsed(), used);
    EXPECT_EQ(db.files.getSize(), 1);
    SongPtr noFile = song("G", "A", "B", "T", "");
    EXPECT_EQ(db.addSong(noFile), 0);  // never filed without its path
    EXPECT_EQ(db.songCount, 1);
}

TEST_F(MDatabaseTest, TwoSongsWithOneTitleStayApartByFile) {
    db.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    db.addSong(song("G", "A", "B", "T", "/m/2.ogg"));
    for (const Path& p : kSixPaths)
        EXPECT_EQ(files(db.titles(p.genre, p.artist, p.album)), (Labels{"/m/2.ogg", "/m/1.ogg"}));
}

TEST_F(MDatabaseTest, MissingLabelsAreFiledAsUnknown) {
    db.addSong(song("", "", "", "", "/m/x.ogg"));
    EXPECT_EQ(labels(db.genres()), (Labels{" all", " unknown"}));
    EXPECT_EQ(labels(db.titles(" unknown", " unknown", " unknown")), (Labels{" unknown"}));
    EXPECT_EQ(db.files.getTagLines()[0],
              "0008 unknown,0008 unknown,0008 unknown,0008 unknown,0000\r\n");
}

TEST_F(MDatabaseTest, RemovingTheLastSongsPrunesEveryLevel) {
    db.addSong(song("G", "A", "B1", "T1", "/m/1.ogg"));
    db.addSong(song("G", "A", "B2", "T2", "/m/2.ogg"));
    db.removeSong(db.songByFile("/m/1.ogg"));
    EXPECT_EQ(labels(db.albums("G", "A")), (Labels{"B2", " all"}));
    EXPECT_EQ(labels(db.albums(" all", " all")), (Labels{"B2"}));
    EXPECT_EQ(files(db.titles("G", "A", " all")), (Labels{"/m/2.ogg"}));
    EXPECT_EQ(db.songCount, 1);
    EXPECT_EQ(db.deletedSongs, 1);

    db.removeSong(db.songByFile("/m/2.ogg"));
    EXPECT_EQ(db.genres().head(), -1);
    EXPECT_EQ(db.songCount, 0);
    EXPECT_EQ(db.deletedSongs, 2);
    EXPECT_EQ(db.files.getSize(), 0);
}

TEST_F(MDatabaseTest, RemovingASongNotInAListLeavesItAlone) {
    db.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    db.addSong(song("G", "A", "B", "T", "/m/2.ogg"));
    SongPtr stranger = song("G", "A", "B", "T", "/m/elsewhere.ogg");
    db.removeSong(stranger);
    for (const Path& p : kSixPaths)
        EXPECT_EQ(files(db.titles(p.genre, p.artist, p.album)), (Labels{"/m/2.ogg", "/m/1.ogg"}));
    // The other song's pairs stay readable from its other paths after path 1 dropped them.
    db.removeSong(db.songByFile("/m/2.ogg"));
    EXPECT_EQ(files(db.titles(" all", " all", "B")), (Labels{"/m/1.ogg"}));
    EXPECT_EQ(MRecord(&db.store, db.titles("G", "A", "B").head()).childValue("TIT2"), "T");
}

TEST_F(MDatabaseTest, AnEmptyLibraryIsSavedAsItsHundredByteHeader) {
    ASSERT_EQ(db.write(), 0);
    EXPECT_EQ(readData("Jukovant.jv"), kEmptyJv);
    EXPECT_EQ(readData("Jukovant.jvfls"), std::string("\0\0", 2));
    MDatabase loaded;
    loaded.setDir(dataDir());
    loaded.read();
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(loaded.songCount, 0);
    EXPECT_EQ(loaded.genres().head(), -1);
}

TEST_F(MDatabaseTest, ReloadGivesTheSameTree) {
    db.addSong(song("Rock", "Björk", "Homogenic", "Jóga", "/m/1.flac", "1", "1997"));
    db.addSong(song("Rock", "Björk", "Homogenic", "Hunter", "/m/2.flac", "2"));
    db.addSong(song("Jazz", "X", "Y", "Z", "/m/3.ogg"));
    db.removeSong(db.songByFile("/m/3.ogg"));
    MDatabase loaded;
    reload(loaded);
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(loaded.songCount, 2);
    EXPECT_EQ(loaded.deletedSongs, 1);
    EXPECT_EQ(loaded.dirty, 0);
    EXPECT_EQ(loaded.version, 6);
    EXPECT_EQ(labels(loaded.genres()), labels(db.genres()));
    EXPECT_EQ(labels(loaded.titles("Rock", "Björk", "Homogenic")), (Labels{"Hunter", "Jóga"}));
    const SongPtr first =
        MRecord(&loaded.store, loaded.titles(" all", " all", "Homogenic").head()).toSong();
    EXPECT_EQ(first->get("FILE", FALSE), "/m/2.flac");
    EXPECT_EQ(readData("Jukovant.jv").substr(4, 12),
              std::string("\x02\0\0\0\x01\0\0\0\x06\0\0\0", 12));
    EXPECT_EQ(loaded.changedOnDisk(), 0);
    ASSERT_EQ(loaded.write(), 0);
    EXPECT_EQ(loaded.changedOnDisk(), 1);  // its own save counts as a change
}

TEST_F(MDatabaseTest, DamagedFilesEmptyTheLibraryWithTheirMessages) {
    db.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    db.addSong(song("G", "A", "B", "U", "/m/2.ogg"));
    ASSERT_EQ(db.write(), 0);
    const std::string good = readData("Jukovant.jv");
    const std::string goodList = readData("Jukovant.jvfls");
    const std::string older =
        "The Jukovant database appears to be an\r\nolder incompatible version.\r\nYou must do a "
        "Complete Rebuild.";
    const std::string corrupted = "Jukovant database corrupted.\r\nPerform a Complete Rebuild.";
    const std::string mismatch = "Database corrupted.\r\nYou must perform a Complete Rebuild.";
    auto patched = [&](int at, int value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<size_t>(at + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    const int first = 100;  // the first record: the genre G
    const auto intAt = [&](int at) {
        int32_t value = 0;
        std::memcpy(&value, good.data() + at, sizeof value);
        return static_cast<int>(value);
    };
    // Ends on the second record's last zero, with the zeros of its header inside.
    const int twoRecords = intAt(first) + intAt(first + intAt(first));
    auto lastByte = [&](char c) {
        std::string bytes = good;
        bytes.back() = c;
        return bytes;
    };
    struct Damage {
        const char* name;
        std::string jv;
        std::string list;
        std::string message;
    };
    const Damage damages[] = {
        {"version 5", patched(12, 5), goodList, older},
        {"last record cut short", good.substr(0, good.size() - 3), goodList, corrupted},
        {"shorter than the header", good.substr(0, 60), goodList, corrupted},
        {"length that does not fit the text", patched(first, 25), goodList, corrupted},
        {"length past the store's end", patched(first, 1 << 20), goodList, corrupted},
        {"length below a header", patched(first, 3), goodList, corrupted},
        {"length that takes in the next record", patched(first, twoRecords), goodList, corrupted},
        {"no zero at the end of the last record", lastByte('x'), goodList, corrupted},
        {"next beyond the store", patched(first + 8, 1 << 30), goodList, corrupted},
        {"next into a record's middle", patched(first + 8, first + 3), goodList, corrupted},
        {"a list in a circle", patched(first + 8, first), goodList, corrupted},
        {"root head into nowhere", patched(0, 7), goodList, corrupted},
        {"ptr below -1", patched(first + 12, -5), goodList, corrupted},
        {"song count 10 beside 2 files", patched(4, 10), goodList, mismatch},
        {"file list not an archive", good, std::string("\x05\x00\x01", 3), mismatch},
    };
    // Each is refused the same whether the load reads the files itself or takes what the
    // start read ahead of it.
    for (const bool readAhead : {false, true}) {
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(d.name) + (readAhead ? ", read ahead" : ""));
            prompter_.clear();
            TempDir::write(dataFile("Jukovant.jv"), d.jv);
            TempDir::write(dataFile("Jukovant.jvfls"), d.list);
            if (readAhead) {
                LoadAhead::start(dataDir());
                LoadAhead::settle();
            }
            MDatabase loaded;
            loaded.setDir(dataDir());
            loaded.read();
            ASSERT_EQ(prompter_.count(), 1u);
            EXPECT_EQ(prompter_.last().caption, "Error");
            EXPECT_EQ(prompter_.last().text, d.message);
            EXPECT_TRUE(prompter_.last().logText);
            EXPECT_EQ(loaded.songCount, 0);
            EXPECT_EQ(loaded.files.getSize(), 0);
            EXPECT_EQ(loaded.dirty, 0);
            EXPECT_EQ(loaded.genres().count(), 0);
            // The files on disk are left as they were.
            EXPECT_EQ(readData("Jukovant.jv"), d.jv);
        }
    }
}

TEST_F(MDatabaseTest, MissingFilesGiveAnEmptyLibraryWithoutAWord) {
    db.read();
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(db.songCount, 0);
    // Other files of the folder are no library files.
    TempDir::write(dataFile("Jukovant.log"), "log");
    TempDir::write(dataFile("Jukovant.jv.damaged"), "kept earlier");
    db.read();
    EXPECT_EQ(prompter_.count(), 0u);
}

// A store that cannot be loaded while library files are there: the library starts empty, a
// box says what was found and what became of it, and every file that holds data (and a
// folder in a file's place) is moved aside, never deleted nor left for a save to replace.
TEST_F(MDatabaseTest, AStoreThatCannotBeLoadedIsReportedAndItsFilesKeptAside) {
    db.addSong(song("G", "A", "B", "T", "/m/t.ogg"));
    ASSERT_EQ(db.write(), 0);
    const std::string jv = readData("Jukovant.jv");
    const std::string list = readData("Jukovant.jvfls");
    const std::string tags = readData("Jukovant.jvtgs");
    namespace fs = std::filesystem;
    const CString folder = dataDir();
    auto restore = [&] {
        fs::remove_all(folder.str());
        fs::create_directories(folder.str());
        TempDir::write(dataFile("Jukovant.jv"), jv);
        TempDir::write(dataFile("Jukovant.jvfls"), list);
        TempDir::write(dataFile("Jukovant.jvtgs"), tags);
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string finding;
        Labels keptAside;  // files moved to <name>.damaged
    };
    const Case cases[] = {
        {"store a folder",
         [&] {
             fs::remove(dataFile("Jukovant.jv").str());
             fs::create_directories((folder + "/Jukovant.jv/inside").str());
         },
         dataFile("Jukovant.jv").str() + " is a folder, not the library file.",
         {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"}},
        {"store missing",
         [&] { fs::remove(dataFile("Jukovant.jv").str()); },
         "The library file " + dataFile("Jukovant.jv").str() +
             " is missing,\r\nbut other library files are there.",
         {"Jukovant.jvfls", "Jukovant.jvtgs"}},
        {"store empty",
         [&] { TempDir::write(dataFile("Jukovant.jv"), ""); },
         "The library file " + dataFile("Jukovant.jv").str() + " is empty.",
         {"Jukovant.jvfls", "Jukovant.jvtgs"}},
        {"all three empty",
         [&] {
             for (const char* name : {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"})
                 TempDir::write(dataFile(name), "");
         },
         "The library files in " + folder.str() + " are empty.",
         {}},
        {"store a dangling link",
         [&] {
             fs::remove(dataFile("Jukovant.jv").str());
             fs::create_symlink("/nonexistent/jv", dataFile("Jukovant.jv").str());
         },
         dataFile("Jukovant.jv").str() + " is not a regular file.",
         {"Jukovant.jvfls", "Jukovant.jvtgs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        c.damage();
        prompter_.clear();
        MDatabase loaded;
        loaded.setDir(folder);
        loaded.read();
        EXPECT_EQ(loaded.songCount, 0);
        EXPECT_EQ(loaded.files.getSize(), 0);
        EXPECT_EQ(loaded.dirty, 0);
        ASSERT_EQ(prompter_.count(), 1u);
        EXPECT_EQ(prompter_.last().caption, "Error");
        const std::string text = prompter_.last().text.str();
        EXPECT_TRUE(text.starts_with(c.finding)) << text;
        EXPECT_TRUE(
            text.ends_with("Jukovant started with an empty library.\r\nPerform a "
                           "Complete Rebuild to fill it again."))
            << text;
        for (const std::string& name : c.keptAside) {
            const std::string from = (folder + "/").str() + name;
            EXPECT_NE(text.find(from + " was kept aside as " + from + ".damaged."),
                      std::string::npos)
                << text;
            EXPECT_FALSE(fs::exists(fs::symlink_status(from)));
            EXPECT_TRUE(fs::exists(from + ".damaged"));
        }
        if (!c.keptAside.empty() && c.keptAside.back() == "Jukovant.jvtgs") {
            EXPECT_EQ(readData("Jukovant.jvtgs.damaged"), tags);
        }
        // The library saves again, and the next load is silent.
        ASSERT_EQ(loaded.write(), 0);
        MDatabase again;
        again.setDir(folder);
        prompter_.clear();
        again.read();
        EXPECT_EQ(prompter_.count(), 0u);
    }
}

TEST_F(MDatabaseTest, AsideNeverReplacesWhatWasKeptAsideBefore) {
    db.addSong(song("G", "A", "B", "T", "/m/t.ogg"));
    ASSERT_EQ(db.write(), 0);
    db.dirty = 0;
    const std::string list = readData("Jukovant.jvfls");
    std::filesystem::remove(dataFile("Jukovant.jv").str());
    TempDir::write(dataFile("Jukovant.jvfls.damaged"), "first");
    TempDir::write(dataFile("Jukovant.jvfls.damaged-2"), "second");
    MDatabase loaded;
    loaded.setDir(dataDir());
    loaded.read();
    EXPECT_EQ(readData("Jukovant.jvfls.damaged"), "first");
    EXPECT_EQ(readData("Jukovant.jvfls.damaged-2"), "second");
    EXPECT_EQ(readData("Jukovant.jvfls.damaged-3"), list);
    EXPECT_NE(prompter_.last().text.Find("kept aside as " + dataFile("Jukovant.jvfls.damaged-3")),
              -1);
}

// A store this user may not read is no damaged store: it may be another user's in a shared data
// folder. It says why, stays where it is, and no save replaces it.
TEST_F(MDatabaseTest, AStoreThisUserMayNotReadSaysWhyAndIsLeftAsItIs) {
    db.addSong(song("G", "A", "B", "T", "/m/t.ogg"));
    ASSERT_EQ(db.write(), 0);
    db.dirty = 0;
    const std::string jv = readData("Jukovant.jv");
    ASSERT_EQ(chmod(dataFile("Jukovant.jv"), 0), 0);
    // The user may write the folder (so the files could be moved aside) but not read the store.
    ASSERT_EQ(chmod(root_.path(), 0755), 0);
    ASSERT_EQ(chmod(dataDir(), 0777), 0);
    MDatabase loaded;
    loaded.setDir(dataDir());
    {
        AsUnprivilegedUser user;
        loaded.read();
    }
    EXPECT_EQ(loaded.songCount, 0);
    ASSERT_EQ(prompter_.count(), 1u);
    const std::string text = prompter_.last().text.str();
    EXPECT_TRUE(text.starts_with("The library file " + dataFile("Jukovant.jv").str() +
                                 " cannot be read: Permission denied."))
        << text;
    {
        AsUnprivilegedUser user;
        loaded.addSong(song("G", "A", "B", "U", "/m/u.ogg"));
        EXPECT_EQ(loaded.write(), -1);
    }
    loaded.dirty = 0;
    EXPECT_FALSE(std::filesystem::exists(dataFile("Jukovant.jv.damaged").str()));
    ASSERT_EQ(chmod(dataFile("Jukovant.jv"), 0600), 0);
    EXPECT_EQ(readData("Jukovant.jv"), jv);
}

TEST_F(MDatabaseTest, LongLabelsAreFiledAsTheirTagLinesCarryThem) {
    const CString longTitle = CString('t', 12000);
    db.addSong(song("G", "A", "B", longTitle, "/m/long.ogg"));
    EXPECT_EQ(labels(db.titles("G", "A", "B"))[0].size(), 9999u);
    db.removeSong(db.songByFile("/m/long.ogg"));
    EXPECT_EQ(db.genres().head(), -1);
    MDatabase loaded;
    db.addSong(song("G", "A", "B", longTitle, "/m/long.ogg"));
    reload(loaded);
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(loaded.songCount, 1);
}

TEST_F(MDatabaseTest, ASaveNeverWritesATreeAndFileListThatDisagree) {
    db.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    ASSERT_EQ(db.write(), 0);
    const std::string jv = readData("Jukovant.jv");
    db.addSong(song("G", "A", "B", "U", "/m/2.ogg"));
    db.songCount = 5;  // as a view of another store would show
    EXPECT_EQ(db.write(), -1);
    EXPECT_EQ(prompter_.last().caption, "alert");
    EXPECT_EQ(prompter_.last().text, "Unable to save Jukovant database " + dataFile("Jukovant.jv") +
                                         "\r\n" + db.lastError);
    EXPECT_NE(db.lastError.Find("disagrees"), -1);
    EXPECT_EQ(readData("Jukovant.jv"), jv);
    EXPECT_EQ(db.dirty, 1);
    db.songCount = 2;

    // A database without a folder (a search result) saves nothing and says nothing.
    MDatabase result;
    result.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    prompter_.clear();
    EXPECT_EQ(result.write(), -1);
    EXPECT_EQ(prompter_.count(), 0u);
}

TEST_F(MDatabaseTest, AFullDiskLeavesThePreviousLibraryLoadable) {
    db.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    ASSERT_EQ(db.write(), 0);
    const std::string jv = readData("Jukovant.jv");
    const std::string list = readData("Jukovant.jvfls");
    for (int i = 0; i < 200; ++i) {
        CString path;
        path.Format("/m/song %03d with a long enough name to fill the disk.ogg", i);
        db.addSong(song("G", "A", "B", "T", path));
    }
    // A file size limit stands for the full disk: writes past it fail as on a full disk.
    int result{};
    {
        const FileSizeLimit full(4096);
        ASSERT_TRUE(full.set());
        result = db.write();
    }
    EXPECT_EQ(result, -1);
    // The existing text first, then the system's reason.
    EXPECT_EQ(prompter_.last().text, "Unable to save Jukovant database " + dataFile("Jukovant.jv") +
                                         "\r\n" + db.lastError);
    EXPECT_TRUE(db.lastError.str().ends_with(std::strerror(EFBIG))) << db.lastError;
    EXPECT_EQ(readData("Jukovant.jv"), jv);
    EXPECT_EQ(readData("Jukovant.jvfls"), list);
    // Nothing is left behind but the three files.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dataDir().str())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 3);
}

TEST_F(MDatabaseTest, AStoreSavedAloneNamesTheReasonItFailed) {
    MMemory store(dataDir() + "/missing folder/Jukovant.jv");
    ASSERT_GE(store.grow(100), 0);
    EXPECT_EQ(store.write(), -1);
    EXPECT_EQ(prompter_.last().caption, "alert");
    const std::string text = prompter_.last().text.str();
    EXPECT_TRUE(text.starts_with("Unable to save Jukovant database " + dataDir().str() +
                                 "/missing folder/Jukovant.jv\r\n"))
        << text;
    EXPECT_TRUE(text.ends_with(": No such file or directory")) << text;
}

TEST_F(MDatabaseTest, AnInterruptedSaveIsCompletedBeforeTheNextLoad) {
    db.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    ASSERT_EQ(db.write(), 0);
    // The files of the next save, as it would have written them.
    TempDir elsewhere;
    MDatabase newer;
    newer.setDir(elsewhere.path());
    newer.addSong(song("G", "A", "B", "T", "/m/1.ogg"));
    newer.addSong(song("G", "A", "B", "U", "/m/2.ogg"));
    ASSERT_EQ(newer.write(), 0);
    // The crash came after the journal and the first rename.
    TempDir::write(dataFile("Jukovant.jvfls"), TempDir::read(elsewhere.file("Jukovant.jvfls")));
    TempDir::write(dataFile("Jukovant.jvtgs.tmp-BBBBBB"),
                   TempDir::read(elsewhere.file("Jukovant.jvtgs")));
    TempDir::write(dataFile("Jukovant.jv.tmp-CCCCCC"),
                   TempDir::read(elsewhere.file("Jukovant.jv")));
    TempDir::write(dataFile("victim"), "stays");
    TempDir::write(DbFileSet::journalPath(dataDir()),
                   "Jukovant.jvfls.tmp-AAAAAA\tJukovant.jvfls\r\n"
                   "Jukovant.jvtgs.tmp-BBBBBB\tJukovant.jvtgs\r\n"
                   "Jukovant.jv.tmp-CCCCCC\tJukovant.jv\r\n"
                   "../victim\tJukovant.jv\r\n"
                   "victim\tJukovant.jv\r\n");
    MDatabase loaded;
    loaded.setDir(dataDir());
    loaded.read();
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_EQ(loaded.songCount, 2);
    EXPECT_EQ(labels(loaded.titles("G", "A", "B")), (Labels{"U", "T"}));
    EXPECT_TRUE(logHas("Completed an interrupted save"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir().str()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The journal is gone and names no file outside its own set.
    EXPECT_EQ(names, (Labels{"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs", "victim"}));
}
