/*
 * Tests the export options dialog and the export it leads to. Static helpers turn the boxes into
 * stored bits and decide whether Export is allowed; the dialog reads stored values in OnInitDialog
 * and, on OK, stores the answers, asks about existing files and sets showAgain and exportWanted
 * for its opener. The later tests pass the resulting options to the library's preExport and read
 * the written CSV and HTML back. Prompts are answered by a script, so an answer has to be queued
 * before the step that asks.
 */
#include "controls/dialogs/CExportDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <regex>
#include <string>

#include "config/FolderChooser.h"
#include "platform/CStringList.h"
#include "platform/Paths.h"
#include "tests/controls/DialogWorld.h"
#include "tests/controls/ModalDriver.h"

namespace {

namespace fs = std::filesystem;

// Unpacking a single bit must set one box and packing must give the same bit back. Bits 0x100 and
// 0xF800 belong to no box, so they unpack to nothing and are lost on packing.
TEST(ExportBits, EachBoxHasItsBitAndUnusedBitsAreIgnored) {
    struct Case {
        DWORD bits;
        int box;  // the one box set, or -1 for none
    };
    const Case cases[] = {{0x001, CExportDlg::kGenre},
                          {0x040, CExportDlg::kYear},
                          {0x080, CExportDlg::kCsv},
                          {0x100, -1},
                          {0x200, CExportDlg::kHtml},
                          {0x400, CExportDlg::kAudioFile},
                          {0xF800, -1}};
    for (const Case& c : cases) {
        BOOL boxes[CExportDlg::kBoxCount];
        CExportDlg::unpackBits(c.bits, boxes);
        // A box of -1 equals no index, so for the unused bits this demands that every box is
        // clear.
        for (int i = 0; i < CExportDlg::kBoxCount; ++i)
            EXPECT_EQ(boxes[i] != 0, i == c.box) << std::hex << c.bits << " box " << i;
        EXPECT_EQ(CExportDlg::packBits(boxes), c.box < 0 ? 0u : c.bits);
    }
    BOOL all[CExportDlg::kBoxCount];
    CExportDlg::unpackBits(0xFFFF, all);
    // All sixteen bits in, and 0x7FF less the unused 0x100 comes out as 0x6FF.
    EXPECT_EQ(CExportDlg::packBits(all), 0x6FFu);
}

// Starts from a set that is just enough, one field and the CSV output, and then takes away or adds
// one thing at a time, so each refusal has a single cause.
TEST(ExportBits, ExportNeedsAFieldAnOutputAFolderAFileAndATemplateForHtml) {
    BOOL boxes[CExportDlg::kBoxCount] = {};
    boxes[CExportDlg::kAudioFile] = boxes[CExportDlg::kCsv] = TRUE;
    EXPECT_TRUE(CExportDlg::exportAllowed(boxes, "/out/", "tags", ""));
    EXPECT_FALSE(CExportDlg::exportAllowed(boxes, "", "tags", ""));
    EXPECT_FALSE(CExportDlg::exportAllowed(boxes, "/out/", "", ""));
    boxes[CExportDlg::kHtml] = TRUE;
    // Choosing HTML makes the template compulsory, even though the CSV output alone would have
    // been allowed.
    EXPECT_FALSE(CExportDlg::exportAllowed(boxes, "/out/", "tags", ""));
    EXPECT_TRUE(CExportDlg::exportAllowed(boxes, "/out/", "tags", "/t.txt"));
    boxes[CExportDlg::kCsv] = boxes[CExportDlg::kHtml] = FALSE;
    EXPECT_FALSE(CExportDlg::exportAllowed(boxes, "/out/", "tags", "/t.txt"));
    boxes[CExportDlg::kCsv] = TRUE;
    // The audio file box was the only field set, so an output is chosen here but there is nothing
    // to write into it.
    boxes[CExportDlg::kAudioFile] = FALSE;
    EXPECT_FALSE(CExportDlg::exportAllowed(boxes, "/out/", "tags", "/t.txt"));
}

// Answers a folder question without showing a window. An empty answer plays the user cancelling:
// DoModal returns IDCANCEL and the selection stays empty; any other answer is accepted as the one
// chosen path.
class FakeChooser : public FolderChooser {
public:
    explicit FakeChooser(CString answer) : answer_(std::move(answer)) {}
    void setStartFolder(const CString& folder) override { start = folder; }
    void setShowFiles(BOOL) override {}
    void setTitle(const CString& title) override { this->title = title; }
    void setPrompt(const CString&) override {}
    int DoModal() override { return answer_.IsEmpty() ? IDCANCEL : IDOK; }
    void getSelection(CStringList& paths) override {
        paths.RemoveAll();
        if (!answer_.IsEmpty())
            paths.AddTail(answer_);
    }
    CString start;
    CString title;

private:
    CString answer_;
};

class ExportDlgTest : public DialogWorld {
protected:
    static QString q(const CString& text) { return QString::fromUtf8(text.str().c_str()); }
};

TEST_F(ExportDlgTest, AFreshInstallationProposesEverythingAndCanExport) {
    CExportDlg dialog;
    dialog.OnInitDialog();
    for (int i = 0; i < CExportDlg::kBoxCount; ++i) EXPECT_TRUE(dialog.box(i)->isChecked()) << i;
    // CSV is always on: its box is checked but disabled, so the user cannot clear it. The HTML box
    // is hidden, yet it counts as checked like the rest.
    EXPECT_FALSE(dialog.box(CExportDlg::kCsv)->isEnabled());
    EXPECT_TRUE(dialog.box(CExportDlg::kHtml)->isHidden());
    EXPECT_TRUE(dialog.exportButton()->isEnabled());
    EXPECT_EQ(dialog.folderEdit()->text(), q(root_.path() + "/JukovantExport"));
    EXPECT_EQ(dialog.fileEdit()->text(), "JukovantTags");
    EXPECT_TRUE(fs::is_regular_file(dialog.htmlTemplate.str())) << dialog.htmlTemplate.str();
    dialog.show();
    screenshot(dialog, "export-options.png");
}

TEST_F(ExportDlgTest, StoredBitsWithoutCsvCannotLockExport) {
    // Only the genre bit is stored. The CSV box cannot be clicked, so a stored value without its
    // bit has to be corrected on loading, or no output could ever be chosen.
    setRegDword("ExpBools", 0x001);
    CExportDlg dialog;
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.box(CExportDlg::kCsv)->isChecked());
    EXPECT_TRUE(dialog.exportButton()->isEnabled());
    // Nothing stored checked leaves Export disabled until a field is checked.
    setRegDword("ExpBools", 0);
    // Calling OnInitDialog again reloads the stored values into the same dialog, which saves
    // building a second one.
    dialog.OnInitDialog();
    EXPECT_FALSE(dialog.exportButton()->isEnabled());
    dialog.box(CExportDlg::kSong)->click();
    EXPECT_TRUE(dialog.exportButton()->isEnabled());
    dialog.box(CExportDlg::kSong)->click();
    EXPECT_FALSE(dialog.exportButton()->isEnabled());
}

