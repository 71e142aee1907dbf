// What the window reads from a song's tags as it plays it (the comments with the track gain,
// the picture, a quick play's tags) is read on threads of the window's own: the window's
// thread never waits on a file. The reads go through a reader that notes where each ran.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/mainwindow/CPlayerDlg.h"
#include "tests/player/mainwindow/WindowHome.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"
#include "util/RegistryKey.h"
#include "util/SettingsNames.h"

namespace {

namespace fs = std::filesystem;

struct NotingReader : TrackReader {
    CString readComments(const CString&, double* gain) override {
        note();
        *gain = 2.5;
        return "Read aloud";
    }
    bool readPicture(const CString&, const CString&, std::vector<BYTE>&) override {
        note();
        return false;
    }
    SongPtr readSong(const CString& file) override {
        note();
        SongPtr song(new CSong);
        song->set("FILE", file);
        song->set("TIT2", "Fresh Title");
        song->set("TPE1", "Fresh Artist");
        song->set("TALB", "Fresh Album");
        song->set("TCON", "Jazz");
        return song;
    }
    void note() {
        std::lock_guard<std::mutex> held(lock);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::thread::id> readThreads() {
        std::lock_guard<std::mutex> held(lock);
        return threads;
    }

    std::mutex lock;
    std::vector<std::thread::id> threads;
};

TEST(TagReadsWindowTest, ASongsCommentsAndAQuickPlaysTagsAreReadOffTheWindowsThread) {
    WindowHome home;
    RegistryKey store(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
    store.writeDWORD(settings::kDisplayComments, 1);
    store.writeDWORD(settings::kReplayGain, 1);
    NotingReader reader;
    CPlayerDlg::Options options = home.options();
    options.trackReader = &reader;
    CPlayerDlg window(options);
    ASSERT_EQ(window.OnInitDialog(), -1);
    fs::create_directories(home.path("music"));
    const std::string file = home.path("music") + "/listed.mp3";
    fs::copy_file(fixture("cbr.mp3"), file);
    SongPtr entry(new CSong);
    entry->set("FILE", file.c_str());
    entry->set("TIT2", "Library Title");
    entry->set("TPE1", "Artist");
    entry->set("TALB", "Album");
    entry->set("TCON", "Jazz");
    window.musicLib().addSongToPlaylist(entry);
    window.playlist().updatePlaylist(0);
    auto statusBecomes = [&](const char* text) {
        return QTest::qWaitFor([&] { return window.statusText() == CString(text); }, kWaitMs);
    };

    window.loop()->playRow(0);
    ASSERT_TRUE(statusBecomes("Library Title by Artist on Album in Jazz. Read aloud"));
    EXPECT_EQ(window.volumeSlider(), window.loop()->baseVolume() + 5)
        << "the gain read with the comments";

    window.controls().playlistList()->SetCurSel(0);
    window.playlist().OnQuickPlay(ListKind::kPlaylist);
    ASSERT_TRUE(statusBecomes("Fresh Title by Fresh Artist on Fresh Album in Jazz"));
    EXPECT_TRUE(window.loop()->quickPlayActive());

    // A comments read, a picture read and a quick play's read at the least. (The picture is
    // read once the status line shows the song, and may still be on its way.)
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.readThreads().size() >= 3; }, kWaitMs));
    const std::vector<std::thread::id> threads = reader.readThreads();
    for (const std::thread::id& thread : threads) EXPECT_NE(thread, std::this_thread::get_id());
    window.close();
}

}  // namespace
