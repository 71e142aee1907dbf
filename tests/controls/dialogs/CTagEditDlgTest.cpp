#include "controls/dialogs/CTagEditDlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "controls/dialogs/CTagViewDlg.h"
#include "controls/widgets/CExtentListBox.h"
#include "tests/controls/DialogWorld.h"
#include "tests/controls/ModalDriver.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;

using Fields = std::array<const char*, CTagEditDlg::kFieldCount>;

TEST(TagEditDecision, RecordsOnlyRealChanges) {
    struct Case {
        const char* what;
        Fields oldValues;  // genre, artist, album, title, year, track
        Fields newValues;
        BOOL changed;
        std::vector<std::pair<const char*, const char*>> recorded;
    };
    const Case cases[] = {
        {"nothing typed on all", {" all", "", "", "", "", ""}, {"", "", "", "", "", ""}, FALSE, {}},
        {"ALL typed", {" all", "", "", "", "", ""}, {"ALL", "", "", "", "", ""}, FALSE, {}},
        {"blanks around a new value",
         {"Rock", "Band", "", "", "", ""},
         {"  Rock ", "\tBand", "", "", "", ""},
         FALSE,
         {}},
        {"old value with blanks left alone",
         {"Rock", " Band ", "", "", "", ""},
         {"Rock", " Band ", "", "", "", ""},
         TRUE,
         {{"TPE1", "Band"}}},
        {"untouched unknown placeholders",
         {"Rock", " unknown", " unknown", " unknown", "", ""},
         {"Rock", " unknown", " unknown", " unknown", "", ""},
         FALSE,
         {}},
        {"a cleared title counts but records nothing",
         {"Rock", "Band", "Live", "Song", "1999", "3"},
         {"Rock", "Band", "Live", "", "1999", "3"},
         TRUE,
         {}},
        {"letter case of a title",
         {"Rock", "Band", "Live", "song", "1999", "3"},
         {"Rock", "Band", "Live", "Song", "1999", "3"},
         TRUE,
         {{"TIT2", "Song"}}},
        {"every field, track as typed",
         {"Rock", "Band", "Live", "Song", "1999", "3"},
         {"Jazz", "Trio", "Studio", "Tune", "2001", "3/12"},
         TRUE,
         {{"TCON", "Jazz"},
          {"TPE1", "Trio"},
          {"TALB", "Studio"},
          {"TIT2", "Tune"},
          {"TYER", "2001"},
          {"TRCK", "3/12"}}},
    };
    for (const Case& c : cases) {
        CString oldValues[CTagEditDlg::kFieldCount];
        CString newValues[CTagEditDlg::kFieldCount];
        for (int i = 0; i < CTagEditDlg::kFieldCount; ++i) {
            oldValues[i] = c.oldValues[static_cast<size_t>(i)];
            newValues[i] = c.newValues[static_cast<size_t>(i)];
        }
        SongPtr edits(new CSong);
        EXPECT_EQ(CTagEditDlg::collectEdits(oldValues, newValues, *edits), c.changed) << c.what;
        for (const char* key : CTagEditDlg::kKeys) {
            CString expected;
            for (const auto& [k, v] : c.recorded)
                if (CString(k) == key)
                    expected = v;
            EXPECT_EQ(edits->get(key, FALSE), expected) << c.what << " " << key;
        }
    }
}

TEST(TagEditDecision, GenrePreselectionPrefersAnExactMatch) {
    CStringArray names;
    for (const char* n : {"Pop", "Pop Rock", "Rock", "Rock & Roll", "rockabilly"}) names.Add(n);
    struct Case {
        const char* text;
        int row;
    };
    for (const Case c : {Case{"Rock", 2}, Case{"rock", 2}, Case{"Pop", 0}, Case{"Po", 1},
                         Case{"Rock &", 3}, Case{"Ro", 2}, Case{"Blues", -1}, Case{"", -1}}) {
        EXPECT_EQ(CTagEditDlg::preselectGenre(names, c.text), c.row) << c.text;
    }
    // Past the last entry the search wraps round to the first.
    CStringArray two;
    two.Add("Alpha");
    two.Add("Beta");
    EXPECT_EQ(CTagEditDlg::preselectGenre(two, "Al"), 0);
}

class TagEditDlgTest : public DialogWorld {
protected:
    TagEditDlgTest() {
        for (const char* g : {"Rock", "Acid Jazz", "Jazz", "Blues", "Pop"}) genres_.Add(g);
    }
    static SongPtr prototype(const char* genre, const char* artist, const char* album,
                             const char* year, const char* title = "", const char* file = "") {
        SongPtr s = song({genre, artist, album, title, file, "", year, ""});
        return s;
    }
    CStringArray genres_;
};

