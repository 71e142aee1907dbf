// Where the main window's menus open and what they highlight, measured on an Xvfb screen: under
// the menu button for F10, under the selected row for the Menu key, at the pointer for a
// right-click, the first item highlighted each time.
#include <gtest/gtest.h>

#include "tests/player/XvfbScript.h"

TEST(MenuPlacesXvfbTest, UnderXvfbMenusOpenWhereOneLooks) {
    runXvfbScript("check-menu-places.sh", {JUKOVANT_BINARY});
}
