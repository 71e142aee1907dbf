/*
 * Runs CConfigDisplay against copies of shipped skins in a temporary folder and checks how it
 * judges, loads, switches and saves them. A display reads the registry and the current skin while
 * it is constructed, so the tests prepare files and settings first and build the display
 * afterwards. A skin's values come from SkinDef.jvsd with SkinDefCustom.jvsd laid over it, and
 * saving touches the custom file. Outcomes are read from the public members, the log text, the
 * boxes kept by the prompter and the files themselves.
 */
#include "config/CConfigDisplay.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/SkinDefinition.h"
#include "platform/Paths.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/FifoGuard.h"
#include "util/FileUtil.h"
#include "util/KVMap.h"
#include "util/Misc.h"

namespace {

// A font in the text form of the skin files. The first field is the height as 32-bit hex, FFFFFFE8
// being -24, and the face name comes last.
constexpr const char* kFont24 =
    "FFFFFFE8 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 00 Verdana";

class DisplayTest : public ConfigFixture {
protected:
    // SkinsDir has to be stored before a test builds its CConfigDisplay, which takes the folder
    // from there.
    DisplayTest() {
        std::filesystem::create_directories(skins().str());
        setString("SkinsDir", skins());
        CallbackLog::reset(dataDir());
        callbacks_ = CallbackLog::record();
    }

    CString skins() const { return path("skins"); }
    // Only joins the parts and does not look at the disk, so it also serves for files a test is
    // about to create.
    CString skinPath(const char* skin, const char* file) const {
        return skins() + "/" + skin + "/" + file;
    }
    // The copy is a complete skin whatever name it gets, so a test can damage "Broken" without
    // touching the shipped files.
    void addSkin(const char* name) { copyShippedSkin(skins(), name); }

    // Rewrites a skin's SkinDef.jvsd without the lines of the given keys and with more lines.
    void editDefinition(const char* skin, const std::vector<std::string>& dropKeys,
                        const std::string& moreLines) {
        // The lines added go to the end of the file, and the first occurrence of a key is the one
        // that counts. A key that is to get a new value must therefore be in dropKeys as well.
        const CString file = skinPath(skin, "SkinDef.jvsd");
        std::istringstream in(TempDir::read(file));
        std::string kept;
        // getline cuts at the line feed alone, so a carriage return stays in the line and is
        // written back with it.
        for (std::string line; std::getline(in, line);) {
            bool drop = false;
            // The colon is part of the match and rfind with position 0 looks at the line's start
            // alone, so dropping "ClearX" leaves a longer key beginning with ClearX in place.
            for (const std::string& key : dropKeys) drop = drop || line.rfind(key + ":", 0) == 0;
            if (!drop)
                kept += line + "\n";
        }
        TempDir::write(file, kept + moreLines);
    }

    PlayerCallbacks callbacks_;
};

// GetNext returns the entry at pos and moves pos on; it becomes null after the last one, which
// ends the loop. An empty list starts with null and gives an empty vector.
std::vector<CString> toVector(const CStringList& list) {
    std::vector<CString> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos));
    return out;
}

}  // namespace

TEST_F(DisplayTest, TheShippedSkinPassesItsCheck) {
    // Replaces the fixture's folder, so the skin is checked where the program ships it and not in
    // a copy.
    setString("SkinsDir", platform::resourceDir() + "/skins");
    CConfigDisplay display(&callbacks_);
    EXPECT_EQ(display.checkSkin("JVClassic", TRUE), 1) << logText();
    EXPECT_EQ(prompter_.count(), 0u);
    // The check strikes off each required key it finds; what is left in the map is what the skin
    // lacks.
    EXPECT_EQ(display.m_requiredKeys.GetCount(), 0);
    // Its values are in force, fonts included.
    EXPECT_EQ(display.m_colorBgSel, RGB(255, 176, 0));
    EXPECT_EQ(display.m_borderWidth, 6);
    // A negative lfHeight asks for a character height, a positive one for the height of the whole
    // cell.
    EXPECT_EQ(display.m_logFontTitles.lfHeight, -24);
    EXPECT_STREQ(display.m_logFontTitles.lfFaceName, "Arial");
}

