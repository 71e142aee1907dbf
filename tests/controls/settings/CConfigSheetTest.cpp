/*
 * Checks in what order a settings sheet creates, leaves, applies and destroys its pages, and how
 * it keeps its place on the screen. The pages append their callbacks to one string in the fixture,
 * so a single comparison shows both which pages were reached and in what order. Tests mostly drive
 * the sheet directly through showPage and the press functions; those about restoring a place run
 * exec() and act from a handler set up beforehand. A test clears the log before a step whose calls
 * it wants to see alone.
 */
#include "controls/settings/CConfigSheet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <string>

#include "config/JVConfig.h"
#include "tests/config/ConfigFixture.h"
#include "tests/controls/ModalDriver.h"

namespace {

// A page that writes what the sheet asks of it into a shared log.
class RecordingPage : public SheetPage {
public:
    RecordingPage(const char* name, std::string& log) : name_(name), log_(log) {}

    QString pageTitle() const override { return QString::fromStdString(name_); }
    // The label gets the sheet's parent widget, so Qt owns it and the page keeps no pointer to it.
    QWidget* createWindow(QWidget* parent) override {
        log_ += name_ + ":create ";
        return new QLabel(QString::fromStdString(name_), parent);
    }
    void windowDestroyed() override { log_ += name_ + ":destroyed "; }
    void onSetActive() override { log_ += name_ + ":active "; }
    bool onKillActive() override {
        log_ += name_ + ":kill ";
        return leave;
    }
    bool onApply() override {
        log_ += name_ + ":apply ";
        return apply;
    }
    void onCancel() override { log_ += name_ + ":cancel "; }

    // Answer to onKillActive; false makes the page refuse to be left, which blocks both a page
    // change and OK.
    bool leave = true;
    bool apply = true;

private:
    std::string name_;
    std::string& log_;
};

class SheetTest : public ConfigFixture {
protected:
    SheetTest() : config("Configuration") {}

    // The sheet shown without its modal loop, as exec() prepares it.
    std::unique_ptr<CConfigSheet> open() {
        // The sheet gets plain pointers to fixture members, so it must not delete the pages, and
        // they outlive any sheet local to a test.
        auto sheet = std::make_unique<CConfigSheet>(config, std::vector<SheetPage*>{&a, &b, &c});
        sheet->showPage(0);
        return sheet;
    }

