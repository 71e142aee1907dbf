/*
 * Opens the display settings page on a real CConfigDisplay store, works its controls from code and
 * checks what reaches the samples, the store, the registry and the skin files. A test calls open()
 * to build store, page and window, and may close() and open() again to have changed skin folders
 * read afresh. Edits go from a control to the page, onApply() writes them to the skin's custom
 * file or the registry, and onCancel() takes them back. The test faces and the colour palette are
 * static state, so the fixture sets them before a test and resets them after it.
 */
#include "controls/settings/CConfigDisplayPage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <filesystem>

#include "config/CConfigDisplay.h"
#include "controls/widgets/CColorButton.h"
#include "controls/widgets/CFontCombo.h"
#include "controls/widgets/CSkinLabel.h"
#include "controls/widgets/CSkinListBox.h"
#include "controls/widgets/ColorPalette.h"
#include "tests/config/ConfigFixture.h"
#include "util/FileUtil.h"

namespace {

class DisplayPageTest : public ConfigFixture {
protected:
    // Fixed faces keep the font boxes independent of the fonts installed on the machine. The data
    // folder is named and created here, before open() builds the store.
    DisplayPageTest() {
        CConfigDisplayPage::testFaces = {"Arial", "Serif", "Mono"};
        ColorPalette::reset();
        setString("DbLocation", dataDir().c_str());
        platform::makeFolders(dataDir());
    }
    // The page leaves its window first, while the static faces and palette are still as the test
    // used them.
    ~DisplayPageTest() override {
        close();
        CConfigDisplayPage::testFaces.clear();
        ColorPalette::reset();
    }
    // The order matters: the page is built on the store, and the modified hook is set before
    // createWindow() so that a change reported while the controls are being filled would be
    // counted. modifiedCount is not reset here, so it runs on over a second open().
    void open() {
        store = std::make_unique<CConfigDisplay>(nullptr);
        page = std::make_unique<CConfigDisplayPage>(*store);
        page->modified = [this] { ++modifiedCount; };
        host = std::make_unique<QWidget>();
        page->createWindow(host.get());
    }
    // Tells the page that its window is going while the window still exists, then deletes it. The
    // guard covers a test that never opened the page, and the destructor's call after a test has
    // closed it itself.
    void close() {
        if (page && page->window())
            page->windowDestroyed();
        host.reset();
    }
    CString skins() const { return dataDir() + "/skins"; }
    CString custom(const char* skin) const { return skins() + "/" + skin + "/SkinDefCustom.jvsd"; }
    CString customValue(const char* skin, const char* key) {
        RegistryKey file(custom(skin));
        file.readFile();
        return file.readCString(key, "<none>");
    }

    // Members are destroyed in reverse order, so the window goes before the page and the page
    // before the store it refers to.
    std::unique_ptr<CConfigDisplay> store;
    std::unique_ptr<CConfigDisplayPage> page;
    std::unique_ptr<QWidget> host;
    int modifiedCount = 0;
};

TEST_F(DisplayPageTest, TheControlsShowTheSkinAndOkWritesThemBack) {
    open();
    EXPECT_EQ(page->skinBox()->currentText(), "JVClassic");
    EXPECT_EQ(page->textButton(4)->color, store->m_colorFgPanel);
    EXPECT_EQ(page->backButton(4)->color, RGB(22, 27, 34));
    EXPECT_EQ(page->sizeBox(CConfigDisplayPage::StatusRow)->currentText(), "22");
    EXPECT_EQ(page->faceBox(CConfigDisplayPage::StatusRow)->currentText(), "Arial");
    EXPECT_EQ(page->marginBox()->currentText(), "6");
    EXPECT_EQ(modifiedCount, 0);

    // The signal is emitted by hand in place of a user's pick. One pick must count as one change,
    // hence exactly 1 below.
    page->backButton(4)->setColor(RGB(1, 2, 3));
    emit page->backButton(4)->colorChosen();
    EXPECT_EQ(page->statusSample()->getBackColor(), RGB(1, 2, 3)) << "the sample follows at once";
    EXPECT_EQ(modifiedCount, 1);
    const bool wasBold = page->boldBox(CConfigDisplayPage::StatusRow)->isChecked();
    page->boldBox(CConfigDisplayPage::StatusRow)->click();
    page->sizeBox(CConfigDisplayPage::StatusRow)->setCurrentText("14");

    EXPECT_TRUE(page->onApply());
    EXPECT_EQ(customValue("JVClassic", "ColorBgPanel"), "1,2,3");
    // A negative lfHeight gives the character height rather than the cell height, so size 14 is
    // stored as -14.
    EXPECT_EQ(store->m_logFontPanel.lfHeight, -14);
    // 400 is normal weight and 700 bold. The click inverts whatever the skin started with.
    EXPECT_EQ(store->m_logFontPanel.lfWeight, wasBold ? 400 : 700);
    EXPECT_EQ(regString("SkinName"), "<none>") << "the skin was not changed: not written";
}

TEST_F(DisplayPageTest, AClickOnASampleRowShowsItInTheStatusSample) {
    open();
    // The list needs a real size on screen before a mouse position in it means anything.
    host->resize(1000, 600);
    host->show();
    CSkinListBox* list = page->listSample();
    const int rowHeight = list->GetItemHeight();
    // One and a half row heights down is the middle of the second row: with rows of 20 pixels, y
    // is 30.
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(10, rowHeight + rowHeight / 2));
    CString shown;
    page->statusSample()->getText(shown);
    EXPECT_EQ(shown, "Little Twisty Big Fun Band");
}