TEST_F(DisplayTest, MissingAndUnreadableBitmapsAreReportedInListOrder) {
    addSkin("Broken");
    // Removed in the opposite order to the one expected in the report, so the report cannot simply
    // follow the order of the damage.
    std::filesystem::remove(skinPath("Broken", "ScrollUpArrow.bmp").str());
    std::filesystem::remove(skinPath("Broken", "BackgroundMain.bmp").str());
    const std::string play = TempDir::read(skinPath("Broken", "ButtonPlayIn.bmp"));
    // The first 100 bytes keep the header intact and lose pixel data, which makes the file present
    // but unreadable.
    TempDir::write(skinPath("Broken", "ButtonPlayIn.bmp"), play.substr(0, 100));
    TempDir::write(skinPath("Broken", "ScrollButton.bmp"),
                   "not a picture at all, only a line of text in a file");
    CConfigDisplay display(&callbacks_);
    // Drops anything shown during construction, so the count below belongs to checkSkin alone.
    prompter_.clear();

    EXPECT_EQ(display.checkSkin("Broken", TRUE), 0);
    // Damaged bitmaps are listed together with the missing ones. The box does not tell them apart;
    // the reason for each damaged file is found in the log.
    const CString report =
        "The following bitmaps are missing from the\r\nBroken skin.\r\nBackgroundMain.bmp\r\n"
        "ButtonPlayIn.bmp\r\nScrollButton.bmp\r\nScrollUpArrow.bmp\r\n";
    ASSERT_EQ(prompter_.count(), 1u);
    const MessageBoxRequest box = prompter_.last();
    EXPECT_EQ(box.title, "Jukovant Bad skin");
    EXPECT_EQ(box.text, report);
    EXPECT_FALSE(box.logText);
    EXPECT_FALSE(box.showCancel);
    EXPECT_EQ(box.tabWidth, 0);
    const std::string log = logText();
    EXPECT_NE(log.find(report.str()), std::string::npos);
    EXPECT_NE(log.find("ButtonPlayIn.bmp: pixel data cut off"), std::string::npos);
    EXPECT_NE(log.find("ScrollButton.bmp: not a BMP file"), std::string::npos);

    // Without the report flag nothing is shown, but the log still gets it.
    EXPECT_EQ(display.checkSkin("Broken", FALSE), 0);
    // Still the one box from the first call, as the prompter keeps counting.
    EXPECT_EQ(prompter_.count(), 1u);
}

TEST_F(DisplayTest, BadValuesMissingKeysAndGarbageLinesInTheDefinition) {
    addSkin("Broken");
    // ClearWidth is dropped and given again as 0, so it is a bad value and not a missing key,
    // while ClearX and VolumeY are really gone. 3dStatus and FontPanel are not dropped, so their
    // added lines are second occurrences.
    editDefinition("Broken", {"ClearX", "VolumeY", "ClearWidth"},
                   "ClearWidth: 0\r\n3dStatus: 4\r\n@@@ garbage ### \x01\xff\r\n"
                   "no separator here\r\n:\r\nFontPanel: Arial\r\n");
    CConfigDisplay display(&callbacks_);
    EXPECT_EQ(display.checkSkin("Broken", FALSE), 0);
    // 3dStatus keeps its first value (0); the second occurrence does not count.
    const CString definition = skinPath("Broken", "SkinDef.jvsd");
    // The garbage lines do not appear in the report. Its two parts follow each other without a
    // line break, after "fix the skin.", and the comparison depends on that.
    const CString report = "Problems with " + definition +
                           "\r\nClearWidth bad value:0\r\n"
                           "Either reinstall Jukovant or fix the skin."
                           "Missing Broken SkinDef parameters:\r\nClearX\r\nVolumeY\r\n";
    EXPECT_NE(logText().find(report.str()), std::string::npos) << logText();

    // A value that only the custom file gets wrong points the user at the Display page.
    TempDir::write(skinPath("Broken", "SkinDefCustom.jvsd"),
                   "BorderVert: 1001\r\nColorBgSel: 255,,0\r\nClearX: 5\r\nVolumeY: 9\r\n");
    // With a sound ClearWidth here, and ClearX and VolumeY supplied by the custom file, the bad
    // values that remain are those of the custom file.
    editDefinition("Broken", {"ClearWidth"}, "ClearWidth: 76\r\n");
    EXPECT_EQ(display.checkSkin("Broken", FALSE), 0);
    // The advice depends on the file at fault: a bad definition calls for a reinstall or a repair,
    // a bad custom file for a click on Ok, which rewrites it.
    const CString custom = skinPath("Broken", "SkinDefCustom.jvsd");
    EXPECT_NE(logText().find(("Problems with " + custom +
                              "\r\nGo into Settings/Display and click Ok.\r\n"
                              "BorderVert bad value:1001\r\nColorBgSel bad value:255,,0\r\n")
                                 .str()),
              std::string::npos);
}

