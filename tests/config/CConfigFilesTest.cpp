/*
 * Exercises CConfigFiles, the General settings page, through the registry, the two list files in
 * the data folder, the callbacks to the player and the autostart entry. A page is used in rounds:
 * OnInitDialog opens one, the test changes public members, and OnOK, OnApply or OnCancel closes or
 * applies it. Several tests build a second object on the same store, either as a later start or as
 * another running instance. AutostartEntry is also tested by itself at the end.
 */
#include "config/CConfigFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/AutostartEntry.h"
#include "platform/CArchive.h"
#include "tests/config/ConfigFixture.h"
#include "tests/util/FullDiskRegistry.h"
#include "util/FileUtil.h"
#include "util/KVMap.h"
#include "util/SettingsAlert.h"

namespace {

class FilesTest : public ConfigFixture {
protected:
    FilesTest() {
        CallbackLog::reset();
        callbacks_ = CallbackLog::record();
    }

    // Builds the array type the page works with from a plain list; order and duplicates are kept,
    // so a test can feed in unsorted input.
    static CStringArray array(std::initializer_list<const char*> items) {
        CStringArray out;
        for (const char* item : items) out.Add(item);
        return out;
    }
    static std::vector<CString> toVector(const CStringArray& a) {
        std::vector<CString> out;
        for (int i = 0; i < a.GetSize(); ++i) out.push_back(a[i]);
        return out;
    }
    static std::string archive(std::initializer_list<const char*> items) {
        // Expected contents made by the encoder the program itself has. The exact bytes are pinned
        // down in FolderListsAreWrittenInTheArchiveFormAndReadBack.
        return CArchive::Encode(array(items));
    }
    // The raw file, for checks that a value is really absent or that nothing at all was rewritten.
    std::string registryText() const { return TempDir::read(path("config/registry")); }

    PlayerCallbacks callbacks_;
};

// Answers each showing from a script: the button and the paths chosen.
class ScriptedChooser : public FolderChooser {
public:
    // Each pair is one showing: the button that closes the dialog and the paths it then reports.
    explicit ScriptedChooser(std::vector<std::pair<int, std::vector<CString>>> answers)
        : answers_(std::move(answers)) {}

    void setStartFolder(const CString& folder) override { start = folder; }
    void setShowFiles(BOOL show) override { showFiles = show; }
    void setTitle(const CString& text) override { title = text; }
    void setPrompt(const CString& text) override { prompt = text; }
    int DoModal() override {
        // Noted before the script is consulted, so a showing beyond its end is recorded too.
        prompts.push_back(prompt);
        // When the script has run out the dialog is cancelled. This ends a caller that keeps
        // asking after an unsuitable folder.
        if (shown >= answers_.size())
            return IDCANCEL;
        return answers_[shown++].first;
    }
    void getSelection(CStringList& paths) override {
        paths.RemoveAll();
        // Belongs to the answer DoModal has just handed out, hence shown - 1. It must not be
        // called before a showing was answered, as the index would wrap around at 0.
        for (const CString& p : answers_[shown - 1].second) paths.AddTail(p);
    }

    CString start;
    CString title;
    CString prompt;
    // Starts as TRUE so that a test can see the page turn it off.
    BOOL showFiles = TRUE;
    size_t shown = 0;
    std::vector<CString> prompts;

private:
    std::vector<std::pair<int, std::vector<CString>>> answers_;
};

}  // namespace

TEST_F(FilesTest, TheFirstStartPicksTheDataFolderAndWritesDbLocation) {
    EXPECT_EQ(regString("DbLocation"), "<none>");
    {
        CConfigFiles files(&callbacks_);
        EXPECT_EQ(files.m_dbLocation, dataDir());
        // m_storedDbLocation is what the registry holds and m_dbLocation what is in force; after a
        // first start they agree.
        EXPECT_EQ(files.m_storedDbLocation, dataDir());
        EXPECT_EQ(regString("DbLocation"), dataDir());
        EXPECT_TRUE(FileUtil::IsDirectory(dataDir()));
        // The player is told the folder once, at the moment it is picked. The later start below
        // finds it stored and makes no call.
        EXPECT_EQ(CallbackLog::calls, "setDbLocation " + dataDir().str() + ";");
    }
    EXPECT_NE(registryText().find("\"DbLocation\"=\"" + dataDir().str() + "\""), std::string::npos);
    CallbackLog::reset();
    CConfigFiles again(&callbacks_);
    EXPECT_EQ(again.m_dbLocation, dataDir());
    EXPECT_EQ(CallbackLog::calls, "");
    // Without a callback record the first start works the same.
    setString("DbLocation", "");
    CConfigFiles alone(nullptr);
    EXPECT_EQ(alone.m_dbLocation, dataDir());
}

