// The remote's navigation keys in an open pop-up menu, as its own event loop gets the
// keyboard's: the arrows move through it and its submenu, Select chooses, Exit and Menu close
// it. Without an open menu the keys are left to the caller.
#include "controls/window/PopupRemote.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPoint>
#include <string>
#include <vector>

namespace {

using K = NavKey;

TEST(PopupRemote, TheArrowsMoveSelectChoosesExitAndMenuClose) {
    struct Case {
        const char* what;
        std::vector<NavKey> keys;
        std::string chosen;  // the entry triggered, "" for none
    };
    const Case cases[] = {
        {"Down and Select choose", {K::kDown, K::kDown, K::kSelect}, "Two"},
        {"Up goes back", {K::kDown, K::kDown, K::kUp, K::kSelect}, "One"},
        {"Right opens the submenu", {K::kUp, K::kRight, K::kSelect}, "Inner"},
        {"Left closes it again", {K::kUp, K::kRight, K::kLeft, K::kUp, K::kSelect}, "Two"},
        {"Exit closes the menu", {K::kDown, K::kExit}, ""},
        {"Menu closes it too", {K::kDown, K::kMenu}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMenu menu;
        std::string chosen;
        const auto add = [&chosen](QMenu& to, const char* name) {
            QObject::connect(to.addAction(name), &QAction::triggered,
                             [&chosen, name] { chosen = name; });
        };
        add(menu, "One");
        add(menu, "Two");
        QMenu* sub = menu.addMenu("Sub");
        add(*sub, "Inner");
        menu.popup(QPoint(40, 40));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activePopupWidget(), &menu);
        for (NavKey key : c.keys) {
            EXPECT_TRUE(PopupRemote::drive(key));
            QApplication::processEvents();
        }
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu is still open";
        menu.close();
    }
    EXPECT_FALSE(PopupRemote::drive(K::kSelect)) << "no menu is open";
}

}  // namespace