TEST_F(DisplayTest, ARequiredKeyGivenOnlyByTheCustomFileCounts) {
    addSkin("Custom");
    editDefinition("Custom", {"PlayX", "FontTitles"}, "");
    CConfigDisplay display(&callbacks_);
    EXPECT_EQ(display.checkSkin("Custom", FALSE), 0);
    // A key that PLookup still finds is a key the skin did not supply.
    EXPECT_TRUE(display.m_requiredKeys.PLookup("PlayX"));
    EXPECT_TRUE(display.m_requiredKeys.PLookup("FontTitles"));

    TempDir::write(skinPath("Custom", "SkinDefCustom.jvsd"),
                   std::string("PlayX: 182\r\nFontTitles: ") + kFont24 + "\r\n");
    // The same display object checks again, so checkSkin must read the files and build its list of
    // required keys afresh at each call.
    EXPECT_EQ(display.checkSkin("Custom", FALSE), 1);
    EXPECT_EQ(display.m_requiredKeys.GetCount(), 0);
}

TEST_F(DisplayTest, ASkinWithoutDefinitionLacksTheFileAndEveryKey) {
    addSkin("Empty");
    std::filesystem::remove(skinPath("Empty", "SkinDef.jvsd").str());
    CConfigDisplay display(&callbacks_);
    EXPECT_EQ(display.checkSkin("Empty", FALSE), 0);
    // With no definition nothing is struck off, so this is the full number of required keys. It
    // has to change with the list when a key is added or removed.
    EXPECT_EQ(display.m_requiredKeys.GetCount(), 98);
    const std::string log = logText();
    EXPECT_NE(log.find("missing from the\r\nEmpty skin.\r\nSkinDef.jvsd\r\n"), std::string::npos);
    EXPECT_NE(log.find("Missing Empty SkinDef parameters:\r\n3dColHdrs\r\n3dDataWindows\r\n"),
              std::string::npos);
    // Absent keys are reported as missing, not as bad values, so this part of the report must stay
    // out.
    EXPECT_EQ(log.find("Problems with"), std::string::npos);
}

