// The CSV and HTML exports of a small library, compared with the whole expected files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library/MusicLib.h"
#include "tests/library/LibraryFixture.h"
#include "util/WindowlessProgressDialog.h"

namespace {

namespace fs = std::filesystem;

// The markers cut the template into four pieces: head, album block, song row and foot. The song
// rows of an album go in where <JV-SONGS> stands, and the foot follows the last album. The
// brackets and "[end]" are plain text that makes the edges of each album block visible in the
// output.
const char* const kTemplate =
    "<html><JV-GENRE-LIST>|<JV-ARTIST-LIST>\n<JV-HEAD-END-ALBUM-BEGIN>"
    "[<JV-GENRE-ANCHOR><JV-ARTIST-ANCHOR><JV-GENRE>/<JV-ARTIST>/<JV-ALBUM>]<JV-SONGS>"
    "[end]<JV-ALBUM-END-SONG-BEGIN>"
    "<JV-TRACK>.<JV-SONG> <JV-LENGTH> <JV-YEAR><JV-SONG-END></html>";

// Aborts once the position reaches a chosen value.
class AbortingDialog : public WindowlessProgressDialog {
public:
    AbortingDialog(BOOL allowAbort, int at) : WindowlessProgressDialog(allowAbort), at(at) {}
    // The base class handles the position first; the abort is then raised at the chosen value or
    // any later one, so a step that jumps past it still aborts.
    void setPos(int pos) override {
        WindowlessProgressDialog::setPos(pos);
        if (pos >= at)
            aborted = 1;
    }
    int at;
};

class ExportTest : public LibraryFixture {
protected:
    // The registry value is set before init so that the library opens in the test's own data
    // folder. The songs go in out of genre and track order, so the expected files also prove the
    // sorting.
    ExportTest() {
        setRegString("DbLocation", dataDir());
        lib.init(1);
        add("rock", "Zed", "Live", "Two", "/m/2", "2", "275000");
        add("rock", "Zed", "Live", "Ten", "/m/10", "10", "3723000");
        add("rock", "Zed", "Live", "One \"quoted\"", "/m/1", "1", "59999");
        add("Pop", "<b>Bad & Co</b>", "Hits", "Zero", "/m/z", "", "0");
        add("Pop", "<b>Bad & Co</b>", "Hits", "NoLen", "/m/n", "", "");
        add("Hard Rock", "Axe", "Riffs", "Solo", "/m/s", "3", "1000");
        TempDir::write(root_.path() + "/t.htm", kTemplate);
        options.folder = root_.path() + "/out/";
        options.fileName = "lib";
        options.templatePath = root_.path() + "/t.htm";
    }
    // This body runs before the member lib is destroyed, so lib is torn down with its dirty mark
    // cleared.
    ~ExportTest() override { lib.library().dirty = 0; }

    // The length is in milliseconds and is set before the song joins the library. Every song gets
    // the year 1999.
    void add(const char* genre, const char* artist, const char* album, const char* title,
             const char* file, const char* track, const char* length) {
        SongPtr s = song(genre, artist, album, title, file, track, "1999");
        s->set("TLEN", length);
        lib.library().addSong(s);
    }
    std::string out(const char* ext) const {
        return TempDir::read(root_.path() + "/out/lib." + ext);
    }

    mdb::MusicLib lib;
    ExportOptions options;
};

}  // namespace

// Tracks sort as numbers: 1, 2, 10, where text order would give 1, 10, 2. Zero and NoLen have no
// track and keep the order they were added in. A quote inside a field is doubled.
TEST_F(ExportTest, CsvListsTheChosenColumnsQuoted) {
    options.genre = options.song = options.track = options.csv = 1;
    lib.preExport(options);
    EXPECT_EQ(out("csv"),
              "\"Genre\",\"Title\",\"Track\"\r\n"
              "\"Hard Rock\",\"Solo\",\"3\"\r\n"
              "\"Pop\",\"Zero\",\"\"\r\n"
              "\"Pop\",\"NoLen\",\"\"\r\n"
              "\"rock\",\"One \"\"quoted\"\"\",\"1\"\r\n"
              "\"rock\",\"Two\",\"2\"\r\n"
              "\"rock\",\"Ten\",\"10\"\r\n");
    EXPECT_FALSE(fs::exists((root_.path() + "/out/lib.htm").str()));
    EXPECT_TRUE(logHas("exported 6 songs"));
}

