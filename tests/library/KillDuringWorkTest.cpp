// A run killed with SIGKILL in the middle of a playlist save, a tag edit or a delete: a child
// process repeats the operation through the library code until it is killed, at a moment
// that differs from try to try. Whatever the moment, every file is whole (old or new), the
// library loads, and the next start removes the temporary files the killed run left in the
// data folder. A tag edit killed while it wrote may leave "<file>.tmp-XXXXXX" beside the
// audio file: the next scan of the folder or the next edit of that file removes it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "library/MusicLib.h"
#include "library/PlaylistFileSave.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/ScanRun.h"
#include "tests/library/TaggedFiles.h"
#include "tests/support/KilledWriter.h"
#include "tests/support/Process.h"
#include "tests/support/Wait.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTries = 16;

// Runs work over and over in a child process and kills it with SIGKILL once it has been
// running for a while that grows with attempt. The checks that follow never depend on when
// the kill came. With inside given, the while counts from the moment inside() first holds,
// and the first attempt stops the child at a moment inside() holds and kills it there, so
// that at least one kill lands in the middle of the work however slow the machine is.
void killDuring(const std::function<void(int)>& work, int attempt, int stepMicros = 3000,
                const std::function<bool()>& inside = {}) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        if (write(ready[1], "r", 1) != 1)
            _exit(1);
        for (int round = 0;; ++round) work(round);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    const auto waitInside = [&] {
        for (int waited = 0; waited < 2 * kWaitMs; ++waited) {
            if (inside())
                return true;
            usleep(1000);
        }
        return false;
    };
    if (inside && attempt == 0) {
        for (;;) {
            ASSERT_TRUE(waitInside());
            int status = 0;
            kill(pid, SIGSTOP);
            ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
            if (inside())
                break;
            kill(pid, SIGCONT);
        }
    } else {
        if (inside) {
            ASSERT_TRUE(waitInside());
        }
        usleep(static_cast<useconds_t>(attempt * stepMicros));
    }
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

std::vector<std::string> temporariesIn(const CString& folder) {
    std::vector<std::string> out;
    if (!fs::is_directory(folder.str()))
        return out;
    for (const auto& entry : fs::directory_iterator(folder.str())) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            out.push_back(entry.path().string());
    }
    return out;
}

class KillDuringWorkTest : public LibraryFixture {
protected:
    KillDuringWorkTest() {
        setRegString("DbLocation", dataDir());
        lib.init(1);
        fs::create_directories(music().str());
    }
    ~KillDuringWorkTest() override { lib.library().dirty = 0; }

    CString music() const { return root_.path() + "/music"; }
    CString addFile(const char* name, const char* from) {
        return taggedfiles::addTagged(lib, music() + "/" + name, fixture(from), "Old");
    }
    // The next start: the leftovers go and the library loads without a complaint.
    int restart() {
        const size_t boxes = prompter_.count();
        mdb::MusicLib next;
        next.init(0);
        EXPECT_EQ(prompter_.count(), boxes) << prompter_.last().text;
        EXPECT_EQ(temporariesIn(dataDir()), std::vector<std::string>{});
        EXPECT_EQ(temporariesIn(dataDir() + "/playlists"), std::vector<std::string>{});
        const int count = next.library().songCount;
        next.library().dirty = 0;
        return count;
    }

    // The playlist "Last" as the next start restores it: the file of each entry on a line.
    std::string restoredLast() {
        mdb::MusicLib next;
        next.init(0);
        CString errors;
        CString unreadable;
        next.loadOwnPlaylist("Last", errors, unreadable);
        EXPECT_EQ(errors, "");
        EXPECT_EQ(unreadable, "");
        std::string entries;
        for (SongListNode* node = next.playlist().first; node; node = node->next)
            entries += node->song->get("FILE", TRUE).str() + "\r\n";
        next.library().dirty = 0;
        return entries;
    }

    mdb::MusicLib lib;
};

// Runs a save of text as "Last", keeping the old one as "Previous", in a child process that
// SIGKILL stops right after step.
void killAfterStep(const CString& folder, PlaylistFileSave::Step step, const std::string& text) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        PlaylistFileSave save(folder + "/Last.m3u", folder + "/Previous.m3u");
        save.afterStep = [step](PlaylistFileSave::Step reached) {
            if (reached == step)
                raise(SIGKILL);
        };
        save.save(text);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

}  // namespace

