// Pictures of the settings windows as a person sees them, written as PNG files into
// $JV_SCREENSHOT_DIR (a temporary folder when it is not set): the General and Display pages
// of the sheet on JVClassic, the folder chooser, the font list and the colour pop-up.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QTreeWidgetItem>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "config/JVConfig.h"
#include "controls/dialogs/CFolderChooserDlg.h"
#include "controls/dialogs/DriveCache.h"
#include "controls/settings/CConfigDisplayPage.h"
#include "controls/settings/CConfigFilesPage.h"
#include "controls/settings/CConfigSheet.h"
#include "controls/widgets/CColorButton.h"
#include "controls/widgets/CFontCombo.h"
#include "controls/widgets/CTreeCtrlEx.h"
#include "controls/widgets/ColorPalette.h"
#include "controls/window/WinMapping.h"
#include "tests/config/ConfigFixture.h"
#include "tests/controls/Screenshot.h"

namespace {

class ScreenshotTest : public ConfigFixture {
protected:
    ScreenshotTest() {
        const char* dir = std::getenv("JV_SCREENSHOT_DIR");
        out = dir && *dir ? CString(dir) : root_.path() + "/shots";
        std::filesystem::create_directories(out.str());
        ColorPalette::reset();
    }
    ~ScreenshotTest() override { ColorPalette::reset(); }

    QImage save(QWidget* widget, const char* name) {
        QApplication::processEvents();
        const QImage image = widget->grab().toImage();
        EXPECT_TRUE(image.save(toQString(out + "/" + name + ".png")));
        return image;
    }
    // The right end of a view's row (its rectangle in the view) in a picture of window,
    // clear of the row's text.
    static QPoint rowEnd(QWidget& window, const QAbstractItemView& view, const QRect& row) {
        return view.viewport()->mapTo(&window,
                                      QPoint(view.viewport()->width() - 3, row.center().y()));
    }
    static int colourCount(const QImage& image, const QRect& area) {
        std::set<QRgb> colours;
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            for (int x = area.left(); x <= area.right(); x += 2) colours.insert(image.pixel(x, y));
        }
        return static_cast<int>(colours.size());
    }

    CString out;
};