TEST_F(TagEditDlgTest, EachLevelOpensItsRows) {
    struct Case {
        int level;
        bool artist, album, year, title, track;
    };
    for (const Case c :
         {Case{1, false, false, false, false, false}, Case{2, true, false, false, false, false},
          Case{3, true, true, true, false, false}, Case{4, true, true, true, true, true}}) {
        CTagEditDlg dialog(&genres_, prototype("Rock", "Band", "Live", "1999", "Song"), c.level);
        dialog.OnInitDialog();
        EXPECT_TRUE(dialog.genreCombo()->isEnabled());
        EXPECT_EQ(dialog.newEdit(CTagEditDlg::kArtist)->isEnabled(), c.artist) << c.level;
        EXPECT_EQ(dialog.newEdit(CTagEditDlg::kAlbum)->isEnabled(), c.album) << c.level;
        EXPECT_EQ(dialog.newEdit(CTagEditDlg::kYear)->isEnabled(), c.year) << c.level;
        EXPECT_EQ(dialog.newEdit(CTagEditDlg::kTitle)->isEnabled(), c.title) << c.level;
        EXPECT_EQ(dialog.newEdit(CTagEditDlg::kTrack)->isEnabled(), c.track) << c.level;
        EXPECT_EQ(dialog.oldEdit(CTagEditDlg::kAlbum)->text().isEmpty(), !c.album);
        EXPECT_EQ(dialog.tagLines()->isHidden(), c.level < 4);
        EXPECT_EQ(dialog.searchLabel()->text(), c.level < 4 ? "Search for:" : "Old value");
        // The heading's text sits just above the first row, with no empty band around it.
        dialog.show();
        const QWidget* firstRow = dialog.oldEdit(CTagEditDlg::kGenre);
        EXPECT_LT(firstRow->y() - dialog.searchLabel()->geometry().center().y(), firstRow->height())
            << c.level;
        dialog.hide();
        // Pressing Next at once changes nothing.
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.level;
        EXPECT_TRUE(dialog.edits->pairs().IsEmpty());
    }
}

TEST_F(TagEditDlgTest, GenreCodesShowTheirNameAndAllStartsEmpty) {
    CTagEditDlg coded(&genres_, prototype("(8)", "Band", "Live", "1999"), 3);
    coded.OnInitDialog();
    EXPECT_EQ(coded.oldEdit(CTagEditDlg::kGenre)->text(), "Jazz");
    // Exact "Jazz" wins over "Acid Jazz" and any later prefix; Next records nothing.
    EXPECT_EQ(coded.genreCombo()->currentText(), "Jazz");
    coded.OnOK();
    EXPECT_EQ(coded.result(), QDialog::Rejected);

    CTagEditDlg all(&genres_, prototype(" all", " all", " all", ""), 3);
    all.OnInitDialog();
    EXPECT_EQ(all.genreCombo()->currentText(), "");
    EXPECT_EQ(all.newEdit(CTagEditDlg::kArtist)->text(), "");
    all.newEdit(CTagEditDlg::kAlbum)->setText("New Album");
    all.OnOK();
    EXPECT_EQ(all.result(), QDialog::Accepted);
    EXPECT_EQ(all.edits->get("TALB", FALSE), "New Album");
    EXPECT_EQ(all.edits->get("TCON", FALSE), "");
    EXPECT_EQ(all.edits->get("TPE1", FALSE), "");
}

TEST_F(TagEditDlgTest, ASongShowsItsTagLinesAndOffersTheTagView) {
    const CString file = root_.path() + "/song.mp3";
    fs::copy_file(fixture("tagged-v23.mp3"), file.str());
    JVTag tag;
    ASSERT_TRUE(tag.read(file, 1));
    SongPtr song = prototype(tag.get("TCON"), tag.get("TPE1"), tag.get("TALB"), tag.get("TYER"),
                             tag.get("TIT2"), file);
    song->set("TRCK", tag.get("TRCK"));
    CTagEditDlg dialog(&genres_, song, 4);
    dialog.OnInitDialog();
    EXPECT_FALSE(dialog.pathEdit()->isHidden());
    EXPECT_EQ(dialog.pathEdit()->text(), QString::fromUtf8(file.str().c_str()));
    EXPECT_GT(dialog.tagLines()->count(), 2);
    dialog.show();
    QApplication::processEvents();
    screenshot(dialog, "tag-edit-song.png");

    std::string text = CTagViewDlg::tagText(song).str();
    std::erase(text, '\r');
    EXPECT_NE(text.find(tag.get("TIT2").str()), std::string::npos) << text;
    bool viewed = false;
    whenModal<CTagViewDlg>([&](CTagViewDlg& view) {
        EXPECT_TRUE(view.textEdit()->isReadOnly());
        EXPECT_EQ(view.textEdit()->toPlainText().toStdString(),
                  QString::fromUtf8(text.c_str()).toStdString());
        screenshot(view, "tag-view.png");
        viewed = true;
        view.accept();
    });
    dialog.viewTagButton()->click();
    EXPECT_TRUE(viewed);
}