TEST_F(KillDuringWorkTest, APlaylistSaveLeavesTheOldOrTheNewPlaylist) {
    lib.library().addSong(song("G", "A", "B", "T", "/m/t.ogg"));
    ASSERT_EQ(lib.writeDb(), 0);
    CStringArray lists[2];
    for (int i = 0; i < 4000; ++i) {
        CString path;
        path.Format("/m/%05d-%s.ogg", i, i % 2 ? "odd" : "even");
        lists[0].Add(path);
        if (i % 3)
            lists[1].Add(path);
    }
    std::set<std::string> whole;
    for (const CStringArray& list : lists) {
        ASSERT_EQ(lib.savePlaylist(list, "Big"), 1);
        whole.insert(TempDir::read(dataDir() + "/playlists/Big.m3u"));
    }
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE(attempt);
        killDuring([&](int round) { lib.savePlaylist(lists[round % 2], "Big"); }, attempt);
        EXPECT_EQ(whole.count(TempDir::read(dataDir() + "/playlists/Big.m3u")), 1u);
        EXPECT_EQ(restart(), 1);
    }
}

// A save of "Last" killed after each of its steps, from each state its folder can be in: the
// next start restores the old list whole (never nothing), removes the temporary files, and
// "Previous" holds its own old list or, once the old "Last" was kept, that one.
TEST_F(KillDuringWorkTest, ASaveOfLastKilledAfterAnyStepLeavesTheOldListWhole) {
    for (const char* file : {"/m/older.ogg", "/m/old.ogg", "/m/new-1.ogg", "/m/new-2.ogg"})
        lib.library().addSong(song("G", "A", "B", file, file));
    ASSERT_EQ(lib.writeDb(), 0);
    const CString folder = dataDir() + "/playlists";
    const std::string older = "/m/older.ogg\r\n";
    const std::string old = "/m/old.ogg\r\n";
    const std::string text = "/m/new-1.ogg\r\n/m/new-2.ogg\r\n";
    struct Before {
        const char* name;
        const char* last;  // null: no such file
        const char* previous;
    };
    const Before befores[] = {
        {"the first save", nullptr, nullptr},
        {"a Last", old.c_str(), nullptr},
        {"a Last and a Previous", old.c_str(), older.c_str()},
        {"a Previous alone", nullptr, older.c_str()},
    };
    using Step = PlaylistFileSave::Step;
    for (const Before& before : befores) {
        for (const Step step : {Step::kWritten, Step::kKept}) {
            SCOPED_TRACE(std::string(before.name) + (step == Step::kKept ? ", kept" : ", written"));
            fs::remove_all(folder.str());
            fs::create_directories(folder.str());
            if (before.last)
                TempDir::write(folder + "/Last.m3u", before.last);
            if (before.previous)
                TempDir::write(folder + "/Previous.m3u", before.previous);
            killAfterStep(folder, step, text);
            EXPECT_EQ(restart(), 4);
            EXPECT_EQ(restoredLast(), before.last ? before.last : "");
            const char* previous =
                step == Step::kKept && before.last ? before.last : before.previous;
            if (previous)
                EXPECT_EQ(TempDir::read(folder + "/Previous.m3u"), previous);
            else
                EXPECT_FALSE(fs::exists(fs::symlink_status((folder + "/Previous.m3u").str())));
        }
    }
}

TEST_F(KillDuringWorkTest, ATagEditLeavesEveryFileWholeWithTheOldOrTheNewTags) {
    const std::vector<std::pair<CString, std::string>> files = {
        {addFile("a.flac", "stereo.flac"), fixture("stereo.flac")},
        {addFile("b.ogg", "stereo.ogg"), fixture("stereo.ogg")},
        {addFile("c.mp3", "cbr.mp3"), fixture("cbr.mp3")},
    };
    ASSERT_EQ(lib.writeDb(), 0);
    std::vector<std::string> audio;
    for (const auto& file : files) audio.push_back(testsupport::decodedAudio(file.second));
    // The long title does not fit the room the files keep for tags, so they are rewritten.
    const CString titles[2] = {"Short", CString('N', 3000)};
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE(attempt);
        killDuring(
            [&](int round) {
                SongList songs;
                for (const auto& file : files) songs.append(lib.library().songByFile(file.first));
                SongPtr edit(new CSong);
                edit->set("TIT2", titles[round % 2]);
                CString errors;
                lib.modifyID3(nullptr, &songs, edit, &errors);
            },
            attempt, 3000, [&] { return fs::exists((dataDir() + "/Jukovant.jvedit").str()); });
        for (size_t i = 0; i < files.size(); ++i) {
            const CString& path = files[i].first;
            SCOPED_TRACE(path.str());
            JVTag tag;
            ASSERT_EQ(tag.read(path, 1), 1);
            const CString title = tag.get("TIT2");
            EXPECT_TRUE(title == "Old" || title == titles[0] || title == titles[1])
                << title.Left(20);
            EXPECT_EQ(tag.get("TPE1"), "Band");
            EXPECT_TRUE(testsupport::decodedAudio(path.str()) == audio[i]);
        }
        EXPECT_EQ(restart(), 3);
        // The start found the edit cut short: no copy is left beside the songs, and the
        // library holds the titles the files hold.
        EXPECT_EQ(temporariesIn(music()), std::vector<std::string>{});
        mdb::MusicLib next;
        next.init(0);
        for (const auto& file : files) {
            JVTag tag;
            ASSERT_EQ(tag.read(file.first, 1), 1);
            const SongPtr song = next.library().songByFile(file.first);
            ASSERT_TRUE(song) << file.first.str();
            EXPECT_EQ(song->get("TIT2", FALSE), tag.get("TIT2")) << file.first.str();
        }
        next.library().dirty = 0;
        lib.init(0);
    }
    EXPECT_TRUE(logHas("A tag edit of 3 files was cut short"));
}