TEST_F(ExportDlgTest, ClearingFolderOrFileDisablesExportAndExtraKeysDoNot) {
    CExportDlg dialog;
    dialog.OnInitDialog();
    dialog.folderEdit()->clear();
    EXPECT_FALSE(dialog.exportButton()->isEnabled());
    // The folder is filled again first, so that the empty file name alone accounts for the next
    // refusal.
    dialog.folderEdit()->setText("/x");
    dialog.fileEdit()->clear();
    EXPECT_FALSE(dialog.exportButton()->isEnabled());
    dialog.fileEdit()->setText("y");
    dialog.extraKeysEdit()->setText("");
    EXPECT_TRUE(dialog.exportButton()->isEnabled());
}

TEST_F(ExportDlgTest, ExportStoresTheAnswersAndAsksBeforeOverwriting) {
    const CString out = root_.path() + "/out";
    fs::create_directories(out.str());
    CExportDlg dialog;
    dialog.OnInitDialog();
    dialog.folderEdit()->setText(q(out));
    dialog.fileEdit()->setText("tags");
    dialog.extraKeysEdit()->setText("TCOM, TPE2");
    // All boxes begin checked, so this click clears Year: the stored bits become 0x6FF - 0x040 =
    // 0x6BF.
    dialog.box(CExportDlg::kYear)->click();
    dialog.OnOK();
    EXPECT_EQ(prompter_.count(), 0u);
    EXPECT_FALSE(dialog.showAgain);
    EXPECT_TRUE(dialog.exportWanted);
    // The folder was entered without a closing slash and is stored with one, so a file name can be
    // appended directly.
    EXPECT_EQ(regString("ExpDir"), out + "/");
    EXPECT_EQ(regString("ExpFile"), "tags");
    EXPECT_EQ(regString("ExpExtraKeys"), "TCOM, TPE2");
    EXPECT_EQ(regDword("ExpBools", 0), 0x6BFu);
    EXPECT_EQ(dialog.options().folder, out + "/");
    EXPECT_EQ(dialog.options().year, 0);

    // Only the .htm exists: the question names it; Cancel brings the dialog back.
    TempDir::write(out + "/tags.htm", "old");
    // An answer of 0 declines the overwrite and 1 accepts it.
    prompter_.addAnswer(0);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.folderEdit()->text(), q(out + "/"));
    dialog.OnOK();
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().caption, "Confirm overwrite?");
    EXPECT_EQ(prompter_.last().text,
              "The file:\r\n\r\n" + out + "/tags.htm\r\n\r\nexists. Overwrite?");
    EXPECT_TRUE(dialog.showAgain);
    // Both exist: the .csv is named; OK goes on.
    TempDir::write(out + "/tags.csv", "old");
    prompter_.addAnswer(1);
    dialog.OnInitDialog();
    dialog.OnOK();
    EXPECT_EQ(prompter_.last().text,
              "The file:\r\n\r\n" + out + "/tags.csv\r\n\r\nexists. Overwrite?");
    EXPECT_FALSE(dialog.showAgain);
    // Cancel in the dialog ends the command without export and stores nothing.
    dialog.OnInitDialog();
    dialog.fileEdit()->setText("other");
    dialog.OnCancel();
    EXPECT_FALSE(dialog.exportWanted);
    EXPECT_EQ(regString("ExpFile"), "tags");
}

