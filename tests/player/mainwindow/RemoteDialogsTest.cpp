// The remote reaches the dialogs: with an Irman emulated on a pseudo-terminal as the
// receiver, Settings is opened from the remote alone (Menu opens the command menu, Menu again
// the menu button's menu, Down and Select choose Settings), the pages turn, a check box
// changes and OK keeps it; on the Remote page, which holds the receiver while it is shown, the
// keys drive the sheet the same way, reach every control of the page and learn a key there;
// Exit closes the sheet; and the folder chooser of "Add music to Library" is driven down the
// tree to a folder and accepted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controls/dialogs/CCommandMenuDlg.h"
#include "controls/dialogs/CFolderChooserDlg.h"
#include "controls/dialogs/DriveCache.h"
#include "controls/settings/CConfigSheet.h"
#include "controls/widgets/CTreeCtrlEx.h"
#include "controls/window/KeyboardDialog.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "remote/Irman.h"
#include "remote/RemoteFunction.h"
#include "remote/RemotePageWindow.h"
#include "remote/RemoteReceiver.h"
#include "tests/player/mainwindow/EmulatedIrmanWindow.h"
#include "tests/remote/IrmanEmulator.h"
#include "tests/remote/RemoteFixture.h"
#include "util/RegistryKey.h"
#include "util/SettingsNames.h"

namespace {

// The code the emulated remote sends for a function: six bytes of its own.
std::string codeOf(int function) {
    return std::string{char(0x10 + function), '\x21', '\x32', '\x43', '\x54', '\x65'};
}

QString plain(QString text) {
    return text.remove('&').section('\t', 0, 0);
}

// A remote-control session run from a timer, so that it goes on inside the modal loops the
// keys open: each step presses a key once the step before it is done (its condition holds),
// and may press it again until its own condition holds.
class Session {
public:
    struct Step {
        std::string what;
        int function;                  // the key, or -1 for a step that only waits
        std::function<bool()> done;    // the key's effect
        int tries = 1;                 // presses before the step fails
        std::string code = {};         // sent instead of the function's own code
    };

    // ticks is the receiver's clock, moved past its repeat filter before each key.
    Session(IrmanEmulator& emulator, DWORD& ticks, std::function<int()> handled)
        : emulator_(emulator), ticks_(ticks), handled_(std::move(handled)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(5);
    }

    void add(Step step) { steps_.push_back(std::move(step)); }
    bool finished() const { return next_ >= steps_.size() || (failed_ && !timer_.isActive()); }
    bool failed() const { return failed_; }
    std::string where() const {
        return next_ < steps_.size() ? steps_[next_].what : std::string("the end");
    }

private:
    void tick() {
        if (failed_) {
            // Whatever the failed session left open is closed, so that the test ends.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            else if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                box->reject();
            else
                timer_.stop();
            return;
        }
        if (finished()) {
            timer_.stop();
            return;
        }
        if (++ticks_run_ > 24000)  // two minutes of ticks: the session is stuck
            failed_ = true;
        Step& step = steps_[next_];
        if (step.done()) {
            ++next_;
            pressed_ = false;
            presses_ = 0;
            waited_ = 0;
            return;
        }
        if (step.function < 0 || pressed_) {
            // The key is on its way until it has been handled; one that never is (lost while
            // a receiver started) is pressed again after a while, as a person would.
            const bool handled = pressed_ && handled_() != handledBefore_;
            if (!handled && ++waited_ < 600)
                return;
            if (step.function < 0 || presses_ >= step.tries) {
                if (handled && ++waited_ < 600)
                    return;  // the key's effect may come a moment after its handling
                failed_ = true;
                return;
            }
        }
        handledBefore_ = handled_();
        ticks_ += 1000;
        emulator_.send(step.code.empty() ? codeOf(step.function) : step.code);
        pressed_ = true;
        ++presses_;
        waited_ = 0;
    }

    IrmanEmulator& emulator_;
    DWORD& ticks_;
    std::function<int()> handled_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    bool pressed_ = false;
    int presses_ = 0;
    int handledBefore_ = 0;
    int waited_ = 0;
    bool failed_ = false;
    int ticks_run_ = 0;
    QTimer timer_;
};

class RemoteDialogsTest : public EmulatedIrmanWindow {
protected:
    // Every function has a code learned.
    RemoteDialogsTest() {
        RegistryKey irman(HKEY_LOCAL_MACHINE, Irman::kKeyPath, FALSE);
        CString name;
        for (int f = 0; f < kRemoteFunctionCount; ++f) {
            name.Format("%03d", f);
            const std::string code = codeOf(f);
            irman.writeBinary(name, code.data(), static_cast<int>(code.size()));
        }
    }

