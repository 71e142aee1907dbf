#include "controls/window/DialogFit.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "controls/window/DesktopFontScale.h"
#include "util/Logger.h"

namespace {

// What the window needs: its size, and at least what its layout asks for.
QSize needed(const QWidget* window) {
    QSize size = window->size();
    if (const QLayout* layout = window->layout())
        size = size.expandedTo(layout->minimumSize());
    return size;
}

}  // namespace

namespace {

// Marks a window whose font this fitting chose, so that a later showing starts again from the
// application's font.
constexpr const char* kFitted = "jvFittedFont";

}  // namespace

void fitDialogToScreen(QWidget* window) {
    if (window->property(kFitted).toBool()) {
        window->setFont(QFont());
        window->setProperty(kFitted, false);
    }
    // At the desktop's own size a window is as its own code made it.
    if (DesktopFontScale::factor() <= 1)
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize room = area.size() - frame;
    // Each pass shrinks the text by the share the window is too large; the layout's own
    // margins do not shrink with it, so a second pass may be needed.
    double factor = DesktopFontScale::factor();
    for (int pass = 0; pass < 4 && factor > 1; ++pass) {
        const QSize want = needed(window);
        if (want.width() <= room.width() && want.height() <= room.height())
            break;
        const double share = std::min(static_cast<double>(room.width()) / want.width(),
                                      static_cast<double>(room.height()) / want.height());
        factor = std::max(1.0, factor * share * 0.98);
        window->setFont(
            DesktopFontScale::scaledDesktopFont(DesktopFontScale::desktopFont(), factor));
        window->setProperty(kFitted, true);
        if (QLayout* layout = window->layout())
            layout->activate();
        CString line;
        line.Format("%s: text drawn at %.2f to fit the screen",
                    window->objectName().isEmpty() ? window->metaObject()->className()
                                                   : window->objectName().toUtf8().constData(),
                    factor);
        logger.log(line);
    }
    const QSize size = needed(window).boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    const QRect place = window->frameGeometry();
    const int x = std::max(area.left(), std::min(place.left(), area.right() + 1 - place.width()));
    const int y = std::max(area.top(), std::min(place.top(), area.bottom() + 1 - place.height()));
    if (x != place.left() || y != place.top())
        window->move(window->pos() + QPoint(x - place.left(), y - place.top()));
}