// FIFOs where a skin's files belong would hold a blocking open for ever: the check and the
// definition's reader take them for unreadable files, say why, and go on.
TEST_F(DisplayTest, FifosInASkinAreUnreadableFilesNotAHang) {
    addSkin("Fifo");
    // Held by pointer so that a guard keeps its address while the vector grows; the guards also
    // have to outlive the check and the read below.
    std::vector<std::unique_ptr<FifoGuard>> fifos;
    for (const char* name : {"BackgroundMain.bmp", "SkinDef.jvsd", "SkinDefCustom.jvsd"}) {
        // A FIFO cannot be created under a name that is taken, so the copied file goes first.
        std::filesystem::remove(skinPath("Fifo", name).str());
        fifos.push_back(std::make_unique<FifoGuard>(skinPath("Fifo", name).str()));
        ASSERT_TRUE(fifos.back()->made()) << name;
    }
    CConfigDisplay display(&callbacks_);
    EXPECT_EQ(display.checkSkin("Fifo", FALSE), 0);
    RegistryKey definition;
    // Reading succeeds although neither file gave anything. The value 77 below is the caller's own
    // default coming back, which shows that the key is empty.
    EXPECT_TRUE(SkinDefinition::read(skins() + "/Fifo", definition));
    EXPECT_EQ(definition.readDWORD("BorderWidth", 77), 77u);
    for (const auto& fifo : fifos) EXPECT_FALSE(fifo->rescued());

    const std::string log = logText();
    EXPECT_NE(log.find("missing from the\r\nFifo skin.\r\nBackgroundMain.bmp\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("BackgroundMain.bmp: cannot be opened: not a regular file"),
              std::string::npos);
    EXPECT_NE(log.find(skinPath("Fifo", "SkinDef.jvsd").str() + " is not a regular file"),
              std::string::npos);
    EXPECT_NE(log.find("Missing Fifo SkinDef parameters:\r\n3dColHdrs\r\n"), std::string::npos);
}

TEST_F(DisplayTest, TheSkinListSkipsJukovantAndBrokenEntriesInByteOrder) {
    addSkin("Zed");
    addSkin("Alpha");
    // A complete skin, so its absence from the list is due to its name and not to a failed check.
    addSkin("Jukovant");
    addSkin("broken");
    std::filesystem::remove(skinPath("broken", "ButtonStopIn.bmp").str());
    // Every entry of the folder except Jukovant is put to the check, plain files too; this one
    // fails it and is named in the log as a skin.
    TempDir::write(skins() + "/notes.txt", "a file among the skins\n");
    CConfigDisplay display(&callbacks_);
    // This local hides the fixture's skins() for the rest of the test, so the folder has to be
    // used before this line.
    CStringList skins;
    display.getSkins(skins);
    EXPECT_EQ(toVector(skins), (std::vector<CString>{"Alpha", "Zed"}));
    const std::string log = logText();
    EXPECT_NE(log.find("broken skin.\r\nButtonStopIn.bmp"), std::string::npos);
    EXPECT_NE(log.find("notes.txt skin."), std::string::npos);
    EXPECT_EQ(log.find("Jukovant skin."), std::string::npos);
    // Listing checks the skins without the report flag: broken ones are logged, but the user is
    // not bothered with a box for each.
    EXPECT_EQ(prompter_.count(), 0u);
}

TEST_F(DisplayTest, FallbackPrefersJVClassicThenTheFirstSkin) {
    addSkin("Alpha");
    addSkin("JVClassic");
    setString("SkinName", "Gone");
    {
        CConfigDisplay display(&callbacks_);
        // The stored name is taken over as it is, even when no such skin exists; the replacement
        // happens in useFallbackSkin and not in the constructor.
        EXPECT_EQ(display.m_skinName, "Gone");
        EXPECT_EQ(display.checkCurrentSkin(), 0);
        EXPECT_EQ(display.useFallbackSkin(), 1);
        EXPECT_EQ(display.m_skinName, "JVClassic");
        // The fallback is stored as well, so the next start begins with a skin that works.
        EXPECT_EQ(regString("SkinName"), "JVClassic");
    }
    std::filesystem::remove_all((skins() + "/JVClassic").str());
    // Two usable skins are needed to show that the first one in the list, Alpha, is taken.
    addSkin("Beta");
    // Stored again, because the fallback above has written JVClassic in its place.
    setString("SkinName", "Gone");
    {
        CConfigDisplay display(&callbacks_);
        EXPECT_EQ(display.useFallbackSkin(), 1);
        EXPECT_EQ(display.m_skinName, "Alpha");
        EXPECT_EQ(regString("SkinName"), "Alpha");
    }
    std::filesystem::remove_all((skins() + "/Alpha").str());
    std::filesystem::remove_all((skins() + "/Beta").str());
    {
        CConfigDisplay display(&callbacks_);
        // With SkinsDir set, shipped skins are not copied into an emptied folder, so there is
        // nothing to fall back on.
        EXPECT_EQ(display.useFallbackSkin(), 0);
    }
}

TEST_F(DisplayTest, SwitchingSkinsChecksFirstAndKeepsWhatTheNewSkinLacks) {
    addSkin("JVClassic");
    addSkin("Other");
    addSkin("Bad");
    std::filesystem::remove(skinPath("Bad", "AlbumArtDefault.bmp").str());
    CConfigDisplay display(&callbacks_);
    // Nothing is stored under SkinName here; JVClassic is the built-in default.
    ASSERT_EQ(display.m_skinName, "JVClassic");

    // The check comes before any change, so a refused skin alters neither the name in memory nor
    // the registry. The box comes from that check.
    EXPECT_EQ(display.setSkin("Bad"), 0);
    EXPECT_EQ(display.m_skinName, "JVClassic");
    EXPECT_EQ(prompter_.count(), 1u);
    // The text regString gives for a value that is not stored.
    EXPECT_EQ(regString("SkinName"), "<none>");

    // "Other" gives some of its values through its custom file.
    TempDir::write(
        skinPath("Other", "SkinDefCustom.jvsd"),
        "ColorBgSel: 1,2,3\r\nColor3dDataInUL: 4,5,6\r\n3dStatus: 1\r\nBorderHorz: 9\r\n");
    EXPECT_EQ(display.setSkin("Other"), 1);
    EXPECT_EQ(display.m_skinName, "Other");
    EXPECT_EQ(regString("SkinName"), "Other");
    EXPECT_EQ(display.m_colorBgSel, RGB(1, 2, 3));
    // The custom file does not name this colour, so it comes from the definition of "Other".
    EXPECT_EQ(display.m_colorFgSel, RGB(16, 19, 24));
    EXPECT_EQ(display.m_3dStatus, 1);
    EXPECT_EQ(display.m_borderHorz, 9);
    EXPECT_EQ(
        display.m_color3d[CConfigDisplay::color3dIndex(CConfigDisplay::Data, CConfigDisplay::InUL)],
        RGB(4, 5, 6));
}

TEST_F(DisplayTest, LoadingTakesDefaultsTheCustomOverlayAndBlackForMissingEdges) {
    addSkin("JVClassic");
    // Sets up two different gaps: an edge colour that is absent and a font that is present but
    // cannot be read.
    editDefinition("JVClassic", {"Color3dDataInUL", "FontPanel"}, "FontPanel: not a font\r\n");
    TempDir::write(skinPath("JVClassic", "SkinDefCustom.jvsd"),
                   std::string("ColorFgNormal: 10,20,30\r\nBorderWidth: 12\r\nFontTitles: ") +
                       kFont24 + "\r\n");
    CConfigDisplay display(&callbacks_);
    // Kept to show further down that a reload fills the same LOGFONT again and does not put a new
    // one in its place.
    const LOGFONT* titles = display.m_fontTitles;
    EXPECT_EQ(display.m_colorFgNormal, RGB(10, 20, 30));
    EXPECT_EQ(display.m_borderWidth, 12);
    EXPECT_EQ(display.m_logFontTitles.lfHeight, -24);
    EXPECT_STREQ(display.m_logFontTitles.lfFaceName, "Verdana");
    // A font text that is not valid leaves the default font.
    EXPECT_EQ(display.m_logFontPanel.lfHeight, -12);
    EXPECT_EQ(display.m_logFontPanel.lfWeight, 700);
    // The missing edge turns black, while its neighbour InLR keeps the skin's colour. The built-in
    // grey of 64,64,64 applies when the skin has no definition at all.
    EXPECT_EQ(
        display.m_color3d[CConfigDisplay::color3dIndex(CConfigDisplay::Data, CConfigDisplay::InUL)],
        RGB(0, 0, 0));
    EXPECT_EQ(
        display.m_color3d[CConfigDisplay::color3dIndex(CConfigDisplay::Data, CConfigDisplay::InLR)],
        RGB(58, 68, 82));

    // A current skin without a definition keeps the built-in defaults; the font pointers
    // handed out stay where they were.
    setString("SkinName", "Nowhere");
    // loadSkin reads SkinName from the registry again, which is how the new name reaches this
    // object.
    display.loadSkin();
    EXPECT_EQ(display.m_skinName, "Nowhere");
    EXPECT_EQ(display.m_colorFgNormal, RGB(255, 255, 255));
    EXPECT_EQ(display.m_colorBgSel, RGB(0, 0, 255));
    EXPECT_EQ(display.m_borderWidth, 5);
    EXPECT_EQ(display.m_color3d[0], RGB(64, 64, 64));
    EXPECT_EQ(display.m_fontTitles, titles);
    // Read through the old pointer: the height was -24 from the custom file and is now the
    // default.
    EXPECT_EQ(titles->lfHeight, -12);
    EXPECT_STREQ(titles->lfFaceName, "Arial");
}

TEST_F(DisplayTest, TheSkinsFolderDefaultsToTheDataFolderWhereShippedSkinsAreCopied) {
    for (const char* stored : {"<unset>", ""}) {
        RegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Jukovant", FALSE);
        if (CString(stored) == "<unset>")
            key.deleteValue("SkinsDir");
        else
            key.writeString("SkinsDir", stored);
        const CString data = path("data folder");
        // The data folder callback answers with this folder, and the skins folder is derived from
        // it when SkinsDir gives none.
        CallbackLog::reset(data);
        CConfigDisplay display(&callbacks_);
        EXPECT_EQ(display.m_skinsDir, data + "/skins");
        EXPECT_EQ(display.m_skinName, "JVClassic");
        EXPECT_EQ(display.checkCurrentSkin(), 1);
        EXPECT_EQ(display.skinFile("SkinDef.jvsd", TRUE), data + "/skins/JVClassic/SkinDef.jvsd");
        EXPECT_EQ(display.skinFile("Nothing.bmp", TRUE), "");
        // With FALSE the path is built without asking whether the file exists, which suits a file
        // still to be written.
        EXPECT_EQ(display.skinFile("Nothing.bmp", FALSE), data + "/skins/JVClassic/Nothing.bmp");
        EXPECT_EQ(display.m_colorBgSel, RGB(255, 176, 0));
        // No half-copied folder is left behind.
        EXPECT_FALSE(FileUtil::Exists(data + "/skins/.JVClassic.partial"));
    }
    // A skin already there is never overwritten.
    const CString def = path("data folder") + "/skins/JVClassic/SkinDef.jvsd";
    // Not a usable definition, and still it must survive the next start, because a skin folder
    // that exists is left alone.
    TempDir::write(def, "Mine: 1\r\n");
    CConfigDisplay again(&callbacks_);
    EXPECT_EQ(TempDir::read(def), "Mine: 1\r\n");

    // Without a data folder callback the registry's DbLocation names the data folder, when it
    // is one; a missing one gives way to this system's data folder.
    setString("DbLocation", path("other data"));
    setString("SkinsDir", "");
    // The folder named by DbLocation has not been made yet, so the system's data folder is used;
    // the same setting is honoured once makeFolders has run.
    EXPECT_EQ(CConfigDisplay(nullptr).m_skinsDir, platform::defaultDataDir() + "/skins");
    ASSERT_TRUE(platform::makeFolders(path("other data")));
    CConfigDisplay withoutCallbacks(nullptr);
    EXPECT_EQ(withoutCallbacks.m_skinsDir, path("other data") + "/skins");
    EXPECT_TRUE(FileUtil::Exists(path("other data") + "/skins/JVClassic/SkinDef.jvsd"));
}

TEST_F(DisplayTest, EveryDisplayValueIsReadFromAndWrittenToAStore) {
    addSkin("JVClassic");
    CConfigDisplay display(&callbacks_);
    // A RegistryKey opened on a file path works on that file in the form of the skin files, so
    // ReadReg and StoreREg can be tried without a skin.
    RegistryKey source(path("values.jvsd"));
    const char* colourKeys[] = {"ColorBgPanel",  "ColorBgNormal", "ColorBgHigh", "ColorBgSel",
                                "ColorFgPanel",  "ColorFgNormal", "ColorFgHigh", "ColorFgSel",
                                "ColorBgColHdr", "ColorFgColHdr"};
    int n = 0;
    for (const char* key : colourKeys) {
        // Each key gets a colour of its own, so two keys mixed up would show: the third,
        // ColorBgHigh, becomes 3,6,9.
        ++n;
        source.writeString(key, RgbToString(RGB(n, 2 * n, 3 * n)));
    }
    // Group and edge are coded into the colour. Status is group 2 and OutLR edge 3, which gives
    // the 102,113,120 expected below.
    for (int group = 0; group < CConfigDisplay::kGroups; ++group) {
        for (int edge = 0; edge < CConfigDisplay::kEdges; ++edge)
            source.writeString(CConfigDisplay::color3dKey(group, edge),
                               RgbToString(RGB(100 + group, 110 + edge, 120)));
    }
    source.writeDWORD("3dDataWindows", 1);
    source.writeDWORD("3dColHdrs", 2);
    source.writeDWORD("3dStatus", 3);
    source.writeDWORD("BorderWidth", 11);
    source.writeDWORD("BorderHorz", 12);
    source.writeDWORD("BorderVert", 13);
    source.writeString("FontTitles", kFont24);
    source.writeString("FontPanel", kFont24);
    source.writeString("FontColHdr", kFont24);
    display.ReadReg(source);

    EXPECT_EQ(display.m_colorBgPanel, RGB(1, 2, 3));
    EXPECT_EQ(display.m_colorFgColHdr, RGB(10, 20, 30));
    EXPECT_EQ(
        display
            .m_color3d[CConfigDisplay::color3dIndex(CConfigDisplay::Status, CConfigDisplay::OutLR)],
        RGB(102, 113, 120));
    EXPECT_EQ(display.m_3dColHdrs, 2);
    EXPECT_EQ(display.m_borderVert, 13);
    EXPECT_STREQ(display.m_logFontColHdr.lfFaceName, "Verdana");

    RegistryKey target(path("out.jvsd"));
    // The target starts without values, so whatever it holds afterwards was written by StoreREg.
    display.StoreREg(target);
    for (const char* key : colourKeys)
        EXPECT_EQ(target.readCString(key, ""), source.readCString(key, "")) << key;
    EXPECT_EQ(target.readCString("Color3dColHdrOutUL", ""), "100,112,120");
    // Numbers go into such a file as plain decimal text, so they can be read back as strings.
    EXPECT_EQ(target.readCString("3dColHdrs", ""), "2");
    EXPECT_EQ(target.readCString("BorderWidth", ""), "11");
    EXPECT_EQ(target.readCString("BorderHorz", ""), "12");
    EXPECT_EQ(target.readCString("FontPanel", ""), kFont24);
}

TEST_F(DisplayTest, TheCustomFileIsWrittenSortedAndReplacedWhole) {
    addSkin("JVClassic");
    const CString custom = skinPath("JVClassic", "SkinDefCustom.jvsd");
    // zzOther is no key of the display. It must survive a save, since the file may hold more than
    // this page knows.
    TempDir::write(custom, "zzOther: kept\r\nColorBgSel: 9,9,9\r\n");
    const std::string linked = path("old-custom").str();
    // A second hard link to the old file. Writing in place would change the text seen through both
    // names; renaming a new file over the first leaves this one with the old text.
    ASSERT_EQ(link(custom, linked.c_str()), 0);

    CConfigDisplay display(&callbacks_);
    EXPECT_EQ(display.m_colorBgSel, RGB(9, 9, 9));
    display.m_colorBgSel = RGB(1, 2, 3);
    // Writes the values that were not changed as well, such as BorderHorz: 8 below. OnOK with one
    // changed colour writes just that line.
    display.saveSkinValues();

    // The old file was replaced, not rewritten in place.
    EXPECT_EQ(TempDir::read(linked), "zzOther: kept\r\nColorBgSel: 9,9,9\r\n");
    const std::string text = TempDir::read(custom);
    EXPECT_EQ(text.rfind("3dColHdrs: 0\r\n3dDataWindows: 0\r\n3dStatus: 0\r\nBorderHorz: 8\r\n", 0),
              0u)
        << text;
    EXPECT_NE(text.find("ColorBgSel: 1,2,3\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nzzOther: kept\r\n"), std::string::npos);
    std::istringstream lines(text);
    std::string previous;
    for (std::string line; std::getline(lines, line);) {
        const std::string key = line.substr(0, line.find(':'));
        // Strictly less, without regard to case, so this rejects a duplicate key as well as a
        // wrong order. The empty text it starts from sorts before any key.
        EXPECT_LT(strcasecmp(previous.c_str(), key.c_str()), 0) << key;
        previous = key;
    }
    // The new text goes through a temporary file beside the target, and none may remain after the
    // rename.
    for (const auto& entry : std::filesystem::directory_iterator((skins() + "/JVClassic").str()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(DisplayTest, NoSavedValueCanMakeTheOnlySkinUnusable) {
    addSkin("JVClassic");
    CConfigDisplay display(&callbacks_);
    const CString custom = skinPath("JVClassic", "SkinDefCustom.jvsd");

    // A margin of 0 is not saved; the skin's own margin stays in force in the file.
    display.m_borderWidth = 0;
    // A face name starting with # gives a font text that does not pass the check, so it must be
    // left out like the margin of 0.
    display.m_logFontPanel.lfFaceName[0] = '#';
    display.OnOK();
    EXPECT_EQ(TempDir::read(custom).find("BorderWidth"), std::string::npos);
    EXPECT_EQ(TempDir::read(custom).find("FontPanel"), std::string::npos);
    EXPECT_NE(logText().find("Not saved in the skin: BorderWidth bad value:0"), std::string::npos);
    // Had either value been written, this check would fail, and with one skin installed there
    // would be no other to use.
    EXPECT_EQ(display.checkCurrentSkin(), 1);

    // A large margin is a sound value and is kept; a bad one already in the file goes.
    TempDir::write(custom, "BorderWidth: 0\r\nBorderHorz: 2000\r\n");
    // Takes over the spoilt file, so the save below starts from bad values that are already
    // present.
    display.loadSkin();
    display.m_borderWidth = 45;
    // One of the two margins is sound and the other too large. The save keeps 45, and it also
    // removes the old BorderHorz: 2000 instead of leaving it in place.
    display.m_borderHorz = 1001;
    display.saveSkinValues();
    const std::string text = TempDir::read(custom);
    EXPECT_NE(text.find("BorderWidth: 45\r\n"), std::string::npos);
    EXPECT_EQ(text.find("BorderHorz"), std::string::npos);
    EXPECT_EQ(display.checkCurrentSkin(), 1);

    // A custom file spoilt by hand is set aside when it would leave no usable skin at all.
    TempDir::write(custom, "BorderWidth: 0\r\nColorBgSel: 1,2\r\n");
    display.loadSkin();
    prompter_.clear();
    EXPECT_EQ(display.checkSkin(display.m_skinName, FALSE), 0);
    // The skin itself is sound, so moving the custom file away is enough to make it usable again;
    // its text is kept under the .bad name.
    EXPECT_EQ(display.useFallbackSkin(), 1);
    EXPECT_EQ(display.m_skinName, "JVClassic");
    EXPECT_FALSE(FileUtil::Exists(custom));
    EXPECT_EQ(TempDir::read(custom + ".bad"), "BorderWidth: 0\r\nColorBgSel: 1,2\r\n");
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().caption, "Bad skin");
    EXPECT_NE(prompter_.last().text.Find("set aside"), -1);
    EXPECT_EQ(display.checkCurrentSkin(), 1);
    // The margin of the skin's own definition, back in force once the custom file is gone.
    EXPECT_EQ(display.m_borderWidth, 6);
}

TEST_F(DisplayTest, OkSavesAndRedrawsOnlyAfterChangesAndRestoreAsksFirst) {
    addSkin("JVClassic");
    CConfigDisplay display(&callbacks_);
    const CString custom = skinPath("JVClassic", "SkinDefCustom.jvsd");
    // Nothing changed: nothing written.
    display.OnOK();
    EXPECT_EQ(regString("SkinName"), "<none>");
    EXPECT_FALSE(FileUtil::Exists(custom));
    EXPECT_EQ(CallbackLog::calls, "");

    display.m_colorFgNormal = RGB(1, 1, 1);
    display.setChanged(1);
    EXPECT_TRUE(display.isModified());
    display.OnOK();
    EXPECT_EQ(CallbackLog::calls, "redraw;");
    // A successful OK clears the flag, and what was just saved becomes the state that later
    // changes are measured against.
    EXPECT_EQ(display.m_skinValuesChanged, 0);
    EXPECT_FALSE(display.isModified());
    EXPECT_EQ(display.m_colorFgNormal, RGB(1, 1, 1));
    EXPECT_EQ(TempDir::read(custom), "ColorFgNormal: 1,1,1\r\n");

    const std::string saved = TempDir::read(custom);
    // Scripts the answer Cancel for the next box. The second OnRestore has no scripted answer, and
    // that counts as Ok.
    prompter_.addAnswer(0);
    display.OnRestore();
    ASSERT_EQ(prompter_.count(), 1u);
    EXPECT_EQ(prompter_.last().title, "Jukovant Caution");
    EXPECT_EQ(prompter_.last().text,
              "Choosing \"Ok\" will restore the skin default\r\ncolor/bold/size/font settings. If "
              "you then\r\nclick Apply or Ok you will lose any custom\r\nsettings you have made."
              "\r\nClick Ok to proceed or Cancel.");
    EXPECT_TRUE(prompter_.last().showCancel);
    EXPECT_EQ(display.m_colorFgNormal, RGB(1, 1, 1));

    display.OnRestore();
    EXPECT_EQ(display.m_colorFgNormal, RGB(232, 232, 232));
    // Restoring changes memory and marks the page as changed. The custom file keeps its text until
    // OK or Apply.
    EXPECT_EQ(display.m_skinValuesChanged, 1);
    EXPECT_EQ(TempDir::read(custom), saved);
}

TEST_F(DisplayTest, SettingsGiveTheSkinsFolderAndSkin) {
    addSkin("JVClassic");
    CConfigDisplay display(&callbacks_);
    KVMap settings;
    display.getSettings(settings);
    EXPECT_EQ(settings.get("SkinsDir"), skins());
    EXPECT_EQ(settings.get("Skin"), "JVClassic");
}