TEST_F(FilesTest, EveryRegistryValueIsReadWithItsDefaultAndWrittenBack) {
    // A stored folder keeps the first-start choice out of this test.
    setString("DbLocation", path("data"));
    {
        CConfigFiles files(&callbacks_);
        EXPECT_EQ(files.m_hideGenre, 0);
        EXPECT_EQ(files.m_replayGain, 0);
        EXPECT_EQ(files.m_displayComments, 0);
        EXPECT_EQ(files.m_replayGainMultiplier, "2.0");
        EXPECT_DOUBLE_EQ(files.getReplayGainMultiplier(), 2.0);
        EXPECT_EQ(files.m_runAtStartup, 0);
        EXPECT_EQ(files.getAlbumSortAlpha(), 0);
        EXPECT_EQ(files.m_logging, 1);
        files.StoreReg();
    }
    const std::string text = registryText();
    for (const char* line : {"\"DbLocation\"=\"", "\"HideGenre\"=dword:00000000",
                             "\"ReplayGain\"=dword:00000000", "\"DisplayComments\"=dword:00000000",
                             "\"ReplayGainMultiplier\"=\"2.0\"", "\"RunAtStartup\"=dword:00000000",
                             "\"AlbumSort\"=dword:00000000", "\"Logging\"=dword:00000001"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // regDword gives 0xDEADBEEF for a value that is not there, so this says that StoreReg left
    // Volume alone while replay gain is off.
    EXPECT_EQ(regDword("Volume"), 0xDEADBEEFu);

    // Stored values out of range, or of the wrong type, read as the defaults, each said once in
    // the log; storing everything puts sound values in their place.
    setDword("HideGenre", 5);
    setDword("ReplayGain", 2);
    setString("DisplayComments", "1");
    // Text that is no number from its first character on; the whole value is refused and 2.0 is
    // used.
    setString("ReplayGainMultiplier", "x1.5");
    setDword("AlbumSort", 7);
    setDword("Logging", 3);
    // Has to be judged as unsigned: the log shows 4294967295 and not -1.
    setDword("RunAtStartup", 0xFFFFFFFF);
    // A value within its range among the bad ones: it must be kept and must not appear in the log.
    setDword("ResumePlaying", 1);
    {
        CConfigFiles files(&callbacks_);
        EXPECT_EQ(files.m_hideGenre, 0);
        EXPECT_EQ(files.m_replayGain, 0);
        EXPECT_EQ(files.m_displayComments, 0);
        EXPECT_EQ(files.m_replayGainMultiplier, "2.0");
        EXPECT_DOUBLE_EQ(files.getReplayGainMultiplier(), 2.0);
        EXPECT_EQ(files.getAlbumSortAlpha(), 0);
        // The default for Logging is 1, so a bad value does not switch the log off.
        EXPECT_EQ(files.m_logging, 1);
        EXPECT_EQ(files.m_runAtStartup, 0);
        EXPECT_EQ(files.m_resumePlaying, 1);
        files.StoreReg();
    }
    // The whole list is compared, so an extra line, a repeated one or another order fails the
    // test. The order is the one in which the values are read.
    EXPECT_EQ(log_.linesStarting("Settings: "),
              (std::vector<std::string>{
                  "Settings: HideGenre = 5 is out of range (0..1); 0 is used",
                  "Settings: ReplayGain = 2 is out of range (0..1); 0 is used",
                  "Settings: DisplayComments = \"1\" is out of range (0..1); 0 is used",
                  "Settings: ReplayGainMultiplier = \"x1.5\" is out of range (0..10); 2.0 is used",
                  "Settings: RunAtStartup = 4294967295 is out of range (0..1); 0 is used",
                  "Settings: AlbumSort = 7 is out of range (0..1); 0 is used",
                  "Settings: Logging = 3 is out of range (0..1); 1 is used"}));
    // StoreReg has replaced the bad values, so the next start has nothing to complain about.
    EXPECT_EQ(regDword("HideGenre"), 0u);
    EXPECT_EQ(regDword("ReplayGain"), 0u);
    EXPECT_EQ(regDword("DisplayComments"), 0u);
    EXPECT_EQ(regString("ReplayGainMultiplier"), "2.0");
    EXPECT_EQ(regDword("AlbumSort"), 0u);
    EXPECT_EQ(regDword("Logging"), 1u);
    EXPECT_EQ(regDword("RunAtStartup"), 0u);
    EXPECT_EQ(regString("DbLocation"), path("data"));

    // The multiplier as typed on the page is checked where it is taken as a number.
    CConfigFiles typed(&callbacks_);
    for (const auto& [text, number] : std::initializer_list<std::pair<const char*, double>>{
             {"1.5", 1.5}, {" 0 ", 0}, {"10", 10}, {"1e308", 2}, {"-1", 2}, {"nan", 2}, {"", 2}}) {
        // Set directly in the member, past the check made when the registry is read. 1e308 is a
        // proper number but above 10, and nan lies in no range, so both give 2; blanks around a 0
        // do no harm.
        typed.m_replayGainMultiplier = text;
        EXPECT_DOUBLE_EQ(typed.getReplayGainMultiplier(), number) << text;
    }
}

TEST_F(FilesTest, TurningReplayGainOnSetsTheVolumeAtEveryOk) {
    setString("DbLocation", path("data"));
    CConfigFiles files(&callbacks_);
    files.OnInitDialog();
    files.m_replayGain = 1;
    files.OnOK();
    EXPECT_EQ(regDword("Volume"), 75u);
    setDword("Volume", 40);
    files.OnInitDialog();
    // Nothing was changed in this round, yet the volume returns to 75: what matters is that replay
    // gain is on, not that it was just switched on.
    files.OnOK();
    EXPECT_EQ(regDword("Volume"), 75u);
    setDword("Volume", 40);
    files.OnInitDialog();
    // Cancel must not touch the volume, although replay gain is on.
    files.OnCancel();
    EXPECT_EQ(regDword("Volume"), 40u);
    EXPECT_EQ(files.m_replayGain, 1);
}

TEST_F(FilesTest, FolderListsAreWrittenInTheArchiveFormAndReadBack) {
    setString("DbLocation", path("data"));
    std::filesystem::create_directories(path("data").str());
    // 300 bytes with the slash, enough to need the long length form.
    const std::string longName = "/" + std::string(299, 'x');
    {
        CConfigFiles files(&callbacks_);
        // The list is put in order, the duplicate goes, and /music/rock disappears because /music
        // already covers it.
        files.addFolders(array({"/music/rock", "/music", "/other", "/music"}));
        // A 16-bit count of 2, low byte first, then each name after its length byte: 2 + 7 + 7 =
        // 16. The length is passed to the string because the text holds a zero byte, where it
        // would otherwise end.
        EXPECT_EQ(TempDir::read(path("data/Jukovant.jvdirs")),
                  std::string("\x02\x00\x06/music\x06/other", 16));
        // Both lists are written together; this one has a count of 0 and no entries.
        EXPECT_EQ(TempDir::read(path("data/Jukovant.jvexs")), std::string("\x00\x00", 2));
        files.addExcludes(array({longName.c_str(), "/music/rock/bad.mp3"}));
        const std::string excludes = TempDir::read(path("data/Jukovant.jvexs"));
        EXPECT_EQ(excludes, archive({"/music/rock/bad.mp3", longName.c_str()}));
        // A name of 255 bytes or more has the long length form: 0xFF, then 16 bits.
        ASSERT_GT(excludes.size(), 25u);
        // Count 2, then 0x13 = 19, the length of /music/rock/bad.mp3, which sorts before the long
        // name.
        EXPECT_EQ(excludes.substr(0, 3), std::string("\x02\x00\x13", 3));
        // The second entry starts at 2 + 1 + 19 = 22. Its length is 0x012C = 300, low byte first.
        EXPECT_EQ(excludes.substr(22, 3), std::string("\xff\x2c\x01", 3));
    }
    CConfigFiles files(&callbacks_);
    EXPECT_EQ(toVector(files.m_folders), (std::vector<CString>{"/music", "/other"}));
    EXPECT_EQ(toVector(files.m_excludes),
              (std::vector<CString>{"/music/rock/bad.mp3", longName.c_str()}));
    // Removing writes the file at once, without an OK.
    files.removeFolders(array({"/music"}));
    EXPECT_EQ(toVector(files.m_folders), (std::vector<CString>{"/other"}));
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvdirs")), archive({"/other"}));
}

TEST_F(FilesTest, TheOldRegistryFolderListIsMovedIntoTheFileOnce) {
    setString("DbLocation", path("data"));
    std::filesystem::create_directories(path("data").str());
    setDword("NumDirs", 3);
    setString("Dir_00", "/b/music");
    setString("Dir_01", "");
    setString("Dir_02", "/a/music");
    // Lies beyond the count of 3, so it is not taken into the list, but it has to be removed with
    // the rest of the old form.
    setString("Dir_50", "/stale");
    CConfigFiles files(&callbacks_);
    // In the order of the names, not of the registry values.
    EXPECT_EQ(toVector(files.m_folders), (std::vector<CString>{"/a/music", "/b/music"}));
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvdirs")), archive({"/a/music", "/b/music"}));
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvexs")), archive({}));
    const std::string text = registryText();
    EXPECT_EQ(text.find("NumDirs"), std::string::npos) << text;
    EXPECT_EQ(text.find("Dir_"), std::string::npos) << text;

    // A count far beyond the old form's hundred values does not send the reading on and on.
    std::filesystem::remove(path("data/Jukovant.jvdirs").str());
    setDword("NumDirs", 0xFFFFFFFF);
    // The last of the hundred possible names. Finding it shows that the reading goes as far as 99
    // although values in between are missing.
    setString("Dir_99", "/last");
    CConfigFiles huge(&callbacks_);
    EXPECT_EQ(toVector(huge.m_folders), (std::vector<CString>{"/last"}));
}

TEST_F(FilesTest, DamagedFolderListsAreKeptAsideReportedAndNeverOverwritten) {
    setString("DbLocation", path("data"));
    std::filesystem::create_directories(path("data").str());
    const std::string folders = archive({"/music", "/more music"});
    // The count still says 2, but the second name ends three bytes early.
    const std::string cut = folders.substr(0, folders.size() - 3);
    TempDir::write(path("data/Jukovant.jvdirs"), cut);
    TempDir::write(path("data/Jukovant.jvexs"), "garbage that is no list");

    CConfigFiles files(&callbacks_);
    // The first entry was intact, yet the list stays empty: a damaged file is refused as a whole,
    // not read in part.
    EXPECT_EQ(files.m_folders.GetSize(), 0);
    EXPECT_EQ(files.m_excludes.GetSize(), 0);
    // One box for each damaged list, the folders first.
    ASSERT_EQ(prompter_.count(), 2u);
    const MessageBoxRequest box = prompter_.boxes()[0];
    EXPECT_EQ(box.title, "Jukovant Error");
    EXPECT_TRUE(box.logText);
    EXPECT_EQ(box.text, "The list of music folders in\r\n" + path("data/Jukovant.jvdirs") +
                            "\r\nis damaged and cannot be read. It was kept as\r\n" +
                            path("data/Jukovant.jvdirs.damaged") +
                            "\r\nAdd the lost entries again in Settings/General.");
    EXPECT_NE(prompter_.boxes()[1].text.Find("list of excluded files and folders"), -1);
    EXPECT_NE(logText().find("is damaged and cannot be read"), std::string::npos);
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvdirs.damaged")), cut);
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvexs.damaged")), "garbage that is no list");

    files.addFolders(array({"/new"}));
    // The damaged file was moved away, so its name is free for a new list. The copy keeps its
    // text, and the lost entries can still be looked up there.
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvdirs")), archive({"/new"}));
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvdirs.damaged")), cut);

    // When the damaged file cannot be set aside, no write replaces it.
    TempDir::write(path("data/Jukovant.jvdirs"), cut);
    std::filesystem::remove(path("data/Jukovant.jvdirs.damaged").str());
    // A folder with something in it cannot be replaced by renaming a file onto it. The copy made
    // earlier is removed first, since no folder can be made under its name.
    std::filesystem::create_directories(path("data/Jukovant.jvdirs.damaged/in the way").str());
    prompter_.clear();
    files.ReadFolders();
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_NE(prompter_.last().text.Find("It is left as it is and will not be changed."), -1);
    files.addFolders(array({"/newer"}));
    // Both ways of writing the lists are tried, the immediate one of addFolders and the complete
    // one of StoreReg; neither may touch the file.
    files.StoreReg();
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvdirs")), cut);
    EXPECT_NE(logText().find("Not written, the damaged file is kept:"), std::string::npos);
}

TEST_F(FilesTest, FoldersOfAnotherDataFolderLeaveTheOwnListsAlone) {
    setString("DbLocation", path("data"));
    std::filesystem::create_directories(path("data").str());
    std::filesystem::create_directories(path("other").str());
    TempDir::write(path("data/Jukovant.jvdirs"), archive({"/own"}));
    TempDir::write(path("other/Jukovant.jvdirs"), archive({"/z", "/a"}));
    TempDir::write(path("other/Jukovant.jvexs"), archive({"/a/x"}));
    CConfigFiles files(&callbacks_);
    CStringArray folders;
    CStringArray excludes;
    // Reads the lists of another data folder into the caller's arrays. The members must not
    // change, or the next save would write foreign folders into the own list.
    files.getFolders(folders, excludes, path("other"));
    EXPECT_EQ(toVector(folders), (std::vector<CString>{"/a", "/z"}));
    EXPECT_EQ(toVector(excludes), (std::vector<CString>{"/a/x"}));
    EXPECT_EQ(files.m_dbLocation, path("data"));
    EXPECT_EQ(toVector(files.m_folders), (std::vector<CString>{"/own"}));
    files.getFolders(folders, excludes, "");
    EXPECT_EQ(toVector(folders), (std::vector<CString>{"/own"}));
    // The /a/x from the call before is gone, so the arrays are refilled and not added to.
    EXPECT_EQ(excludes.GetSize(), 0);
}

TEST_F(FilesTest, CancelAfterChoosingADataFolderHandsTheLibraryTheFolderInForce) {
    setString("DbLocation", path("data"));
    std::filesystem::create_directories(path("data").str());
    std::filesystem::create_directories(path("new/skins/JVClassic").str());
    // One line is enough here: the folder is accepted for having a skin in it, though the skin
    // lacks most of its values.
    TempDir::write(path("new/skins/JVClassic/SkinDef.jvsd"), "BorderWidth: 5\r\n");
    TempDir::write(path("data/Jukovant.jvdirs"), archive({"/old music"}));
    TempDir::write(path("new/Jukovant.jvdirs"), archive({"/new music"}));
    CallbackLog::reset(path("data"));
    CConfigFiles files(&callbacks_);

    files.OnInitDialog();
    // The first folder holds no skins, so the page asks again with the other prompt and gets the
    // second.
    ScriptedChooser chooser({{IDOK, {path("empty")}}, {IDOK, {path("new")}}});
    files.OnEditDataLocation(chooser);
    EXPECT_EQ(chooser.title, "Set location of Jukovant files");
    EXPECT_EQ(chooser.start, root_.path());
    EXPECT_FALSE(chooser.showFiles);
    EXPECT_EQ(chooser.prompts,
              (std::vector<CString>{"... where Jukovant's files, playlists, skins reside",
                                    "You must select a folder with Jukovant skins."}));
    EXPECT_EQ(files.m_dbLocation, path("new"));
    EXPECT_EQ(toVector(files.m_folders), (std::vector<CString>{"/new music"}));
    // The player hears of the new folder as soon as it is chosen, before any OK. This is why
    // Cancel has to call it again with the old one.
    EXPECT_EQ(CallbackLog::dbLocation, path("new"));
    EXPECT_TRUE(files.isModified());

    files.OnCancel();
    EXPECT_EQ(files.m_dbLocation, path("data"));
    EXPECT_EQ(CallbackLog::dbLocation, path("data"));
    // The registry was not changed by the choice and still names the folder that Cancel returns
    // to.
    EXPECT_EQ(regString("DbLocation"), path("data"));
    EXPECT_EQ(toVector(files.m_folders), (std::vector<CString>{"/old music"}));
    // Cancel reads the old lists back and must not write them into the folder that was just given
    // up.
    EXPECT_EQ(TempDir::read(path("new/Jukovant.jvdirs")), archive({"/new music"}));
    EXPECT_EQ(CallbackLog::calls.find("reinit"), std::string::npos);

    // Chosen again and confirmed: the main window re-initialises from the new folder.
    files.OnInitDialog();
    ScriptedChooser again({{IDOK, {path("new")}}});
    files.OnEditDataLocation(again);
    // Forgets the call made by the choice, so that what OK does by itself can be seen.
    CallbackLog::calls.clear();
    files.OnOK();
    EXPECT_EQ(CallbackLog::calls, "reinit;");
    EXPECT_EQ(regString("DbLocation"), path("new"));
    EXPECT_EQ(files.m_storedDbLocation, path("new"));
}

TEST_F(FilesTest, ChoosingNothingKeepsTheDataFolder) {
    setString("DbLocation", path("data"));
    CConfigFiles files(&callbacks_);
    CallbackLog::calls.clear();
    // Four ways to end without a usable folder. In the last the folder has no skins, the page asks
    // again, and the script has run out, which counts as Cancel.
    for (auto answers : std::vector<std::vector<std::pair<int, std::vector<CString>>>>{
             {{IDCANCEL, {}}}, {{IDOK, {}}}, {{IDOK, {""}}}, {{IDOK, {path("x")}}}}) {
        // New for each round, since a chooser uses up its script.
        ScriptedChooser chooser(answers);
        files.OnEditDataLocation(chooser);
        EXPECT_EQ(files.m_dbLocation, path("data"));
    }
    EXPECT_EQ(CallbackLog::calls, "");
    EXPECT_EQ(files.m_dbLocationChanged, 0);

    // With a skins folder of its own any folder will do.
    setString("SkinsDir", path("skins"));
    ScriptedChooser chooser({{IDOK, {path("anywhere")}}});
    files.OnEditDataLocation(chooser);
    EXPECT_EQ(files.m_dbLocation, path("anywhere"));
}

TEST_F(FilesTest, CancelReturnsToTheValuesOfTheLastOkNotToThoseOfTheStart) {
    setString("DbLocation", path("data"));
    CConfigFiles files(&callbacks_);
    files.OnInitDialog();
    files.m_logging = 0;
    files.m_hideGenre = 1;
    files.m_displayComments = 1;
    files.m_replayGainMultiplier = "3.0";
    files.m_albumSortAlpha = 1;
    // This OK makes the new values the ones that a later Cancel returns to.
    files.OnOK();
    EXPECT_EQ(regDword("Logging"), 0u);
    // The genre setting and the album order both changed. This flag reports that to whoever shows
    // the library.
    EXPECT_EQ(files.m_sortOrGenreChanged, 1);

    files.OnInitDialog();
    files.m_logging = 1;
    files.m_hideGenre = 0;
    files.m_displayComments = 0;
    // Within the range of 0 to 10, so the return to 3.0 must come from Cancel and not from the
    // check for bad values.
    files.m_replayGainMultiplier = "9.9";
    files.m_albumSortAlpha = 0;
    files.OnCancel();
    EXPECT_EQ(files.m_logging, 0);
    EXPECT_EQ(files.m_hideGenre, 1);
    EXPECT_EQ(files.m_displayComments, 1);
    EXPECT_EQ(files.m_replayGainMultiplier, "3.0");
    EXPECT_EQ(files.getAlbumSortAlpha(), 1);
    // The store is looked at too: Cancel must leave what the last OK wrote.
    EXPECT_EQ(regDword("Logging"), 0u);
    EXPECT_EQ(regDword("HideGenre"), 1u);
    EXPECT_EQ(regString("ReplayGainMultiplier"), "3.0");
    EXPECT_EQ(regDword("AlbumSort"), 1u);
}

TEST_F(FilesTest, TheAutostartEntryIsCreatedAndRemoved) {
    setString("DbLocation", path("data"));
    std::filesystem::create_directories(path("data").str());  // the lists are written too
    const CString entry = path("xdg-config/autostart/jukovant.desktop");
    CConfigFiles files(&callbacks_);
    files.m_runAtStartup = 1;
    files.StoreReg();
    ASSERT_TRUE(FileUtil::Exists(entry));
    EXPECT_EQ(TempDir::read(entry),
              AutostartEntry::text(platform::executablePath(), platform::executableDir()).str());
    EXPECT_EQ(regDword("RunAtStartup"), 1u);
    EXPECT_EQ(prompter_.count(), 0u);

    files.m_runAtStartup = 0;
    files.StoreReg();
    EXPECT_FALSE(FileUtil::Exists(entry));
    files.StoreReg();  // nothing to remove: silent
    EXPECT_EQ(prompter_.count(), 0u);

    // An autostart folder that cannot be made is reported.
    TempDir::write(path("blocker"), "a file");
    // The configuration folder is now a plain file, so no autostart folder can be made beneath it.
    ScopedEnv blocked("XDG_CONFIG_HOME", path("blocker").c_str());
    files.m_runAtStartup = 1;
    files.StoreReg();
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().title, "Jukovant ");
    EXPECT_EQ(prompter_.last().text, "Save failed!");
    EXPECT_TRUE(prompter_.last().logText);
    // The setting is stored even though the entry could not be written.
    EXPECT_EQ(regDword("RunAtStartup"), 1u);
}

TEST_F(FilesTest, AnOkThatCannotBeSavedSaysSoAndIsTriedAgainAtTheNextOk) {
    setString("DbLocation", path("data"));
    SettingsAlert::writeWorked();
    CConfigFiles files(&callbacks_);
    files.OnInitDialog();
    files.m_hideGenre = 1;
    files.m_logging = 0;
    {
        // The store refuses writes while this object lives. Its block ends before the second OK,
        // which can then succeed.
        FullDiskRegistry full;
        files.OnOK();
    }
    const CString reason = FullDiskRegistry::reason(path("config/registry"));
    ASSERT_EQ(prompter_.count(), 1u);  // one box for the whole page
    EXPECT_EQ(prompter_.last().title, "Jukovant Error");
    EXPECT_NE(prompter_.last().text.Find(reason), -1) << prompter_.last().text;
    // The box is shared, but each value that was lost has its own line in the log with the reason.
    EXPECT_NE(logText().find("Setting not saved: HideGenre: " + reason.str()), std::string::npos);
    EXPECT_NE(logText().find("Setting not saved: Logging: " + reason.str()), std::string::npos);
    // Not stored at all, as 0xDEADBEEF stands for a missing value.
    EXPECT_EQ(regDword("HideGenre"), 0xDEADBEEFu);
    EXPECT_EQ(files.m_hideGenre, 1);  // in force for this run all the same

    // Nothing new was changed, but what the store lacks is written at the next OK.
    files.OnInitDialog();
    // The member has not changed since OnInitDialog, so a comparison with the start of the round
    // would find nothing to do. The page has to remember what failed to reach the store.
    files.OnOK();
    EXPECT_EQ(regDword("HideGenre"), 1u);
    EXPECT_EQ(regDword("Logging"), 0u);
    EXPECT_EQ(prompter_.count(), 1u);
}

TEST_F(FilesTest, OkAndCancelWriteOnlyWhatTheUserChangedHere) {
    // Two instances of the program, both started before either saved anything.
    setString("DbLocation", path("data"));
    std::filesystem::create_directories(path("data").str());
    TempDir::write(path("data/Jukovant.jvdirs"), archive({"/old"}));
    // Both read the same state here. From now on each holds values that the other may make out of
    // date.
    CConfigFiles first(&callbacks_);
    CConfigFiles second(&callbacks_);

    first.OnInitDialog();
    first.m_hideGenre = 1;
    first.m_replayGainMultiplier = "3.0";
    // Added straight to the member, as the page does while it is open; OK sorts the list and
    // writes it.
    first.m_folders.Add("/new");
    first.OnOK();
    EXPECT_EQ(regDword("HideGenre"), 1u);
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvdirs")), archive({"/new", "/old"}));
    // A snapshot of the whole registry file, so that even a rewritten equal value in another place
    // would be noticed.
    const std::string saved = registryText();

    // OK and Cancel without changes leave the store and the lists exactly as they are.
    second.OnInitDialog();
    // The second instance still has HideGenre 0 and the list with /old alone. Writing these would
    // undo what the first has saved.
    second.OnOK();
    second.OnInitDialog();
    second.m_hideGenre = 1;
    // Compared by value with the start of the round, so a change that was taken back is no change.
    second.m_hideGenre = 0;  // changed and changed back
    second.OnCancel();
    EXPECT_EQ(registryText(), saved);
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvdirs")), archive({"/new", "/old"}));

    // A change of one value writes that value alone.
    second.OnInitDialog();
    second.m_logging = 0;
    // Apply follows the same rule as OK: it writes Logging and leaves the other instance's values
    // and list as they are.
    EXPECT_TRUE(second.OnApply());
    EXPECT_EQ(regDword("Logging"), 0u);
    EXPECT_EQ(regDword("HideGenre"), 1u);
    EXPECT_EQ(regString("ReplayGainMultiplier"), "3.0");
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvdirs")), archive({"/new", "/old"}));

    // Cancel read the lists again, so an edit here builds on the other instance's list.
    second.OnInitDialog();
    second.m_folders.Add("/mine");
    second.OnOK();
    EXPECT_EQ(TempDir::read(path("data/Jukovant.jvdirs")), archive({"/mine", "/new", "/old"}));
    EXPECT_EQ(regDword("HideGenre"), 1u);
}

TEST(AutostartEntryTest, PathAndQuoting) {
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(AutostartEntry::path(), "/cfg/autostart/jukovant.desktop");
    }
    {
        // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules demand, and
        // .config under HOME is used instead.
        ScopedEnv config("XDG_CONFIG_HOME", "relative/ignored");
        ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(AutostartEntry::path(), "/home/someone/.config/autostart/jukovant.desktop");
    }
    // The command is quoted because of the blank in it. Path is a single value and needs no
    // quotes.
    EXPECT_EQ(AutostartEntry::text("/opt/my player/jukovant", "/opt/my player"),
              "[Desktop Entry]\nType=Application\nName=Jukovant\nComment=Jukovant\n"
              "Exec=\"/opt/my player/jukovant\"\nPath=/opt/my player\nTerminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
    // Exec is escaped twice: quoting puts a backslash before a backslash, $, a double quote and a
    // backquote, then the file format doubles every backslash. One backslash so becomes four, and
    // $ gets two in front. A % is doubled because a single one starts a field code. Path has just
    // the second step, so its backslash becomes two.
    EXPECT_EQ(AutostartEntry::text("/a\\b/$x/100%/\"q\"/`c`", "/a\\b"),
              "[Desktop Entry]\nType=Application\nName=Jukovant\nComment=Jukovant\n"
              "Exec=\"/a\\\\\\\\b/\\\\$x/100%%/\\\\\"q\\\\\"/\\\\`c\\\\`\"\nPath=/a\\\\b\n"
              "Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    CString error;
    // A line break in the path would end the Exec line and begin another entry line, so the write
    // is refused with a text that says why.
    EXPECT_FALSE(AutostartEntry::write("/bad\nExec=evil", "/", error));
    EXPECT_NE(error.Find("line break"), -1);
}
