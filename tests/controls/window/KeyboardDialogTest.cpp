#include "controls/window/KeyboardDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "controls/window/FocusFrame.h"

namespace {

// Controls made in an order unlike where they stand, so that only their places give the
// reading order: a form of two columns, a tall list beside a column of buttons, a spin box and
// an editable combo box (compound controls), a hidden field and a label.
class Scrambled : public QDialog {
public:
    Scrambled() {
        auto* grid = new QGridLayout(this);
        const auto make = [this](const char* name, QWidget* widget) {
            widget->setObjectName(name);
            return widget;
        };
        QWidget* ok = make("ok", new QPushButton("OK", this));
        QWidget* down = make("down", new QPushButton("Down", this));
        QWidget* list = make("list", new QListWidget(this));
        QWidget* up = make("up", new QPushButton("Up", this));
        QWidget* right = make("right", new QLineEdit(this));
        QWidget* left = make("left", new QLineEdit(this));
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        make("combo", combo);
        QWidget* spin = make("spin", new QSpinBox(this));
        QWidget* check = make("check", new QCheckBox("Check", this));
        QWidget* hidden = make("hidden", new QLineEdit(this));
        hidden->hide();
        grid->addWidget(ok, 5, 0, 1, 2);
        grid->addWidget(down, 3, 1);
        grid->addWidget(list, 2, 0, 3, 1);
        grid->addWidget(up, 2, 1);
        grid->addWidget(right, 0, 1);
        grid->addWidget(left, 0, 0);
        grid->addWidget(new QLabel("label", this), 1, 0);
        grid->addWidget(spin, 1, 1);
        grid->addWidget(combo, 6, 0);
        grid->addWidget(check, 6, 1);
        grid->addWidget(hidden, 7, 0);
        static_cast<QListWidget*>(list)->setMinimumHeight(150);
    }
};

std::vector<std::string> names(const std::vector<QWidget*>& widgets) {
    std::vector<std::string> out;
    for (QWidget* widget : widgets) out.push_back(widget->objectName().toStdString());
    return out;
}

// The dialog shown and active, as a person would have it.
void showActive(QWidget& dialog) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 20000));
}

const std::vector<std::string> kReading = {"left", "right", "spin", "list", "up",
                                           "down", "ok",    "combo", "check"};

TEST(KeyboardDialog, TabWalksTheControlsInReadingOrderAndRoundAgain) {
    Scrambled dialog;
    KeyboardDialog::attach(&dialog);
    showActive(dialog);
    EXPECT_EQ(names(KeyboardDialog::readingOrder(&dialog)), kReading);

    dialog.findChild<QWidget*>("left")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> walked;
    for (size_t i = 0; i < kReading.size() * 2; ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // The field of the combo box holds the focus for it.
        QWidget* control = focused->parentWidget() && qobject_cast<QComboBox*>(focused->parentWidget())
                               ? focused->parentWidget()
                               : focused;
        walked.push_back(control->objectName().toStdString());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    std::vector<std::string> twice = kReading;
    twice.insert(twice.end(), kReading.begin(), kReading.end());
    EXPECT_EQ(walked, twice);

    // Shift+Tab walks back.
    dialog.findChild<QWidget*>("up")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "list");
}

TEST(KeyboardDialog, ControlsShownLaterJoinTheOrderAtRefresh) {
    Scrambled dialog;
    KeyboardDialog* keys = KeyboardDialog::attach(&dialog);
    EXPECT_EQ(KeyboardDialog::attach(&dialog), keys) << "one object a dialog";
    showActive(dialog);
    dialog.findChild<QWidget*>("hidden")->show();
    keys->refresh();
    const std::vector<std::string> order = names(KeyboardDialog::readingOrder(&dialog));
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), "hidden");
    dialog.findChild<QWidget*>("check")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "hidden");
}

// A page made and filled while the dialog is shown (a sheet's page on its first showing), and
// a group shown later on it: Tab reaches their controls without the owner asking for a new
// order, and passes those hidden again.
TEST(KeyboardDialog, ControlsMadeOrShownWhileTheDialogIsOpenJoinTheWalk) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new QLineEdit(&dialog);
    first->setObjectName("first");
    auto* holder = new QWidget(&dialog);
    holder->setLayout(new QVBoxLayout);
    auto* last = new QPushButton("Last", &dialog);
    last->setObjectName("last");
    layout->addWidget(first);
    layout->addWidget(holder, 1);
    layout->addWidget(last);
    // Large from the start, so that no resize gives the dialog a reason to look again.
    dialog.resize(400, 400);
    KeyboardDialog::attach(&dialog);
    showActive(dialog);

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    const auto add = [&](const char* name) {
        auto* field = new QLineEdit(page);
        field->setObjectName(name);
        pageLayout->addWidget(field);
        return field;
    };
    add("page1");
    add("page2");
    auto* group = new QWidget(page);
    auto* groupLayout = new QVBoxLayout(group);
    auto* inGroup = new QCheckBox("In group", group);
    inGroup->setObjectName("inGroup");
    groupLayout->addWidget(inGroup);
    pageLayout->addWidget(group);
    group->hide();
    holder->layout()->addWidget(page);
    QApplication::processEvents();
    ASSERT_TRUE(page->isVisible());

    const auto walk = [&] {
        first->setFocus(Qt::TabFocusReason);
        std::vector<std::string> walked;
        for (int i = 0; i < 5; ++i) {
            walked.push_back(QApplication::focusWidget()->objectName().toStdString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == first)
                break;
        }
        return walked;
    };
    EXPECT_EQ(walk(), (std::vector<std::string>{"first", "page1", "page2", "last"}));
    group->show();
    EXPECT_EQ(walk(), (std::vector<std::string>{"first", "page1", "page2", "inGroup", "last"}));
    group->hide();
    EXPECT_EQ(walk(), (std::vector<std::string>{"first", "page1", "page2", "last"}));
}

// The band's colour at a point of the dialog's picture.
bool bandAt(QWidget& dialog, const QPoint& at) {
    const QImage picture = dialog.grab().toImage();
    return picture.pixelColor(at) == FocusFrame::kBand;
}

TEST(KeyboardDialog, TheFocusedControlWearsAFrameThatFollowsTheFocus) {
    Scrambled dialog;
    KeyboardDialog* keys = KeyboardDialog::attach(&dialog);
    showActive(dialog);
    QWidget* left = dialog.findChild<QWidget*>("left");
    QWidget* check = dialog.findChild<QWidget*>("check");
    left->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys->frame()->target() == left; }, 20000));

    // Just outside the control's left edge, half-way down, and above its top edge.
    const auto probes = [&](QWidget* control) {
        const QRect r(control->mapTo(&dialog, QPoint(0, 0)), control->size());
        return std::vector<QPoint>{QPoint(r.left() - 2, r.center().y()),
                                   QPoint(r.center().x(), r.top() - 2)};
    };
    for (const QPoint& at : probes(left)) EXPECT_TRUE(bandAt(dialog, at)) << at.x() << "," << at.y();
    for (const QPoint& at : probes(check)) EXPECT_FALSE(bandAt(dialog, at));

    check->setFocus(Qt::TabFocusReason);
    for (const QPoint& at : probes(check)) EXPECT_TRUE(bandAt(dialog, at));
    for (const QPoint& at : probes(left)) EXPECT_FALSE(bandAt(dialog, at));

    // A hidden control keeps no frame.
    check->hide();
    EXPECT_NE(keys->frame()->target(), check);
}

}  // namespace