TEST_F(TagEditDlgTest, TheTagViewOfAnUnreadableSongIsEmpty) {
    for (const char* file : {"", "/nowhere/x.mp3", "/etc/hostname"}) {
        CTagViewDlg view(prototype("Rock", "", "", "", "", file));
        view.OnInitDialog();
        EXPECT_TRUE(view.textEdit()->toPlainText().isEmpty()) << file;
    }
}

// A small generated library: an album's genre is changed through the dialog and the files are
// read back through the tag library.
class TagEditLibraryTest : public TagEditDlgTest {
protected:
    static bool haveGenerator() {
        return access("/usr/bin/ffmpeg", X_OK) == 0 && access("/usr/bin/python3", X_OK) == 0;
    }
    struct Row {
        std::string path, genre, artist, album, title, year;
    };
    std::vector<Row> generate() {
        const std::string music = (root_.path() + "/music").str();
        const ProcessResult r =
            runProcess({"/usr/bin/python3", testsupport::dataPath("../../scripts/make-library.py"),
                        "6", music, "--formats", "mp3,flac"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<Row> rows;
        std::ifstream in(music + "/manifest.tsv");
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
            if (f.size() >= 9 && f[2] == "tagged")
                rows.push_back({music + "/" + f[0], f[3], f[4], f[5], f[6], f[8]});
        }
        for (const Row& row : rows)
            lib_->library().addSong(lib_->createSongFromFile(row.path.c_str()));
        return rows;
    }
};

TEST_F(TagEditLibraryTest, AnAlbumsNewGenreReachesEveryFile) {
    if (!haveGenerator())
        GTEST_SKIP() << "needs ffmpeg and python3";
    const std::vector<Row> rows = generate();
    ASSERT_GE(rows.size(), 2u);
    const Row& first = rows[0];
    SongPtr album = prototype(first.genre.c_str(), first.artist.c_str(), first.album.c_str(),
                              first.year.c_str());
    CTagEditDlg dialog(&genres_, album, 3);
    dialog.OnInitDialog();
    dialog.genreCombo()->setEditText("Blues & <Soul>");
    dialog.OnOK();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.edits->get("TCON", FALSE), "Blues & <Soul>");
    EXPECT_EQ(lib_->preModifyID3(album, dialog.edits), 1) << logText();
    int changed = 0;
    for (const Row& row : rows) {
        JVTag tag;
        ASSERT_TRUE(tag.read(row.path.c_str(), 1)) << row.path;
        if (row.album == first.album && row.artist == first.artist) {
            EXPECT_EQ(tag.get("TCON"), "Blues & <Soul>") << row.path;
            EXPECT_EQ(tag.get("TIT2"), row.title.c_str());
            ++changed;
        } else {
            EXPECT_EQ(tag.get("TCON"), row.genre.c_str());
        }
    }
    EXPECT_GE(changed, 2);
}

TEST_F(TagEditLibraryTest, ReadOnlyFilesAreReportedAndLeftAlone) {
    if (!haveGenerator())
        GTEST_SKIP() << "needs ffmpeg and python3";
    const std::vector<Row> rows = generate();
    ASSERT_GE(rows.size(), 2u);
    const Row& first = rows[0];
    SongPtr album = prototype(first.genre.c_str(), first.artist.c_str(), first.album.c_str(),
                              first.year.c_str());
    CTagEditDlg dialog(&genres_, album, 3);
    dialog.OnInitDialog();
    dialog.newEdit(CTagEditDlg::kArtist)->setText("Somebody Else");
    dialog.OnOK();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    std::vector<std::string> before;
    for (const Row& row : rows) before.push_back(TempDir::read(row.path.c_str()));
    {
        for (fs::path p = fs::path(first.path).parent_path();
             p.string().size() >= root_.path().str().size(); p = p.parent_path())
            chmod(p.c_str(), 0755);
        chmod(first.path.c_str(), 0444);
        testsupport::AsUnprivilegedUser user;
        EXPECT_EQ(lib_->preModifyID3(album, dialog.edits), 0);
    }
    EXPECT_EQ(prompter_.last().caption, "Can't perform edit");
    EXPECT_NE(prompter_.last().text.Find(first.path.c_str()), -1);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(TempDir::read(rows[i].path.c_str()), before[i]) << rows[i].path;
}

}  // namespace
