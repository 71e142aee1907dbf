// The search row of the main window over a small library: every search looks at the whole
// library, whatever was browsed or found before; its result fills all four lists, the first
// row of each selected down to the songs; typing searches by itself once the keys pause.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "library/MusicLib.h"
#include "platform/Paths.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "tests/player/mainwindow/WindowHome.h"

namespace {

struct Tags {
    const char* genre;
    const char* artist;
    const char* album;
    const char* title;
};

const Tags kLibrary[] = {
    {"Jazz", "The Evening Trio", "Late Sets", "Last Call"},
    {"Jazz", "The Evening Trio", "Late Sets", "Nightcap"},
    {"Jazz", "The Evening Trio", "Late Sets", "Blue Hour"},
    {"Jazz", "The Evening Trio", "Early Sets", "Morning Light"},
    {"Jazz", "Quiet Quartet", "Rooms", "Small Hours"},
    {"Rock", "Kenji", "Spring", "Sakura"},
    {"Rock", "Kenji", "Spring", "Fuji"},
    {"Rock", "Loud Band", "Volume", "Evening Riot"},
    {"Klassik", "Orchester", "Sinfonien", "Adagio"},
    {"Électro", "Zoë", "ÉTÉ ÉTERNEL", "Été"},
};

class SearchWindowTest : public ::testing::Test {
protected:
    SearchWindowTest() {
        {
            mdb::MusicLib lib;
            lib.readDbLocation();
            platform::makeFolders(lib.getDbLocation());
            int n = 0;
            for (const Tags& tags : kLibrary) {
                SongPtr song(new CSong);
                song->set("TCON", tags.genre);
                song->set("TPE1", tags.artist);
                song->set("TALB", tags.album);
                song->set("TIT2", tags.title);
                song->set("TRCK", std::to_string(++n).c_str());
                const CString path = ("/music/" + std::to_string(n) + ".mp3").c_str();
                song->set("FILE", path);
                lib.addSongToDb(nullptr, song, path);
            }
            lib.writeDb();
        }
        window = std::make_unique<CPlayerDlg>(home_.options());
    }

    void SetUp() override {
        ASSERT_EQ(window->OnInitDialog(), -1);
        window->show();
        settle();
    }

    // The lists refill as they paint: lets every pending paint run.
    static void settle() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }

    static std::vector<std::string> rows(CSkinListBox* list) {
        std::vector<std::string> texts;
        for (int row = 0; row < list->GetCount(); ++row) {
            CString text;
            list->GetText(row, text);
            texts.push_back(text.str());
        }
        return texts;
    }

    // Selects the row with the text in the list, as a click would.
    void choose(CSkinListBox* list, const char* text, void (LibraryLists::*changed)()) {
        const std::vector<std::string> shown = rows(list);
        const auto at = std::find(shown.begin(), shown.end(), text);
        ASSERT_NE(at, shown.end()) << text;
        const int row = static_cast<int>(at - shown.begin());
        list->SetCurSel(row);
        (window->lists().*changed)();
        settle();
    }

    void browseToLateSets() {
        MainWindowControls& c = window->controls();
        choose(c.genreList(), "Jazz", &LibraryLists::OnSelchangeGenres);
        choose(c.artistList(), "The Evening Trio", &LibraryLists::OnSelchangeArtists);
        choose(c.albumList(), "Late Sets", &LibraryLists::OnSelchangeAlbums);
        ASSERT_EQ(rows(c.songList()).size(), 3u);
    }

    void search(const char* text) {
        window->controls().searchEdit()->setText(text);
        window->search().OnSearchGo();
        settle();
    }

    std::string label() const {
        CString text;
        window->controls().searchLabel()->getText(text);
        return text.str();
    }

    // Every list shows rows and has its first row selected.
    void expectFirstRowsDownToTheSongs(const std::string& why) const {
        MainWindowControls& c = window->controls();
        for (CSkinListBox* list : {c.genreList(), c.artistList(), c.albumList(), c.songList()}) {
            EXPECT_GT(list->GetCount(), 0) << why;
            EXPECT_EQ(list->GetCurSel(), 0) << why;
        }
    }

    WindowHome home_;
    std::unique_ptr<CPlayerDlg> window;
};