TEST_F(ExportDlgTest, BrowseTakesTheChosenFolderAndCancelKeepsTheOld) {
    CExportDlg dialog;
    dialog.OnInitDialog();
    const QString before = dialog.folderEdit()->text();
    CString lastTitle;
    CString answer;
    // The factory captures answer by reference, so each Browse sees its current value: empty and
    // therefore cancelled the first time, a folder the second.
    dialog.setFolderChooserFactory([&] {
        auto chooser = std::make_unique<FakeChooser>(answer);
        return std::unique_ptr<FolderChooser>(std::move(chooser));
    });
    dialog.OnBrowse();
    EXPECT_EQ(dialog.folderEdit()->text(), before);
    answer = "/media/usb";
    dialog.OnBrowse();
    EXPECT_EQ(dialog.folderEdit()->text(), "/media/usb");
}

// What the dialog hands over writes both files with the shipped template.
class ExportRunTest : public ExportDlgTest {
protected:
    // The songs go in out of track order, with markup, quotes and an accented letter in their
    // tags, to exercise the escaping. They make two albums and three songs, the numbers the HTML
    // counts rely on.
    ExportRunTest() {
        add("Rock", "Zed <b>&</b>", "Live \"1\"", "Two", "/m/2", "2", "275000");
        add("Rock", "Zed <b>&</b>", "Live \"1\"", "One", "/m/1", "1", "59999");
        add("Jazz", "Blue", "Night", "Café <i>", "/m/c", "3", "1000");
    }
    void add(const char* genre, const char* artist, const char* album, const char* title,
             const char* file, const char* track, const char* length) {
        SongPtr s = song({genre, artist, album, title, file, track, "1999", length});
        lib_->library().addSong(s);
    }
    // Goes through the stored settings and a real dialog instead of filling the structure by hand,
    // so the export gets just what OK would hand over, closing slash included.
    ExportOptions optionsFor(const CString& folder) {
        setRegString("ExpDir", folder);
        setRegString("ExpFile", "lib");
        CExportDlg dialog;
        dialog.OnInitDialog();
        dialog.OnOK();
        EXPECT_TRUE(dialog.exportWanted);
        return dialog.options();
    }
};