TEST_F(ExportTest, HtmlFillsTheTemplateWithEscapedTextsAndSafeAnchors) {
    // The year is not chosen, so its marker stays in the output as it is, while genre, artist and
    // album are filled in without being chosen.
    options.song = options.track = options.length = options.html = 1;
    lib.preExport(options);
    // In an anchor a space is dropped and a special character becomes a dot and its hex code, so
    // "&" gives ".26". The link in the head must use the same spelling or it would lead nowhere.
    const std::string badAnchor = "<a name=\".3Cb.3EBad.26Co.3C.2Fb.3E\">";
    // Lengths are cut to whole seconds, not rounded: 59999 gives 00:59 and 275000 gives 04:35.
    // Hours appear only when needed, as in 01:02:03 for 3723000. A length of "0" stays 0 and an
    // empty one prints nothing.
    EXPECT_EQ(out("htm"),
              "<html><a href=\"#HardRock\">Hard Rock</a>&nbsp&nbsp&nbsp "
              "<a href=\"#Pop\">Pop</a>&nbsp&nbsp&nbsp <a href=\"#rock\">rock</a>&nbsp&nbsp&nbsp |"
              "\r\n\r\n<p><a name=\"HardRock\"><h4>Hard Rock</h4>&nbsp&nbsp&nbsp "
              "<a href=\"#Axe\">Axe</a>&nbsp&nbsp&nbsp "
              "\r\n\r\n<p><a name=\"Pop\"><h4>Pop</h4>&nbsp&nbsp&nbsp "
              "<a href=\"#.3Cb.3EBad.26Co.3C.2Fb.3E\">&lt;b&gt;Bad &amp; Co&lt;/b&gt;</a>"
              "&nbsp&nbsp&nbsp "
              "\r\n\r\n<p><a name=\"rock\"><h4>rock</h4>&nbsp&nbsp&nbsp "
              "<a href=\"#Zed\">Zed</a>&nbsp&nbsp&nbsp \n\r\n"
              "[<a name=\"HardRock\"><a name=\"Axe\">Hard Rock/Axe/Riffs]\r\n"
              "3.Solo 00:01 <JV-YEAR>\r\n[end]\r\n"
              "[<a name=\"Pop\">" +
                  badAnchor +
                  "Pop/&lt;b&gt;Bad &amp; Co&lt;/b&gt;/Hits]\r\n"
                  ".Zero 0 <JV-YEAR>\r\n.NoLen  <JV-YEAR>\r\n[end]\r\n"
                  "[<a name=\"rock\"><a name=\"Zed\">rock/Zed/Live]\r\n"
                  "1.One &quot;quoted&quot; 00:59 <JV-YEAR>\r\n2.Two 04:35 <JV-YEAR>\r\n"
                  "10.Ten 01:02:03 <JV-YEAR>\r\n[end]\r\n</html>\r\n");
}

TEST_F(ExportTest, BadFoldersAndTemplatesAreReportedAndNothingIsWritten) {
    options.csv = options.html = options.song = 1;
    // A regular file stands where a parent folder is needed, so the folder cannot be created
    // whatever the user's rights.
    TempDir::write(root_.path() + "/file", "x");
    options.folder = root_.path() + "/file/sub/";
    lib.preExport(options);
    EXPECT_EQ(prompter_.last().caption, "Error");
    EXPECT_EQ(prompter_.last().text, "Folder is unwriteable " + root_.path() + "/file/sub/");
    options.folder = root_.path() + "/out/";
    TempDir::write(options.templatePath, "<html>no markers</html>");
    lib.preExport(options);
    EXPECT_NE(prompter_.last().text.Find("<JV-HEAD-END-ALBUM-BEGIN> missing"), -1);
    options.templatePath = root_.path() + "/none.htm";
    lib.preExport(options);
    EXPECT_EQ(prompter_.last().text, options.templatePath + " unreadable.");
    // The CSV needs no template, yet a bad template stops it too: the checks come before either
    // output is made.
    EXPECT_FALSE(fs::exists((root_.path() + "/out/lib.csv").str()));
}

TEST_F(ExportTest, AbortStopsBothFilesWhereTheyAre) {
    options.song = options.csv = options.html = 1;
    lib.setProgressDialogs([](BOOL allowAbort) {
        return std::unique_ptr<ProgressDialog>(new AbortingDialog(allowAbort, 1));
    });
    lib.preExport(options);
    // The first album is written; the position reaches 1 before the second album's songs.
    EXPECT_EQ(out("csv"), "\"Title\"\r\n\"Solo\"\r\n");
    const std::string html = out("htm");
    // The second album's opening text is already out when the abort takes effect, but the foot is
    // not.
    EXPECT_NE(html.find("[<a name=\"Pop\">"), std::string::npos);
    EXPECT_EQ(html.find("</html>"), std::string::npos);
    EXPECT_FALSE(logHas("exported"));
}

// A full disk (here /dev/full behind the output name) is reported in the box and the log,
// with its reason; the other file is written whole.
TEST_F(ExportTest, AFileThatCannotBeWrittenIsReported) {
    options.song = options.csv = options.html = 1;
    for (const char* full : {"csv", "htm"}) {
        SCOPED_TRACE(full);
        // Each round starts from an empty folder, so the link of the round before cannot spoil the
        // file that should now succeed.
        fs::remove_all((root_.path() + "/out").str());
        fs::create_directories((root_.path() + "/out").str());
        const CString fullPath = root_.path() + "/out/lib." + full;
        fs::create_symlink("/dev/full", fullPath.str());
        // The count taken beforehand shows that one failed file raises exactly one box.
        const size_t boxes = prompter_.boxes().size();
        lib.preExport(options);
        ASSERT_EQ(prompter_.boxes().size(), boxes + 1);
        EXPECT_EQ(prompter_.last().caption, "Error");
        EXPECT_EQ(prompter_.last().text,
                  fullPath + " is unwriteable.\r\nwrite " + fullPath + ": No space left on device");
        EXPECT_TRUE(logHas("The export could not write " + fullPath.str() + ":"));
        const std::string other = out(std::string(full) == "csv" ? "htm" : "csv");
        EXPECT_TRUE(other.ends_with("</html>\r\n") || other.ends_with("\"Ten\"\r\n")) << other;
    }
}
