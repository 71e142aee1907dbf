// The Settings command of the main window: a music folder picked in the folder chooser and
// scanned fills the lists; a skin picked on the Display page takes over the window and is
// given back; Cancel after edits leaves the stored settings as they were. Screenshots of the
// window before and after land in the build's screenshot folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "controls/dialogs/CFolderChooserDlg.h"
#include "controls/settings/CConfigDisplayPage.h"
#include "controls/settings/CConfigFilesPage.h"
#include "controls/settings/CConfigSheet.h"
#include "controls/widgets/CColorButton.h"
#include "controls/widgets/CFontCombo.h"
#include "controls/widgets/CTreeCtrlEx.h"
#include "controls/window/WinMapping.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "player/commands/ScanCommand.h"
#include "tests/controls/ModalDriver.h"
#include "tests/player/mainwindow/WindowOptions.h"
#include "tests/support/TempDir.h"
#include "util/AppMessageBox.h"
#include "util/ScriptedPrompter.h"

namespace {

namespace fs = std::filesystem;

class SettingsCommandTest : public ::testing::Test {
protected:
    SettingsCommandTest()
        : config_("JUKOVANT_CONFIG_DIR", (home_.path() + "/config").c_str()),
          data_("XDG_DATA_HOME", (home_.path() + "/data").c_str()),
          installed_(prompter_) {}

    CPlayerDlg::Options options() const { return testWindowOptions(home_); }
    CString skinsFolder() const { return home_.path() + "/data/jukovant/skins"; }
    std::string registryBytes() const { return TempDir::read(home_.path() + "/config/registry"); }
    static QImage shot(QWidget* widget, const char* name) {
        // The lists below the genres fill over successive paints.
        for (int i = 0; i < 4; ++i) {
            widget->grab();
            QApplication::processEvents();
        }
        const QImage image = widget->grab().toImage();
        QDir().mkpath(JV_SCREENSHOT_DIR);
        image.save(QString(JV_SCREENSHOT_DIR) + "/" + name + ".png");
        return image;
    }
    static QRgb listBackground(CPlayerDlg& window) {
        const QImage image = window.controls().genreList()->grab().toImage();
        return image.pixel(image.width() - 20, image.height() - 5);
    }
    // Opens the chooser's tree down to path, one folder at a time as a person would, and
    // selects the folder.
    static bool pick(CFolderChooserDlg& chooser, const QString& path) {
        QTreeWidget* tree = chooser.tree();
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (CFolderChooserDlg::itemPath(tree->topLevelItem(i)) == "/")
                item = tree->topLevelItem(i);
        }
        for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
            if (!item)
                return false;
            item->setExpanded(true);
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < item->childCount(); ++i) {
                if (item->child(i)->text(0) == part)
                    next = item->child(i);
            }
            item = next;
        }
        if (!item)
            return false;
        tree->clearSelection();
        tree->setCurrentItem(item);
        item->setSelected(true);
        return true;
    }

    TempDir home_;
    ScopedEnv config_;
    ScopedEnv data_;
    ScriptedPrompter prompter_{{}, 1};
    ScopedPrompter installed_;
};