TEST_F(ScreenshotTest, TheSettingsWindows) {
    JVConfig config("Configuration");
    PlayerCallbacks callbacks;
    config.m_callbacks = &callbacks;
    config.addPages();
    CStringArray folders;
    folders.Add("/srv/music/Jazz");
    folders.Add("/srv/music/Rock");
    config.addFolders(folders);
    CConfigFilesPage general(*config.filesPage());
    CConfigDisplayPage display(*config.displayPage());
    CConfigSheet sheet(config, {&general, &display});
    sheet.showPage(0);
    sheet.show();
    sheet.resize(sheet.sizeHint());
    const QImage generalPage = save(&sheet, "settings-general");
    // The two folders are listed; the list of excluded files is empty.
    const QRgb listBase = general.folderList()->palette().color(QPalette::Base).rgb();
    EXPECT_GT(inkPixels(generalPage, areaIn(sheet, *general.folderList()->viewport()), listBase),
              100);
    EXPECT_EQ(inkPixels(generalPage, areaIn(sheet, *general.excludeList()->viewport()), listBase),
              0);
    ASSERT_TRUE(sheet.showPage(1));
    const QImage page = save(&sheet, "settings-display");
    // The sample stands on the skin's library background, not on a plain fill.
    const QRect sample(display.sampleArea()->mapTo(&sheet, QPoint(0, 0)),
                       display.sampleArea()->size());
    EXPECT_GT(colourCount(page, sample), 8);

    CFontCombo* faces = display.faceBox(CConfigDisplayPage::NormalRow);
    faces->addRecent("DejaVu Serif");
    faces->addRecent("DejaVu Sans");
    faces->setCurrentIndex(faces->findText("Monospace"));
    faces->showPopup();
    QApplication::processEvents();
    QWidget* list = faces->view()->window();
    const QImage fonts = save(list, "font-list");
    // The current face is the highlighted row; the face beside it is not (the one after it,
    // or before it when the list scrolled the current one to its bottom: how many faces the
    // list holds is the machine's).
    const QModelIndex current = faces->view()->currentIndex();
    ASSERT_EQ(current.data().toString(), "Monospace");
    const QPalette listColours = faces->view()->palette();
    const QAbstractItemView& faceView = *faces->view();
    QModelIndex next = current.sibling(current.row() + 1, 0);
    if (!faceView.viewport()->rect().contains(faceView.visualRect(next)))
        next = current.sibling(current.row() - 1, 0);
    ASSERT_TRUE(faceView.viewport()->rect().contains(faceView.visualRect(next)));
    EXPECT_TRUE(sameShade(fonts.pixel(rowEnd(*list, faceView, faceView.visualRect(current))),
                          listColours.color(QPalette::Highlight).rgb()));
    EXPECT_EQ(fonts.pixel(rowEnd(*list, faceView, faceView.visualRect(next))) | 0xFF000000u,
              listColours.color(QPalette::Base).rgb());
    faces->hidePopup();

    CColorButton* colour = display.backButton(1);
    CColorPopup& popup = colour->popup();
    colour->setColor(RGB(255, 0, 0));
    popup.setCurrentColor(colour->color);
    popup.adjustSize();
    popup.move(CColorPopup::placement(QRect(colour->mapToGlobal(QPoint(0, 0)), colour->size()),
                                      popup.size(), QRect(0, 0, 4000, 4000)));
    popup.show();
    const QImage cells = save(&popup, "colour-popup");
    // The current colour's cell is framed in black; the others stand on the pop-up's own
    // colour.
    const int marked = popup.markedCell();
    ASSERT_GE(marked, 0);
    const QRect redCell = popup.cell(marked)->geometry();
    EXPECT_EQ(cells.pixel(redCell.center()) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(cells.pixel(redCell.topLeft() - QPoint(1, 1)) | 0xFF000000u, qRgb(0, 0, 0));
    const QRect other = popup.cell(marked == 0 ? 1 : 0)->geometry();
    EXPECT_EQ(cells.pixel(other.topLeft() - QPoint(1, 1)) | 0xFF000000u,
              popup.palette().color(QPalette::Window).rgb());
    popup.hide();
    sheet.pressCancel();

    TempDir tree;
    for (const char* folder : {"Music/Jazz/Miles", "Music/Rock", "Music/Folk", "Films"})
        std::filesystem::create_directories((tree.path() + "/" + folder).str());
    TempDir::write(tree.path() + "/Music/notes.txt", "x");
    DriveCache::write(DriveCache::path(tree.path()), {DriveCache::makeDrive("/", "System"),
                                                      DriveCache::makeDrive(tree.path(), "Home")});
    CFolderChooserDlg chooser(nullptr, tree.path() + "/Music", tree.path());
    chooser.setPrompt("Select folder(s) to be searched.");
    chooser.setTitle("Add folders");
    chooser.setShowFiles(FALSE);
    chooser.prepare();
    chooser.show();
    QTreeWidgetItem* home = chooser.tree()->topLevelItem(1);
    QTreeWidgetItem* music = home->child(1);
    chooser.tree()->clickSelect(music->child(0), Qt::NoModifier);
    chooser.tree()->clickSelect(music->child(2), Qt::ShiftModifier);
    const QImage picked = save(&chooser, "folder-chooser");
    // The three music folders are highlighted across the tree; the films are not.
    const CTreeCtrlEx& folderView = *chooser.tree();
    const QPalette treeColours = folderView.palette();
    for (int i = 0; i < 3; ++i) {
        const QRect row = folderView.visualItemRect(music->child(i));
        EXPECT_EQ(picked.pixel(rowEnd(chooser, folderView, row)) | 0xFF000000u,
                  treeColours.color(QPalette::Highlight).rgb())
            << i;
    }
    const QRect films = folderView.visualItemRect(home->child(0));
    EXPECT_EQ(picked.pixel(rowEnd(chooser, folderView, films)) | 0xFF000000u,
              treeColours.color(QPalette::Base).rgb());
    chooser.reject();
}

}  // namespace
