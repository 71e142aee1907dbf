// The main window's playlist shows which entry plays, and the album art belongs to that entry:
// browsing the library lists or the playlist leaves the picture alone, a song that starts
// brings its own. Refills of the same entries keep the mark; a delete tells the player the
// entry that now follows the playing one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/settings/CConfigDisplayPage.h"
#include "controls/settings/CConfigSheet.h"
#include "controls/widgets/CPictureView.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "tests/controls/ModalDriver.h"
#include "tests/player/mainwindow/WindowHome.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

namespace {

namespace fs = std::filesystem;

class PlayingEntryTest : public ::testing::Test {
protected:
    PlayingEntryTest() : window(std::make_unique<CPlayerDlg>(home_.options())) {}

    void SetUp() override {
        ASSERT_EQ(window->OnInitDialog(), -1);
        window->show();
        ASSERT_NE(window->player()->majorVersion(), 0);
    }

    // The fixtures copied into the music folder, queued and in the library; lists refilled.
    void queue(std::initializer_list<const char*> names) {
        fs::create_directories(music());
        for (const char* name : names) {
            fs::copy_file(fixture(name), file(name));
            ASSERT_EQ(window->musicLib().addFileToPlaylist(file(name).c_str()), 1);
        }
        window->initDb();
        window->playlist().updatePlaylist(0);
        ASSERT_EQ(playlist()->GetCount(), static_cast<int>(window->musicLib().playlist().count));
    }

    // Every song of the library selected in turn, each list painted as a person's walk would.
    void walkTheLibrary() {
        MainWindowControls& c = window->controls();
        LibraryLists& lists = window->lists();
        for (int genre = 0; genre < c.genreList()->GetCount(); ++genre) {
            c.genreList()->SetCurSel(genre);
            lists.OnSelchangeGenres();
            lists.updateArtists();
            for (int artist = 0; artist < c.artistList()->GetCount(); ++artist) {
                c.artistList()->SetCurSel(artist);
                lists.OnSelchangeArtists();
                lists.updateAlbums();
                for (int album = 0; album < c.albumList()->GetCount(); ++album) {
                    c.albumList()->SetCurSel(album);
                    lists.OnSelchangeAlbums();
                    lists.updateSongs();
                    for (int song = 0; song < c.songList()->GetCount(); ++song) {
                        c.songList()->SetCurSel(song);
                        lists.updateSongs();
                    }
                }
            }
        }
        QApplication::processEvents();
    }

    QImage albumArt() const {
        return window->controls().albumArt()->grab().toImage().convertToFormat(
            QImage::Format_RGB32);
    }

    CSkinListBox* playlist() const { return window->controls().playlistList(); }
    std::string music() const { return home_.path("music"); }
    std::string file(const char* name) const { return music() + "/" + name; }

    WindowHome home_;
    std::unique_ptr<CPlayerDlg> window;
};

TEST_F(PlayingEntryTest, BrowsingLeavesTheAlbumArtAndAStartingSongBringsIts) {
    queue({"tagged-v23.mp3", "art.flac"});
    const QImage before = albumArt();

    walkTheLibrary();
    for (int row = 0; row < playlist()->GetCount(); ++row) {
        playlist()->SetCurSel(row);
        window->playlist().OnSelchangePlaylist();
    }
    QApplication::processEvents();
    EXPECT_EQ(albumArt(), before);

    // The songs start: the picture of art.flac's tag comes with it.
    window->loop()->playRow(0);
    window->loop()->playRow(1);
    ASSERT_EQ(playlist()->playingRow(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return albumArt() != before; }, kWaitMs));
}

// A new skin or text size lays the window out anew: the playing song's picture stays, and so
// does the next song's of the same album (which is not fetched again).
TEST_F(PlayingEntryTest, ThePlayingSongsPictureOutlivesANewLayout) {
    queue({"art.flac"});
    const QImage vinyl = albumArt();
    fs::copy_file(file("art.flac"), file("same-album.flac"));
    ASSERT_EQ(window->musicLib().addFileToPlaylist(file("same-album.flac").c_str()), 1);
    window->playlist().updatePlaylist(0);

    window->loop()->playRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return albumArt() != vinyl; }, kWaitMs));
    const QImage picture = albumArt();
    window->redraw();
    QApplication::processEvents();
    EXPECT_EQ(albumArt(), picture) << "after the new layout";
    window->loop()->playRow(1);
    QApplication::processEvents();
    EXPECT_EQ(albumArt(), picture) << "the next song of the album";

    // With nothing playing the skin's default picture shows, as before.
    window->playlist().OnMenuClearplaylist();
    window->loop()->albumArt().showAlbumArt("", "");
    window->redraw();
    QApplication::processEvents();
    EXPECT_EQ(albumArt(), vinyl);
}

// Another skin picked on the Display page dresses the window anew: the playing song's picture
// stays on the new skin, and the new skin's own default picture stands in when nothing plays.
TEST_F(PlayingEntryTest, ThePlayingSongsPictureOutlivesAnotherSkinPickedInTheSettings) {
    const fs::path skins = home_.path("data/jukovant/skins");
    fs::copy(skins / "JVClassic", skins / "Grey", fs::copy_options::recursive);
    QImage grey(64, 64, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    ASSERT_TRUE(
        grey.save(QString::fromStdString((skins / "Grey/AlbumArtDefault.bmp").string()), "BMP"));
    queue({"art.flac"});
    const QImage vinyl = albumArt();
    window->loop()->playRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return albumArt() != vinyl; }, kWaitMs));
    const QImage picture = albumArt();

    whenModal<CConfigSheet>([&](CConfigSheet& sheet) {
        ASSERT_TRUE(sheet.showPage(1));
        window->settingsSheet()->displayPage()->selectSkin("Grey");
        sheet.pressOk();
    });
    window->OnMenuOptions();
    QApplication::processEvents();
    ASSERT_EQ(window->settings().getSkinName(), CString("Grey"));
    EXPECT_EQ(albumArt(), picture);

    window->playlist().OnMenuClearplaylist();
    window->loop()->albumArt().showAlbumArt("", "");
    QApplication::processEvents();
    const QImage shown = albumArt();
    EXPECT_NE(shown, vinyl);
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(128, 128, 128));
}