TEST_F(SearchWindowTest, EachSearchShowsItsWholeResultFromTheWholeLibrary) {
    MainWindowControls& c = window->controls();
    browseToLateSets();
    window->search().OnSearchDlg();
    struct Case {
        const char* text;
        std::vector<std::string> songs;
        const char* result;
    };
    // One after the other, without Clear: none looks only inside the one before.
    const Case cases[] = {
        {"sakura", {"Sakura"}, "1 song found with 'sakura' "},
        {"evening", {"Early Sets", "Late Sets"}, "5 songs found with 'evening' "},
        {"last call", {"Last Call"}, "1 song found with 'last call' "},
        {"nightcap", {"Nightcap"}, "1 song found with 'nightcap' "},
        {"SPRING kenji", {"Fuji", "Sakura"}, "2 songs found with 'SPRING kenji' "},
        // Case and accents ignored, as people type.
        {"électro", {"Été"}, "1 song found with 'électro' "},
        {"zoe ete", {"Été"}, "1 song found with 'zoe ete' "},
    };
    for (const Case& test : cases) {
        search(test.text);
        EXPECT_EQ(label(), test.result);
        expectFirstRowsDownToTheSongs(test.text);
        if (test.songs.size() == 1 || std::string(test.text) == "SPRING kenji") {
            std::vector<std::string> shown = rows(c.songList());
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(shown, test.songs) << test.text;
        } else {
            // "evening" is an artist of two albums and a title: the albums' rows hold both.
            const std::vector<std::string> albums = rows(c.albumList());
            for (const std::string& album : test.songs)
                EXPECT_NE(std::find(albums.begin(), albums.end(), album), albums.end())
                    << test.text << ": " << album;
        }
    }
}

// Nothing found shows no song, as the result line says, even where the words before the last
// found some; an emptied text brings the whole library back.
TEST_F(SearchWindowTest, NoHitsShowNoSongAndAnEmptyTextShowsEverything) {
    MainWindowControls& c = window->controls();
    const std::vector<std::string> allGenres = rows(c.genreList());
    window->search().OnSearchDlg();
    search("fuji");
    ASSERT_EQ(rows(c.songList()), std::vector<std::string>{"Fuji"});
    for (const char* none : {"fuji nowhere", "nowhere"}) {
        search(none);
        EXPECT_EQ(label(), std::string("0 songs found with '") + none + "' ");
        EXPECT_EQ(rows(c.songList()), std::vector<std::string>{}) << none;
        EXPECT_EQ(rows(c.albumList()), std::vector<std::string>{}) << none;
        EXPECT_EQ(window->musicLib().library().songCount, 0) << none;
    }

    search("");
    EXPECT_EQ(label(), "");
    EXPECT_EQ(rows(c.genreList()), allGenres);
    EXPECT_EQ(window->musicLib().library().songCount, static_cast<int>(std::size(kLibrary)));
}

// Esc in the search row closes it and gives the focus back to the lists, which show the
// whole library again.
TEST_F(SearchWindowTest, EscClosesTheRowAndTheListsTakeTheFocus) {
    MainWindowControls& c = window->controls();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 20000));
    window->search().OnSearchDlg();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), c.searchEdit());
    search("fuji");
    ASSERT_EQ(rows(c.songList()), std::vector<std::string>{"Fuji"});
    ASSERT_EQ(QApplication::focusWidget(), c.searchEdit());
    QTest::keyClick(c.searchEdit(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(window->search().shown());
    EXPECT_FALSE(c.searchEdit()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), c.genreList());
    EXPECT_EQ(window->musicLib().library().songCount, static_cast<int>(std::size(kLibrary)));
}

// Typing searches by itself once the keys pause; Enter does not wait.
TEST_F(SearchWindowTest, TypingSearchesWhenTheKeysPause) {
    MainWindowControls& c = window->controls();
    window->search().OnSearchDlg();
    const std::vector<std::string> adagio{"Adagio"};
    QTest::keyClicks(c.searchEdit(), "adag");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows(c.songList()) == adagio; }, 30000))
        << label();
    EXPECT_EQ(label(), "1 song found with 'adag' ");

    QTest::keyClicks(c.searchEdit(), "io x");
    const std::string none = "0 songs found with 'adagio x' ";
    ASSERT_TRUE(QTest::qWaitFor([&] { return label() == none; }, 30000)) << label();
    QTest::keyClick(c.searchEdit(), Qt::Key_Backspace);
    QTest::keyClick(c.searchEdit(), Qt::Key_Backspace);
    QTest::keyClick(c.searchEdit(), Qt::Key_Return);
    EXPECT_EQ(label(), "1 song found with 'adagio' ");

    // Clear empties the text and brings the whole library back; typing starts over.
    window->search().OnSearchClear();
    EXPECT_EQ(c.searchEdit()->text(), QString());
    EXPECT_EQ(window->musicLib().library().songCount, static_cast<int>(std::size(kLibrary)));
    QTest::keyClicks(c.searchEdit(), "small");
    const std::vector<std::string> small{"Small Hours"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows(c.songList()) == small; }, 30000)) << label();
}

}  // namespace