// The full copy a killed tag write leaves beside a song goes with the next "Search for
// new/modified files" (said in the log) and with the next tag edit of that song; the songs and
// the library stay as they were.
TEST_F(KillDuringWorkTest, TheCopiesKilledTagWritesLeaveGoWithTheNextScanOrEdit) {
    const CString mp3 = addFile("c.mp3", "cbr.mp3");
    const CString ogg = addFile("b.ogg", "stereo.ogg");
    ASSERT_EQ(lib.writeDb(), 0);
    const std::string song = TempDir::read(mp3);
    const CString left = testsupport::leftoverOfKilledWrite(mp3);
    ASSERT_FALSE(left.IsEmpty());
    ASSERT_EQ(temporariesIn(music()).size(), 1u);
    CStringArray folders;
    folders.Add(music());
    CStringArray exclusions;
    scanSummary(lib, folders, exclusions, mdb::ScanKind::kNewOrModified);
    EXPECT_EQ(temporariesIn(music()), std::vector<std::string>{});
    EXPECT_TRUE(logHas("Removed the temporary file of an interrupted write: " + left.str()));
    EXPECT_EQ(TempDir::read(mp3), song);
    EXPECT_EQ(lib.library().songCount, 2);

    ASSERT_FALSE(testsupport::leftoverOfKilledWrite(ogg).IsEmpty());
    ASSERT_FALSE(testsupport::leftoverOfKilledWrite(ogg).IsEmpty());
    SongList songs;
    songs.append(lib.library().songByFile(ogg));
    SongPtr edit(new CSong);
    edit->set("TIT2", "New");
    CString errors;
    lib.modifyID3(nullptr, &songs, edit, &errors);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(temporariesIn(music()), std::vector<std::string>{});
    JVTag tag;
    ASSERT_EQ(tag.read(ogg, 1), 1);
    EXPECT_EQ(tag.get("TIT2"), "New");
}

TEST_F(KillDuringWorkTest, ADeleteLeavesTheLibraryBeforeOrAfterIt) {
    for (int i = 0; i < 300; ++i) {
        CString title, path;
        title.Format("T%03d", i);
        path.Format("/m/%03d.ogg", i);
        lib.library().addSong(song(i % 2 ? "Odd" : "Even", "A", "B", title, path));
    }
    ASSERT_EQ(lib.writeDb(), 0);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE(attempt);
        killDuring(
            [&](int round) {
                if (round % 2) {
                    // Put the deleted songs back and save, so the next delete has work.
                    for (int i = 1; i < 300; i += 2) {
                        CString title, path;
                        title.Format("T%03d", i);
                        path.Format("/m/%03d.ogg", i);
                        lib.library().addSong(song("Odd", "A", "B", title, path));
                    }
                    lib.writeDb();
                    return;
                }
                SongList songs;
                lib.searchForMp3s(songs, song("Odd", "", "", "", ""));
                CString errors;
                lib.removeSongs(nullptr, &songs, &errors);
            },
            attempt);
        const int count = restart();
        EXPECT_TRUE(count == 300 || count == 150) << count;
    }
}

// A FLAC file whose tags fit its padding is rewritten in place, block by block: killed at
// finer steps, the flac tools still find its metadata and frames whole.
TEST_F(KillDuringWorkTest, AnInPlaceFlacEditKilledLeavesAWholeFile) {
    if (!taggedfiles::haveFlacTools())
        GTEST_SKIP() << "the flac tools are not installed";
    const CString path = addFile("a.flac", "stereo.flac");
    const CString titles[2] = {CString('S', 40), CString('M', 2500)};
    for (int attempt = 0; attempt < 3 * kTries; ++attempt) {
        SCOPED_TRACE(attempt);
        killDuring(
            [&](int round) {
                JVTag tag(path);
                tag.set("TIT2", titles[round % 2]);
                tag.write();
            },
            attempt, 400);
        EXPECT_TRUE(taggedfiles::flacIsWhole(path));
        const ProcessResult list = runProcess({"/usr/bin/metaflac", "--list", path.str()});
        EXPECT_EQ(list.status, 0) << list.err;
        const std::string title = taggedfiles::flacTag(path, "TITLE");
        EXPECT_TRUE(title == "TITLE=Old\n" || title == "TITLE=" + titles[0].str() + "\n" ||
                    title == "TITLE=" + titles[1].str() + "\n")
            << title.substr(0, 40);
    }
}