    JVConfig config;
    // Declared before the pages, which hold references to it, so that it is constructed first and
    // destroyed last.
    std::string log;
    RecordingPage a{"A", log};
    RecordingPage b{"B", log};
    RecordingPage c{"C", log};
};

TEST_F(SheetTest, OkAndCancelReachOnlyThePagesMadeInThisShowing) {
    auto sheet = open();
    ASSERT_TRUE(sheet->showPage(2));
    // The old page is left before the new window is made, and page B is skipped without being
    // created.
    EXPECT_EQ(log, "A:create A:active A:kill C:create C:active ");
    EXPECT_FALSE(sheet->isPageCreated(1));

    log.clear();
    sheet->pressOk();
    // OK asks only the visible page, C, for leave, then applies to every created page in page
    // order, and destroys windows only after all have applied.
    EXPECT_EQ(log, "C:kill A:apply C:apply A:destroyed C:destroyed ");
    EXPECT_EQ(sheet->result(), QDialog::Accepted);

    // The next showing starts without windows; Cancel reaches its one page.
    log.clear();
    sheet->showPage(0);
    sheet->pressCancel();
    // Cancel does not ask the page for leave, so there is no kill entry.
    EXPECT_EQ(log, "A:create A:active A:cancel A:destroyed ");
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
}

TEST_F(SheetTest, APageThatRefusesKeepsTheSheetOpen) {
    auto sheet = open();
    a.leave = false;
    EXPECT_FALSE(sheet->showPage(1));
    // Leave is asked for before the new window is made, so a refusal creates nothing.
    EXPECT_FALSE(sheet->isPageCreated(1));

    a.leave = true;
    sheet->showPage(1);
    b.apply = false;
    log.clear();
    sheet->pressOk();
    EXPECT_TRUE(sheet->isPageCreated(0)) << "a refused Apply closes nothing";
    // A has already applied when B refuses; the missing destroyed entries show that the sheet
    // stops there.
    EXPECT_EQ(log, "B:kill A:apply B:apply ");
}

TEST_F(SheetTest, ApplyLightsOnChangeAndGoesOutAfterApplying) {
    auto sheet = open();
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    a.modified();
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
    log.clear();
    sheet->pressApply();
    // Apply runs the same leave check as OK, but destroys no window.
    EXPECT_EQ(log, "A:kill A:apply ");
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    EXPECT_TRUE(sheet->isPageCreated(0));
}

TEST_F(SheetTest, OkKeepsThePlaceAndCancelLeavesIt) {
    setDword("SettingsDlgX", 0);
    setDword("SettingsDlgY", 120);
    {
        auto sheet = open();
        sheet->show();
        sheet->move(-300, 40);
        sheet->pressOk();
    }
    // The setting is an unsigned 32-bit value: -300 is kept as 4294966996, and the cast brings the
    // sign back.
    EXPECT_EQ(static_cast<LONG>(regDword("SettingsDlgX")), -300);
    EXPECT_EQ(regDword("SettingsDlgY"), 40u);

    // Reopened where the settings say.
    setDword("SettingsDlgX", 120);
    setDword("SettingsDlgY", 60);
    auto sheet = std::make_unique<CConfigSheet>(config, std::vector<SheetPage*>{&a});
    // Set up before exec(), which does not return until the sheet closes.
    whenModal<CConfigSheet>([](CConfigSheet& shown) {
        EXPECT_EQ(shown.pos(), QPoint(120, 60));
        shown.move(10, 10);
        shown.pressCancel();
    });
    sheet->exec();
    EXPECT_EQ(regDword("SettingsDlgX"), 120u) << "Cancel keeps no place";
}

// A page larger than those shown before grows the sheet; it moves in rather than run off the
// screen, as it does when it is put back where it stood on a larger screen.
TEST_F(SheetTest, TheSheetStaysOnTheScreenWhenItGrows) {
    class WidePage : public RecordingPage {
    public:
        using RecordingPage::RecordingPage;
        QWidget* createWindow(QWidget* parent) override {
            QWidget* window = RecordingPage::createWindow(parent);
            window->setMinimumSize(700, 400);
            return window;
        }
    } wide{"Wide", log};
    setDword("SettingsDlgX", 300);
    // X fits and has to survive, while Y lies far below the screen and has to be pulled in.
    setDword("SettingsDlgY", 5000);
    auto sheet = std::make_unique<CConfigSheet>(config, std::vector<SheetPage*>{&a, &wide});
    whenModal<CConfigSheet>([](CConfigSheet& shown) {
        const QRect area = shown.screen()->availableGeometry();
        ASSERT_GT(area.width(), 720);
        EXPECT_TRUE(area.contains(shown.frameGeometry())) << "put back below the screen";
        EXPECT_EQ(shown.pos().x(), 300);
        // At x 300 a sheet 700 wide reaches 1000, so on a screen 800 wide it has to move left to
        // 100 or less.
        shown.showPage(1);
        EXPECT_GE(shown.width(), 700);
        EXPECT_TRUE(area.contains(shown.frameGeometry())) << "grown past the right edge";
        shown.pressCancel();
    });
    sheet->exec();
}

TEST_F(SheetTest, HelpOpensThePageAnchorOfTheGuide) {
    auto sheet = open();
    std::vector<QUrl> opened;
    sheet->openUrl = [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    for (int page : {0, 1, 2}) {
        sheet->showPage(page);
        sheet->pressHelp();
    }
    ASSERT_EQ(opened.size(), 3u);
    // The test pages are titled A, B and C, so these anchors follow the position of a page and not
    // its title.
    const char* anchors[] = {"General", "Display", "RemoteControl"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(opened[i].isLocalFile());
        EXPECT_TRUE(opened[i].path().endsWith("/Html/Configuration.htm"))
            << opened[i].path().toStdString();
        EXPECT_EQ(opened[i].fragment(), anchors[i]);
        EXPECT_TRUE(QFile::exists(opened[i].toLocalFile())) << "the guide is in the resources";
    }
}

}  // namespace