TEST_F(SettingsCommandTest, AFolderPickedInTheChooserIsScannedIntoTheLists) {
    const CString music = home_.path() + "/music";
    const fs::path audio = fs::path(JV_CLASSIC_SKIN_DIR) / "../../../tests/data/audio";
    fs::create_directories(fs::path(music.c_str()) / "Album");
    for (const char* name : {"cbr.mp3", "art.flac", "mono8k.mp3"})
        fs::copy_file(audio / name, fs::path(music.c_str()) / "Album" / name);

    CPlayerDlg window(options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    window.resize(1100, 780);
    EXPECT_EQ(window.controls().genreList()->GetCount(), 0);
    shot(&window, "settings-before-scan");

    bool picked = false;
    int listed = -1;
    whenModal<CConfigSheet>([&](CConfigSheet& sheet) {
        CConfigFilesPage* general = window.settingsSheet()->generalPage();
        ASSERT_NE(general->window(), nullptr);  // the first page is made at the showing
        EXPECT_FALSE(sheet.isPageCreated(1));
        whenModal<CFolderChooserDlg>([&](CFolderChooserDlg& chooser) {
            picked = pick(chooser, QString::fromStdString(music.c_str()));
            chooser.accept();
        });
        general->addFolders();
        listed = general->folderList()->count();
        sheet.pressOk();
    });
    window.OnMenuOptions();
    ASSERT_TRUE(picked);
    EXPECT_EQ(listed, 1);

    // The library's "Search for new/modified files" over the folders now stored.
    CStringArray folders, excludes;
    window.settings().getFolders(folders, excludes, window.settings().getDbLocation());
    ASSERT_EQ(folders.GetSize(), 1);
    EXPECT_EQ(folders[0], music);
    ASSERT_EQ(ScanCommand(window.musicLib()).run(folders, excludes, mdb::ScanKind::kNewOrModified),
              1);
    window.init();
    EXPECT_GT(window.controls().genreList()->GetCount(), 0);
    shot(&window, "settings-after-scan");
}

TEST_F(SettingsCommandTest, ASkinPickedOnTheDisplayPageTakesOverTheWindowAndBack) {
    CPlayerDlg window(options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    const CString classic = window.settings().getSkinName();
    fs::copy(fs::path((skinsFolder() + "/" + classic).c_str()),
             fs::path((skinsFolder() + "/Crimson").c_str()), fs::copy_options::recursive);
    std::ofstream(skinsFolder() + "/Crimson/SkinDefCustom.jvsd")
        << "ColorBgNormal: 160,20,20\r\nColorBgPanel: 90,0,0\r\n";
    const QRgb before = listBackground(window);

    for (const CString& skin : {CString("Crimson"), classic}) {
        whenModal<CConfigSheet>([&](CConfigSheet& sheet) {
            ASSERT_TRUE(sheet.showPage(1));
            window.settingsSheet()->displayPage()->selectSkin(toQString(skin));
            shot(&sheet, skin == classic ? "settings-sheet-display" : "settings-sheet-second-skin");
            sheet.pressOk();
        });
        window.OnMenuOptions();
        EXPECT_EQ(window.settings().getSkinName(), skin);
        if (skin == classic) {
            EXPECT_EQ(listBackground(window), before);
        } else {
            EXPECT_EQ(QColor(listBackground(window)), QColor(160, 20, 20));
            shot(&window, "settings-second-skin");
        }
    }
}

TEST_F(SettingsCommandTest, TheSampleFollowsEditsAndCancelLeavesTheStoredSettingsAlone) {
    CPlayerDlg window(options());
    ASSERT_EQ(window.OnInitDialog(), -1);
    // After one OK (which keeps the sheet's place), a Cancel after edits leaves the file byte
    // for byte.
    whenModal<CConfigSheet>([&](CConfigSheet& sheet) { sheet.pressOk(); });
    window.OnMenuOptions();
    const std::string stored = registryBytes();
    EXPECT_EQ(stored.find("HideGenre"), std::string::npos) << "an OK without changes";
    const QRgb list = listBackground(window);

    bool sampleChanged = false;
    bool fontChanged = false;
    whenModal<CConfigSheet>([&](CConfigSheet& sheet) {
        ASSERT_TRUE(sheet.showPage(1));
        CConfigDisplayPage* display = window.settingsSheet()->displayPage();
        const QImage before = display->listSample()->grab().toImage();
        display->backButton(1)->setColor(RGB(250, 200, 0));
        emit display->backButton(1)->colorChosen();
        QApplication::processEvents();
        sampleChanged = display->listSample()->grab().toImage() != before;
        // A bigger font for the list rows; the sample follows when a font box takes the focus.
        const QImage coloured = display->listSample()->grab().toImage();
        QComboBox* size = display->sizeBox(CConfigDisplayPage::NormalRow);
        size->setCurrentIndex(size->count() - 1);
        emit display->faceBox(CConfigDisplayPage::NormalRow)->focused();
        QApplication::processEvents();
        fontChanged = display->listSample()->grab().toImage() != coloured;
        ASSERT_TRUE(sheet.showPage(0));
        QCheckBox* hide = window.settingsSheet()->generalPage()->hideGenreBox();
        hide->setChecked(!hide->isChecked());
        sheet.pressCancel();
    });
    window.OnMenuOptions();
    EXPECT_TRUE(sampleChanged);
    EXPECT_TRUE(fontChanged);
    EXPECT_EQ(registryBytes(), stored);
    // The colour edit was dropped with the sheet: the window keeps its colours.
    EXPECT_EQ(listBackground(window), list);
}

}  // namespace