    // Starts and shows the window (the command menu opens over a shown window only) and waits
    // for the remote's receiver to be open on it.
    static bool startWithRemote(CPlayerDlg& window) {
        if (window.OnInitDialog() != -1)
            return false;
        window.show();
        return waitFor([] {
            RemoteReceiver* r = RemoteReceiver::getReceiver();
            return r && r->isOpen();
        });
    }
    // Keys handled to the end, by the window or by the Remote page.
    int handled() const {
        return logCount("OnSerialMsg  end") + logCount("CConfigIrman::OnRemoteMsg end");
    }

    static CConfigSheet* sheet() {
        return qobject_cast<CConfigSheet*>(QApplication::activeModalWidget());
    }
    static QMenu* menu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    static bool menuAt(const char* text) {
        return menu() && menu()->activeAction() && plain(menu()->activeAction()->text()) == text;
    }
    static bool sheetFocusIs(const std::function<bool(QWidget*)>& test) {
        return sheet() && sheet()->focusWidget() && test(sheet()->focusWidget());
    }

    // From the main window to the menu button's menu, which opens on its first entry
    // (entries' first), down to the last of entries.
    void toMenuEntry(Session& session, const std::vector<const char*>& entries) {
        session.add({"Menu opens the command menu", kRemoteMenu, [] {
                         return qobject_cast<CCommandMenuDlg*>(QApplication::activeModalWidget());
                     }});
        const char* first = entries.front();
        session.add({"Menu again opens the menu button's menu on its first entry", kRemoteMenu,
                     [first] { return menuAt(first); }});
        for (size_t i = 1; i < entries.size(); ++i) {
            const char* entry = entries[i];
            session.add({std::string("Down to ") + entry, kRemoteDown,
                         [entry] { return menuAt(entry); }});
        }
    }