TEST_F(ExportRunTest, CsvAndHtmlAreWrittenWithTagTextsEscaped) {
    const CString out = root_.path() + "/out";
    lib_->preExport(optionsFor(out));
    EXPECT_EQ(prompter_.count(), 0u);
    const std::string csv = TempDir::read(out + "/lib.csv");
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "\"Genre\",\"Artist\",\"Album\",\"Title\",\"Track\",\"Length\",\"Year\",\"File\"");
    // CSV doubles the quotes inside a field, so Live "1" becomes "Live ""1""", while the angle
    // brackets and the ampersand stay as they are.
    EXPECT_NE(csv.find("\"Rock\",\"Zed <b>&</b>\",\"Live \"\"1\"\"\",\"One\",\"1\""),
              std::string::npos);
    const std::string html = TempDir::read(out + "/lib.htm");
    // Kept beside the screenshots for a person to open in a browser.
    const fs::path kept = fs::current_path() / "screenshots";
    fs::create_directories(kept);
    fs::copy_file((out + "/lib.htm").str(), kept / "export-sample.htm",
                  fs::copy_options::overwrite_existing);
    // No template marker may survive, and no tag text may reach the page as live markup.
    EXPECT_EQ(html.find("<JV-"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    EXPECT_NE(html.find("Zed &lt;b&gt;&amp;&lt;/b&gt; &mdash; Live &quot;1&quot; (Rock)"),
              std::string::npos);
    // The length is in milliseconds and is cut, not rounded: 59999 gives 00:59.
    EXPECT_NE(html.find("<td>1</td><td>One</td><td>00:59</td><td>1999</td><td>/m/1</td>"),
              std::string::npos);
    EXPECT_NE(html.find("Café &lt;i&gt;"), std::string::npos);
    // The template's own elements come out balanced: one page, one table an album, one row
    // a song.
    auto count = [&html](const std::string& tag) {
        // The search resumes one character after each hit. The opening tag does not match inside
        // the closing one, so the two can be counted separately.
        size_t n = 0;
        for (size_t at = html.find(tag); at != std::string::npos; at = html.find(tag, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<table>"), 2u);
    EXPECT_EQ(count("</table>"), 2u);
    EXPECT_EQ(count("<tr>"), 3u);
    EXPECT_EQ(count("</tr>"), 3u);
    EXPECT_EQ(count("<html>"), 1u);
    EXPECT_EQ(count("</html>"), 1u);
}

TEST_F(ExportRunTest, AReadOnlyOrFullPlaceAndABadTemplateAreReportedAndWriteNothing) {
    {
        // The folder cannot be made inside a file.
        TempDir::write(root_.path() + "/plain", "x");
        // The dialog accepts this folder without trying it; the failure appears only when
        // preExport needs to create it.
        lib_->preExport(optionsFor(root_.path() + "/plain/out"));
        ASSERT_EQ(prompter_.count(), 1u);
        EXPECT_EQ(prompter_.last().text, "Folder is unwriteable " + root_.path() + "/plain/out/");
    }
    {
        // A full disk: the export file cannot be written.
        prompter_.clear();
        if (fs::exists("/dev/full")) {
            const CString out = root_.path() + "/full";
            fs::create_directories(out.str());
            // Writes to /dev/full fail with "no space left", so a link under the export's file
            // name acts as a full disk. Systems without that device skip this part.
            fs::create_symlink("/dev/full", (out + "/lib.csv").str());
            ExportOptions options = optionsFor(out);
            lib_->preExport(options);
            EXPECT_GE(prompter_.count(), 1u);
        }
    }
    {
        prompter_.clear();
        const CString bad = root_.path() + "/bad.txt";
        // The template has one marker but lacks <JV-SONGS>, which the message has to name.
        TempDir::write(bad, "<html><JV-HEAD-END-ALBUM-BEGIN> no more markers</html>");
        setRegString("ExpHtmlTmpl", bad);
        const CString out = root_.path() + "/out2";
        lib_->preExport(optionsFor(out));
        ASSERT_EQ(prompter_.count(), 1u);
        EXPECT_EQ(prompter_.last().text, bad + " is no export template: <JV-SONGS> missing.");
        // The CSV needs no template, yet it must not be left behind either: a bad template stops
        // the whole export.
        EXPECT_FALSE(fs::exists((out + "/lib.csv").str()));
        EXPECT_FALSE(fs::exists((out + "/lib.htm").str()));
    }
}

}  // namespace

namespace {

TEST_F(ExportDlgTest, ADeclinedOverwriteShowsTheDialogAgainWithTheValuesJustEntered) {
    const CString out = root_.path() + "/again";
    fs::create_directories(out.str());
    TempDir::write(out + "/mine.csv", "old");
    prompter_.addAnswer(0);
    CExportDlg dialog;
    int showings = 0;
    // This action is kept under a name because the loop below arms it again for each further
    // showing. The folder it expects already has its closing slash, since the values are stored
    // before the overwrite question.
    std::function<void(CExportDlg&)> second = [&](CExportDlg& shown) {
        ++showings;
        EXPECT_EQ(shown.folderEdit()->text(), q(out + "/"));
        EXPECT_EQ(shown.fileEdit()->text(), "mine");
        shown.OnCancel();
    };
    whenModal<CExportDlg>([&](CExportDlg& shown) {
        ++showings;
        shown.folderEdit()->setText(q(out));
        shown.fileEdit()->setText("mine");
        shown.exportButton()->click();
    });
    // The opener's loop.
    dialog.DoModal();
    // The second showing ends in Cancel, which must leave showAgain false, or this loop would not
    // end.
    while (dialog.showAgain) {
        whenModal<CExportDlg>(second);
        dialog.DoModal();
    }
    EXPECT_EQ(showings, 2);
    EXPECT_FALSE(dialog.exportWanted);
    // Neither the declined question nor the Cancel may touch the existing file.
    EXPECT_EQ(TempDir::read(out + "/mine.csv"), "old");
}

}  // namespace