TEST_F(DisplayPageTest, TheMarginCannotBecomeAValueTheSkinCheckRejects) {
    open();
    EXPECT_EQ(page->marginBox()->itemText(0), "1") << "0 is not offered";
    page->marginBox()->setEditText("0");
    page->onApply();
    EXPECT_EQ(customValue("JVClassic", "BorderWidth"), "<none>") << "6 kept: nothing to write";
    EXPECT_EQ(store->checkSkin("JVClassic", FALSE), 1);
    page->marginBox()->setEditText("12");
    page->onApply();
    EXPECT_EQ(customValue("JVClassic", "BorderWidth"), "12");
}

TEST_F(DisplayPageTest, ABrokenSkinIsNeverWrittenTo) {
    open();
    // The skin folders are changed while no page is open, so the next open() meets them as a fresh
    // start would.
    close();
    copyShippedSkin(skins(), "Broken");
    // Two kinds of damage: Broken lacks one of its bitmaps, while Garbled has its files but holds
    // words where numbers and colours belong.
    std::filesystem::remove((skins() + "/Broken/ScrollButton.bmp").str());
    copyShippedSkin(skins(), "Garbled");
    TempDir::write(skins() + "/Garbled/SkinDef.jvsd", "BorderWidth: lots\nColorBgPanel: red\n");
    open();
    EXPECT_EQ(page->skinBox()->count(), 1) << "broken skins are not offered";

    prompter_.clear();
    // Asks for the skin by name, since the box does not offer it. The prompts were cleared just
    // before, so the last one comes from this call.
    page->selectSkin("Broken");
    EXPECT_EQ(prompter_.last().caption, "Bad skin");
    EXPECT_EQ(page->skinBox()->currentText(), "JVClassic");
    page->onApply();
    EXPECT_EQ(regString("SkinName"), "<none>") << "the skin stayed: nothing written";
    EXPECT_FALSE(FileUtil::Exists(custom("Broken")));
    EXPECT_FALSE(FileUtil::Exists(custom("Garbled")));
}

TEST_F(DisplayPageTest, SwitchingSkinsShowsTheirValues) {
    open();
    close();
    copyShippedSkin(skins(), "Second");
    // The custom file names just two values, and both must win over those of the shipped copy.
    TempDir::write(custom("Second"), "ColorBgPanel: 200,10,10\nBorderWidth: 9\n");
    open();
    page->selectSkin("Second");
    EXPECT_EQ(page->backButton(4)->color, RGB(200, 10, 10));
    EXPECT_EQ(page->marginBox()->currentText(), "9");
    // Choosing a skin writes its name at once, without onApply().
    EXPECT_EQ(regString("SkinName"), "Second");
    EXPECT_GT(modifiedCount, 0);
    page->selectSkin("JVClassic");
    EXPECT_EQ(page->backButton(4)->color, RGB(22, 27, 34));
}