    void run(Session& session) {
        ASSERT_TRUE(waitFor([&] { return session.finished(); }, 180000))
            << "stuck at: " << session.where();
        EXPECT_FALSE(session.failed()) << "failed at: " << session.where() << "\n"
                                       << (session.failed() ? logText() : std::string());
    }
};

const std::vector<const char*> kToSettings = {"Open...",          "Music Library", "Skin",
                                              "Player",           "Playlist editor",
                                              "Settings"};

TEST_F(RemoteDialogsTest, SettingsFromTheRemoteAlonePagesACheckBoxOkAndExit) {
    CPlayerDlg window(options());
    ASSERT_TRUE(startWithRemote(window));
    const int hideGenre = window.settings().getHideGenre();

    Session session(emulator_, ticks(), [this] { return handled(); });
    toMenuEntry(session, kToSettings);
    session.add({"Select opens Settings", kRemoteSelect, [] { return sheet() && sheet()->isVisible(); }});
    session.add({"Up to the tabs", kRemoteUp,
                 [] { return sheetFocusIs([](QWidget* w) { return qobject_cast<QTabBar*>(w); }); },
                 40});
    session.add({"Right turns to Display", kRemoteRight,
                 [] { return sheet()->tabBar()->currentIndex() == 1; }});
    session.add({"Right turns to Remote", kRemoteRight,
                 [] { return sheet()->tabBar()->currentIndex() == 2; }});
    // The Remote page holds the receiver now, once it has started it there; its idle keys
    // drive the sheet.
    session.add({"the receiver starts on the Remote page", -1,
                 [this] { return logCount("Irman ready") >= 2; }});
    session.add({"Left on the Remote page turns back to Display", kRemoteLeft,
                 [] { return sheet()->tabBar()->currentIndex() == 1; }});
    session.add({"Left turns to General", kRemoteLeft,
                 [] { return sheet()->tabBar()->currentIndex() == 0; }});
    session.add({"Down to Hide Genre", kRemoteDown,
                 [] {
                     return sheetFocusIs([](QWidget* w) {
                         auto* box = qobject_cast<QCheckBox*>(w);
                         return box && box->text() == "Hide Genre";
                     });
                 },
                 60});
    const bool wasChecked = hideGenre != 0;
    session.add({"Select toggles it", kRemoteSelect, [wasChecked] {
                     auto* box = qobject_cast<QCheckBox*>(sheet()->focusWidget());
                     return box && box->isChecked() != wasChecked;
                 }});
    session.add({"Down to OK", kRemoteDown,
                 [] {
                     return sheetFocusIs([](QWidget* w) {
                         auto* button = qobject_cast<QPushButton*>(w);
                         return button && button->text() == "OK";
                     });
                 },
                 80});
    session.add({"Select presses OK", kRemoteSelect, [] { return sheet() == nullptr; }});
    session.add({"the receiver starts on the window again", -1,
                 [this] { return logCount("Irman ready") >= 3; }});
    // Once more, and out with Exit.
    toMenuEntry(session, kToSettings);
    session.add({"Select opens Settings again", kRemoteSelect,
                 [] { return sheet() && sheet()->isVisible(); }});
    session.add({"Exit closes it", kRemoteExit, [] { return sheet() == nullptr; }});
    run(session);

    EXPECT_EQ(window.settings().getHideGenre(), hideGenre ? 0 : 1);
    RegistryKey store(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
    EXPECT_EQ(store.readDWORD(settings::kHideGenre, 7), hideGenre ? 0u : 1u);
    // The window has the receiver back.
    ASSERT_TRUE(waitFor([] { return RemoteReceiver::getReceiver()->isOpen(); }));
    EXPECT_EQ(RemoteReceiver::getReceiver()->window(), window.windowId());
}

// Setting up a remote with the remote alone: on the Remote page Down passes the receiver
// list (a row there would start another receiver) and reaches every control of the page but
// the Desc fields (Tab's stops for typing a name), Select turns Learn on and presses the Play
// row, the next code is learned for Play (and is no move: the focus goes on to the next
// function), and OK keeps it.
TEST_F(RemoteDialogsTest, TheRemotePageFromTheRemoteAloneReachesEveryControlAndLearnsAKey) {
    CPlayerDlg window(options());
    ASSERT_TRUE(startWithRemote(window));
    const auto page = [] {
        // The page window has no meta-object of its own: found by its name.
        QWidget* found = sheet() ? sheet()->findChild<QWidget*>("remotePage") : nullptr;
        return static_cast<RemotePageWindow*>(found);
    };
    std::set<QWidget*> reached;
    // The controls Tab stops at on the way round, and how the failure names them (they are
    // gone once the sheet has closed).
    std::vector<std::pair<QWidget*, std::string>> stops;
    // Records the control that has the focus, and whether it is the one wanted.
    const auto focusIs = [&reached](const std::function<QWidget*()>& wanted) {
        return [&reached, wanted] {
            QWidget* focused = sheet() ? sheet()->focusWidget() : nullptr;
            if (focused)
                reached.insert(focused);
            return focused && focused == wanted();
        };
    };
    const std::string learnedCode{'\x7f', '\x01', '\x02', '\x03', '\x04', '\x05'};

    Session session(emulator_, ticks(), [this] { return handled(); });
    toMenuEntry(session, kToSettings);
    session.add(
        {"Select opens Settings", kRemoteSelect, [] { return sheet() && sheet()->isVisible(); }});
    session.add({"Up to the tabs", kRemoteUp,
                 [] { return sheetFocusIs([](QWidget* w) { return qobject_cast<QTabBar*>(w); }); },
                 40});
    session.add({"Right turns to Display", kRemoteRight,
                 [] { return sheet()->tabBar()->currentIndex() == 1; }});
    session.add({"Right turns to Remote", kRemoteRight,
                 [] { return sheet()->tabBar()->currentIndex() == 2; }});
    session.add({"the receiver starts on the Remote page", -1,
                 [this] { return logCount("Irman ready") >= 2; }});
    session.add({"Down to the receiver list", kRemoteDown,
                 focusIs([&] { return static_cast<QWidget*>(page()->typeList); })});
    session.add({"Down passes it to Learn", kRemoteDown,
                 focusIs([&] { return static_cast<QWidget*>(page()->learnRadio); }), 60});
    session.add({"Select turns Learn on", kRemoteSelect, [&] {
                     return page()->learnRadio->isChecked() &&
                            page()->functionButtons[kRemotePlay]->isEnabled();
                 }});
    session.add(
        {"Down to the Play row", kRemoteDown,
         focusIs([&] { return static_cast<QWidget*>(page()->functionButtons[kRemotePlay]); }), 80});
    session.add({"Select: Play waits for its code", kRemoteSelect,
                 [&] { return page()->learnedLabels[kRemotePlay]->text() == "reading..."; }});
    session.add({"the new code is learned for Play", kRemoteDown,
                 [&] {
                     return page()->learnedLabels[kRemotePlay]->text() == "learned" &&
                            sheet()->focusWidget() == page()->functionButtons[kRemotePause];
                 },
                 1, learnedCode});
    bool leftPlay = false;
    session.add({"Down round the sheet back to Play", kRemoteDown,
                 [&, back = focusIs([&] {
                         return static_cast<QWidget*>(page()->functionButtons[kRemotePlay]);
                     })] {
                     const bool atPlay = back();
                     leftPlay |= !atPlay;
                     if (!atPlay || !leftPlay)
                         return false;
                     for (QWidget* stop : KeyboardDialog::readingOrder(sheet())) {
                         if (KeyboardDialog::takesTab(stop))
                             stops.emplace_back(stop, std::string(stop->metaObject()->className()) +
                                                          " '" + stop->objectName().toStdString() +
                                                          "'");
                     }
                     return true;
                 },
                 200});
    session.add({"Down to OK", kRemoteDown,
                 [] {
                     return sheetFocusIs([](QWidget* w) {
                         auto* button = qobject_cast<QPushButton*>(w);
                         return button && button->text() == "OK";
                     });
                 },
                 200});
    session.add({"Select presses OK", kRemoteSelect, [] { return sheet() == nullptr; }});
    run(session);

    ASSERT_GT(stops.size(), 2u * kRemoteFunctionCount);
    for (const auto& [stop, name] : stops) {
        const bool desc = name.find("'desc ") != std::string::npos;
        EXPECT_EQ(reached.count(stop), desc ? 0u : 1u) << name;
    }
    RegistryKey irman(HKEY_LOCAL_MACHINE, Irman::kKeyPath, FALSE);
    char stored[6] = {};
    DWORD size = sizeof stored;
    ASSERT_TRUE(irman.queryValue("012", stored, size, REG_BINARY));
    EXPECT_EQ(std::string(stored, size), learnedCode);
    EXPECT_EQ(RemoteReceiver::getType(), RemoteReceiver::kTypeIrman) << "the list was passed";
}

TEST_F(RemoteDialogsTest, TheFolderChooserOfAddMusicFromTheRemote) {
    const CString music = root_.path() + "/music";
    std::filesystem::create_directories((music + "/Alpha").str());
    std::filesystem::create_directories((music + "/Beta/Deep").str());
    CPlayerDlg window(options());
    ASSERT_TRUE(startWithRemote(window));
    // The chooser starts above the last folder of the library, and knows the test's tree as
    // its one drive, so that it never walks the machine's disks.
    const CString db = window.musicLib().getDbLocation();
    DriveCache::write(DriveCache::path(db), {DriveCache::makeDrive(root_.path(), "Test")});
    CStringArray first;
    first.Add(music + "/Alpha");
    window.settings().addFolders(first);

    const auto chooser = [] {
        return qobject_cast<CFolderChooserDlg*>(QApplication::activeModalWidget());
    };
    const auto picked = [chooser] {
        CFolderChooserDlg* c = chooser();
        if (!c)
            return CString();
        const auto items = c->tree()->selectedInOrder();
        return items.size() == 1 ? CFolderChooserDlg::itemPath(items[0]) : CString();
    };
    Session session(emulator_, ticks(), [this] { return handled(); });
    toMenuEntry(session, {"Open...", "Music Library"});
    session.add({"Right opens the library menu", kRemoteRight,
                 [] { return menuAt("Add music to Library"); }});
    session.add({"Select opens the folder chooser", kRemoteSelect,
                 [chooser] { return chooser() && chooser()->isVisible(); }});
    session.add({"Down to the tree", kRemoteDown,
                 [chooser] { return chooser()->focusWidget() == chooser()->tree(); }, 10});
    session.add({"Down to Beta", kRemoteDown, [picked, music] { return picked() == music + "/Beta"; },
                 10});
    session.add({"Right opens it", kRemoteRight,
                 [chooser] { return chooser()->tree()->currentItem()->isExpanded(); }});
    session.add({"Down to Deep", kRemoteDown,
                 [picked, music] { return picked() == music + "/Beta/Deep"; }});
    session.add({"Select takes it", kRemoteSelect, [chooser] { return chooser() == nullptr; }});
    run(session);

    CStringArray folders, exclusions;
    window.settings().getFolders(folders, exclusions, db);
    bool added = false;
    for (int i = 0; i < folders.GetSize(); ++i) added |= folders[i] == music + "/Beta/Deep";
    EXPECT_TRUE(added) << "the chosen folder joined the library's folders";
}

}  // namespace
