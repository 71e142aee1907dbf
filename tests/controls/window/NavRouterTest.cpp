// The remote's navigation: which window a command reaches, how a target moves a list's
// selection or a dialog's focus ring, and who is active after a message box closed.
#include "controls/window/NavRouter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "controls/widgets/CSkinListBox.h"
#include "controls/window/NavTarget.h"

namespace {

// A window that writes down which commands reached it.
class RecordingWindow : public NavWindow {
public:
    explicit RecordingWindow(const char* name) : name_(name) {}
    NavTarget* navTarget() override { return &target; }
    void navSelectionMoved() override { log("moved"); }
    void navLeft() override { log("left"); }
    void navRight() override { log("right"); }
    void navSelect() override { log("select"); }
    void navMenu() override { log("menu"); }
    void navDelete() override { log("delete"); }
    void navPageUp() override { log("pageUp"); }
    void navPageDown() override { log("pageDown"); }
    void navExit() override { log("exit"); }

    std::vector<std::string> calls;
    NavTarget target;

private:
    void log(const char* what) { calls.push_back(std::string(name_) + "." + what); }
    const char* name_;
};

void runAll(NavRouter& router) {
    router.selectionMoved();
    router.left();
    router.right();
    router.select();
    router.menu();
    router.deleteItem();
    router.pageUp();
    router.pageDown();
    router.exit();
}

TEST(NavRouterTest, EachWindowGetsOnlyTheCommandsItAnswers) {
    RecordingWindow main("main");
    RecordingWindow playlist("playlist");
    RecordingWindow box("box");
    RecordingWindow menu("menu");
    NavRouter router;

    router.setMainWindow(&main);
    runAll(router);
    EXPECT_EQ(main.calls, (std::vector<std::string>{"main.moved", "main.left", "main.right",
                                                    "main.select", "main.menu", "main.delete",
                                                    "main.pageUp", "main.pageDown", "main.exit"}));

    // Menu and Delete mean nothing in the playlist dialog.
    router.setPlaylistDialog(&playlist);
    runAll(router);
    EXPECT_EQ(playlist.calls,
              (std::vector<std::string>{"playlist.moved", "playlist.left", "playlist.right",
                                        "playlist.select", "playlist.pageUp", "playlist.pageDown",
                                        "playlist.exit"}));

    // Menu, Delete and the page keys do nothing in a message box; in the command menu Menu
    // asks for the menu button's menu.
    router.setMessageBox(&box);
    runAll(router);
    router.setButtonMenu(&menu);
    runAll(router);
    EXPECT_EQ(box.calls,
              (std::vector<std::string>{"box.left", "box.right", "box.select", "box.exit"}));
    EXPECT_EQ(menu.calls, (std::vector<std::string>{"menu.left", "menu.right", "menu.select",
                                                    "menu.menu", "menu.exit"}));
    EXPECT_EQ(main.calls.size(), 9u);  // nothing more reached the main window
}

TEST(NavRouterTest, OneActiveWindowAndAnEmptyTargetWithoutOne) {
    RecordingWindow main("main");
    RecordingWindow playlist("playlist");
    RecordingWindow box("box");
    NavRouter router;
    EXPECT_EQ(router.active(), NavRouter::kNone);
    router.currentTarget().up(1);  // no window: no target, nothing happens
    runAll(router);

    // A box opened over the playlist dialog gives the keys back to that dialog when it closes.
    router.setPlaylistDialog(&playlist);
    router.setMessageBox(&box);
    EXPECT_EQ(router.activeWindow(), &box);
    router.messageBoxClosed(&main);
    router.select();
    EXPECT_EQ(playlist.calls, std::vector<std::string>{"playlist.select"});
    // With the main window active before, or nothing at all, the main window gets them.
    router.clear();
    router.setMessageBox(&box);
    router.messageBoxClosed(&main);
    router.select();
    EXPECT_EQ(main.calls, std::vector<std::string>{"main.select"});
    EXPECT_TRUE(box.calls.empty());
    EXPECT_EQ(&router.currentTarget(), &main.target);
}

TEST(NavRouterTest, ListTargetMovesWithinTheRows) {
    struct Case {
        int rows;
        int selection;
        bool up;
        int n;
        int expected;
    };
    const Case cases[] = {
        {5, 0, true, 1, 0},  {5, 4, false, 1, 4},  {5, -1, true, 1, 0},   {5, -1, false, 1, 0},
        {5, 2, true, 11, 0}, {5, 1, false, 11, 4}, {0, -1, false, 1, -1},
    };
    for (const Case& c : cases) {
        CSkinListBox list(0, "list", FALSE, nullptr);
        for (int i = 0; i < c.rows; i++)
            list.AddString(CString("row ") + CString(std::to_string(i).c_str()));
        list.SetCurSel(c.selection);
        NavTarget target;
        target.setList(&list);
        c.up ? target.up(c.n) : target.down(c.n);
        EXPECT_EQ(list.GetCurSel(), c.expected)
            << c.rows << " rows, from " << c.selection << (c.up ? " up " : " down ") << c.n;
    }
}

TEST(NavRouterTest, DialogRingWrapsAndTheFocusFollows) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < 10; i++) {
        buttons.push_back(new QPushButton(QString::number(i), &dialog));
        layout->addWidget(buttons.back());
    }
    dialog.show();
    buttons[0]->setFocus();
    NavFocusRing ring{10, 19, 10};
    NavTarget target;
    target.setDialog(&dialog, &ring);

    target.up(1);
    EXPECT_EQ(ring.current, 19);
    target.down(1);
    EXPECT_EQ(ring.current, 10);
    target.down(1);
    EXPECT_EQ(ring.current, 11);
    if (QApplication::focusWidget()) {  // an offscreen window may not take the focus
        EXPECT_EQ(dialog.focusWidget(), buttons[1]);
    }

    // Setting another kind forgets the dialog.
    CSkinListBox list(0, "list", FALSE, nullptr);
    target.setList(&list);
    EXPECT_EQ(target.dialog(), nullptr);
    EXPECT_EQ(target.currentControl(), &list);
    target.clear();
    EXPECT_EQ(target.currentControl(), nullptr);
}

}  // namespace