TEST_F(DisplayPageTest, CancelPutsBackTheSkinAndDropsTheEdits) {
    open();
    close();
    copyShippedSkin(skins(), "Second");
    open();
    page->selectSkin("Second");
    page->backButton(4)->setColor(RGB(7, 7, 7));
    emit page->backButton(4)->colorChosen();
    page->onCancel();
    // The choice of Second was already written, so Cancel has to write the old name back; leaving
    // the registry alone would not do.
    EXPECT_EQ(regString("SkinName"), "JVClassic");
    EXPECT_EQ(store->m_skinName, "JVClassic");
    EXPECT_EQ(store->m_colorBgPanel, RGB(22, 27, 34));
    EXPECT_FALSE(FileUtil::Exists(custom("Second")));
    EXPECT_FALSE(FileUtil::Exists(custom("JVClassic")));
}

TEST_F(DisplayPageTest, RestoreAsksAndTheEdgeSwitchesRuleTheirButtons) {
    open();
    // No colorChosen is emitted here, yet 5,5,5 reaches the file below: onApply() takes the colour
    // from the button itself.
    page->backButton(4)->setColor(RGB(5, 5, 5));
    page->onApply();
    // The queued answers decide the question: 0 is Cancel, and 1 further down lets the restore go
    // ahead.
    prompter_.addAnswer(0);
    page->restore();
    EXPECT_EQ(page->backButton(4)->color, RGB(5, 5, 5)) << "Cancel keeps the custom values";
    prompter_.addAnswer(1);
    page->restore();
    EXPECT_EQ(page->backButton(4)->color, RGB(22, 27, 34));
    EXPECT_EQ(customValue("JVClassic", "ColorBgPanel"), "5,5,5") << "nothing written before OK";

    // The expected states follow from the state before the click, so the test holds whether the
    // skin starts with edges on or off.
    const bool on = page->edgesOnBox(CConfigDisplay::ColHdr)->isChecked();
    page->edgesOnBox(CConfigDisplay::ColHdr)->click();
    for (int edge = 0; edge < CConfigDisplay::kEdges; ++edge)
        EXPECT_EQ(page->edgeButton(CConfigDisplay::ColHdr, edge)->isEnabled(), !on);
    EXPECT_EQ(page->columnSample()->hasFrame(), !on);
}

TEST_F(DisplayPageTest, GarbageInTheSettingsGivesTheDefaultSkin) {
    setString("SkinName", std::string(5000, 'q').c_str());
    // A number where a path is expected: the wrong type must be passed over like the overlong
    // name.
    setDword("SkinsDir", 12);
    open();
    EXPECT_EQ(page->skinBox()->currentText(), "JVClassic");
    EXPECT_EQ(page->marginBox()->currentText(), "6");
}

}  // namespace

// The text size box offers Automatic first and shows the stored choice; a pick lights Apply,
// Apply stores it as a setting of its own (not in the skin), and Cancel drops a pick.
TEST_F(DisplayPageTest, TheTextSizeBoxShowsAndStoresTheChoice) {
    setDword(CConfigDisplay::kTextScaleKey, 175);
    open();
    QComboBox* box = page->textScaleBox();
    ASSERT_EQ(box->count(), static_cast<int>(CConfigDisplay::textScaleChoices().size()));
    EXPECT_EQ(box->itemData(0).toInt(), CConfigDisplay::kTextScaleAutomatic);
    EXPECT_EQ(box->currentData().toInt(), 175);
    EXPECT_EQ(modifiedCount, 0);

    box->setCurrentIndex(box->findData(125));
    EXPECT_EQ(modifiedCount, 1);
    EXPECT_TRUE(page->onApply());
    EXPECT_EQ(regDword(CConfigDisplay::kTextScaleKey), 125u);
    EXPECT_EQ(store->m_textScale, 125);
    EXPECT_FALSE(FileUtil::Exists(custom("JVClassic")));

    box->setCurrentIndex(0);
    page->onCancel();
    // Cancel returns to 125, the last applied choice, and not to the 175 found when the page
    // opened.
    EXPECT_EQ(regDword(CConfigDisplay::kTextScaleKey), 125u);
    EXPECT_EQ(store->m_textScale, 125);
}
