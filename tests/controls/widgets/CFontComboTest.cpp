/*
 * Exercises a font combo box and the helpers that turn a font height into a size entry and back.
 * The combo tests fill the list with fixed face names, then try the recent faces, typed text and
 * the drop-down preview. Recent faces sit above the sorted ones in the same list, so a face can be
 * listed twice. The helpers are static and need no widget.
 */
#include "controls/widgets/CFontCombo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "controls/settings/CConfigDisplayPage.h"
#include "controls/widgets/CFontPreview.h"

namespace {

// Neither sorted nor in one letter case, so the order expected below shows a sort that ignores
// case: alpha comes before Beta, although capitals have the lower character codes.
const QStringList kFaces = {"Gamma", "alpha", "Beta", "Delta", "Eps", "Zeta", "Eta", "Theta"};

TEST(FontComboTest, FacesAreListedOnceInOrderHoweverOftenFilled) {
    CFontCombo combo;
    combo.fillFaces(kFaces, {"alpha"});
    combo.addRecent("Beta");
    // The second fill names Beta twice and must still give nine rows: the recent Beta, which
    // outlives the refill, and eight faces.
    combo.fillFaces(kFaces + QStringList{"Beta"}, {"alpha"});
    QStringList listed;
    for (int i = 0; i < combo.count(); ++i) listed << combo.itemText(i);
    EXPECT_EQ(listed, QStringList({"Beta", "alpha", "Beta", "Delta", "Eps", "Eta", "Gamma", "Theta",
                                   "Zeta"}));
    EXPECT_EQ(combo.recentCount(), 1);
    EXPECT_TRUE(combo.isScalable("alpha"));
    EXPECT_FALSE(combo.isScalable("Beta"));

    CFontCombo installed;
    installed.fillFonts();
    const int first = installed.count();
    installed.fillFonts();
    EXPECT_EQ(installed.count(), first);
}

TEST(FontComboTest, SixRecentFacesNewestFirst) {
    CFontCombo combo;
    combo.fillFaces(kFaces);
    // Seven faces go into a list that holds six, so alpha, the oldest, drops out.
    for (const char* face : {"alpha", "Beta", "Gamma", "Delta", "Eps", "Zeta", "Eta"})
        combo.addRecent(face);
    EXPECT_EQ(combo.recentFaces(), QStringList({"Eta", "Zeta", "Eps", "Delta", "Gamma", "Beta"}));
    combo.addRecent("gamma");  // any letter case names the face
    EXPECT_EQ(combo.recentFaces(), QStringList({"Gamma", "Eta", "Zeta", "Eps", "Delta", "Beta"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    combo.addRecent("Nope");
    EXPECT_EQ(combo.recentCount(), 6);
}

TEST(FontComboTest, AnUnknownTypedNameIsPutBack) {
    QWidget window;
    auto* combo = new CFontCombo(&window);
    auto* other = new QLineEdit(&window);
    combo->fillFaces(kFaces);
    combo->setCurrentIndex(combo->findText("Eta"));
    window.show();
    combo->setFocus();
    QApplication::processEvents();
    combo->setEditText("Nonesuch");
    other->setFocus();
    QApplication::processEvents();
    combo->validateText();
    EXPECT_EQ(combo->currentText(), "Eta");
    // A known face in another letter case is accepted and stays as typed; it is not rewritten to
    // Theta.
    combo->setEditText("THETA");
    combo->validateText();
    EXPECT_EQ(combo->currentText(), "THETA");
}

TEST(FontComboTest, TheHighlightedFaceIsPreviewedWhileTheListIsDown) {
    QWidget window;
    auto* combo = new CFontCombo(&window);
    combo->fillFaces(kFaces);
    window.show();
    combo->showPopup();
    QApplication::processEvents();
    emit combo->highlighted(combo->findText("Theta"));
    EXPECT_TRUE(combo->preview()->isVisible());
    EXPECT_EQ(combo->preview()->face(), "Theta");
    combo->hidePopup();
    EXPECT_FALSE(combo->preview()->isVisible());
}

TEST(FontHelpersTest, SizeEntriesAndBoldness) {
    QStringList sizes;
    for (int n = 5; n <= 39; ++n) sizes << QString::number(n);
    // The sign is dropped and the digits are matched against the start of the entries: no entry is
    // 3, so the first that begins with it, 30, is taken. Nothing begins with 4 or 50, so those
    // calls below give back their third argument.
    struct Case {
        int height;
        const char* expected;
    } cases[] = {{-12, "12"}, {-3, "30"}, {12, "12"}, {-5, "5"}, {-39, "39"}};
    for (const Case& c : cases) {
        const int index = CConfigDisplayPage::sizeEntryFor(sizes, c.height, -1);
        ASSERT_GE(index, 0) << c.height;
        EXPECT_EQ(sizes[index], c.expected) << c.height;
    }
    EXPECT_EQ(CConfigDisplayPage::sizeEntryFor(sizes, -4, 7), 7) << "no entry: kept";
    EXPECT_EQ(CConfigDisplayPage::sizeEntryFor(sizes, -50, 3), 3);

    LOGFONT font;
    font.lfWeight = 699;
    EXPECT_FALSE(CConfigDisplayPage::isBold(font));
    font.lfWeight = 700;
    EXPECT_TRUE(CConfigDisplayPage::isBold(font));

    // A typed size becomes a negative height. Spaces and a unit around the number are passed over,
    // and text without a number, or a zero, gives back the second argument.
    EXPECT_EQ(CConfigDisplayPage::heightFromText("14", -9), -14);
    EXPECT_EQ(CConfigDisplayPage::heightFromText(" 20pt", -9), -20);
    EXPECT_EQ(CConfigDisplayPage::heightFromText("big", -9), -9);
    EXPECT_EQ(CConfigDisplayPage::heightFromText("0", -9), -9);
}

}  // namespace