// The skin's default picture is taken from the skin's pictures, read with the others: it shows
// as the file itself reads.
TEST_F(PlayingEntryTest, TheSkinsDefaultPictureShowsAsItsFileReads) {
    const fs::path art =
        fs::path(home_.path("data/jukovant/skins")) / "JVClassic/AlbumArtDefault.bmp";
    auto asTheFileReads = [&] {
        CPictureView reference(0);
        reference.resize(window->controls().albumArt()->size());
        reference.loadFile(art.string().c_str());
        return reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    window->loop()->albumArt().showAlbumArt("", "");
    QApplication::processEvents();
    const QImage vinyl = albumArt();
    EXPECT_EQ(vinyl, asTheFileReads());
}

// The status line pairs the playing song's time with its name: a list that selects another
// song does not put that song's name there while one plays or waits paused. With the player
// stopped the selection is named as before.
TEST_F(PlayingEntryTest, TheStatusLineNamesThePlayingSongWhateverIsSelected) {
    queue({"tagged-v23.mp3", "tagged.flac"});
    window->activateWindow();
    window->loop()->playRow(0);
    const CString playing = window->statusText();
    ASSERT_FALSE(playing.IsEmpty());
    CString other;
    playlist()->GetText(1, other);
    ASSERT_NE(other, playing);

    for (bool paused : {false, true}) {
        if (paused)
            window->loop()->OnMenuPause();
        playlist()->setFocus();
        playlist()->SetCurSel(1);
        window->navSelectionMoved();
        playlist()->update();  // the list names its selection as it draws it
        QApplication::processEvents();
        EXPECT_EQ(window->statusText(), playing) << (paused ? "paused" : "playing");
        playlist()->SetCurSel(0);
    }

    window->loop()->OnStopButton();
    playlist()->setFocus();
    playlist()->SetCurSel(1);
    window->navSelectionMoved();
    playlist()->update();
    QApplication::processEvents();
    EXPECT_EQ(window->statusText(), other) << "stopped: the selection is named";
}

TEST_F(PlayingEntryTest, TheMarkFollowsThePlayingEntryThroughRefillsAndDeletes) {
    queue({"tagged-v23.mp3", "tagged.flac", "art.flac"});
    window->loop()->playRow(0);
    ASSERT_EQ(playlist()->playingRow(), 0);
    EXPECT_EQ(home_.engine->queued, file("tagged.flac"));

    // The entry after the playing one goes: the player is told the one after it.
    playlist()->SetCurSel(1);
    window->playlist().deleteSelectedEntry();
    EXPECT_EQ(playlist()->playingRow(), 0);
    EXPECT_EQ(home_.engine->queued, file("art.flac"));

    // Songs added at the end and texts edited refill the list: the mark stays, the selection
    // goes where it went before.
    fs::copy_file(fixture("tagged.ogg"), file("tagged.ogg"));
    ASSERT_EQ(window->musicLib().addFileToPlaylist(file("tagged.ogg").c_str()), 1);
    window->playlist().updatePlaylist(0);
    EXPECT_EQ(playlist()->playingRow(), 0);
    EXPECT_EQ(playlist()->GetCurSel(), 2);
    window->playlist().updatePlaylistPostEdit();
    EXPECT_EQ(playlist()->playingRow(), 0);
    EXPECT_EQ(playlist()->GetCurSel(), 2);

    // An entry above the playing one goes: the mark moves up with it.
    window->loop()->playRow(2);
    ASSERT_EQ(playlist()->playingRow(), 2);
    playlist()->SetCurSel(0);
    window->playlist().deleteSelectedEntry();
    EXPECT_EQ(playlist()->playingRow(), 1);

    window->playlist().OnMenuClearplaylist();
    EXPECT_EQ(playlist()->playingRow(), -1);
}

// Many songs queued while one plays (an artist of 28 songs): the playing entry stays in view,
// with the new entries below it as far as they fit; the selection is the last entry, as after
// any addition.
TEST_F(PlayingEntryTest, AManySongQueueKeepsThePlayingEntryInView) {
    queue({"tagged-v23.mp3", "tagged.flac"});
    window->loop()->playRow(1);
    ASSERT_EQ(playlist()->playingRow(), 1);
    for (int i = 0; i < 28; ++i) {
        const std::string name = "copy" + std::to_string(i) + ".mp3";
        fs::copy_file(fixture("tagged-v23.mp3"), file(name.c_str()));
        ASSERT_EQ(window->musicLib().addFileToPlaylist(file(name.c_str()).c_str()), 1);
    }
    window->playlist().updatePlaylist(0);
    const int top = playlist()->GetTopIndex();
    ASSERT_LT(playlist()->visibleRows(), playlist()->GetCount()) << "the list must scroll";
    EXPECT_EQ(playlist()->playingRow(), 1);
    EXPECT_LE(top, 1);
    EXPECT_GT(top + playlist()->visibleRows(), 1);
    EXPECT_EQ(playlist()->GetCurSel(), playlist()->GetCount() - 1);
}

}  // namespace
