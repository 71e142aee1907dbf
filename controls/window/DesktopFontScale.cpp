#include "controls/window/DesktopFontScale.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <algorithm>
#include <optional>

#include "controls/window/DialogFit.h"
#include "controls/window/ScaledMarksStyle.h"

namespace {

std::optional<QFont> own;
double current = 1;

// Fits each dialog to its screen as it is shown, while the font is scaled.
class ShowFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = event->type() == QEvent::Show ? qobject_cast<QDialog*>(watched) : nullptr;
        if (dialog && dialog->isWindow())
            fitDialogToScreen(dialog);
        return false;
    }
};

ShowFilter* filter = nullptr;

}  // namespace

void DesktopFontScale::apply(double factor) {
    if (factor == current)
        return;
    if (!own)
        own = QApplication::font();
    current = factor;
    if (!filter) {
        filter = new ShowFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
        // The marks grow with the text from now on; the application takes the style over.
        if (!dynamic_cast<ScaledMarksStyle*>(QApplication::style()))
            QApplication::setStyle(new ScaledMarksStyle(QApplication::style()->name()));
    }
    if (factor == 1) {
        QApplication::setFont(*own);
        own.reset();
        return;
    }
    QApplication::setFont(scaledDesktopFont(*own, factor));
}

double DesktopFontScale::factor() {
    return current;
}

QFont DesktopFontScale::desktopFont() {
    return own ? *own : QApplication::font();
}

QFont DesktopFontScale::scaledDesktopFont(const QFont& font, double factor) {
    // In whole pixels: at a fractional size the menus measure their items a little narrower
    // than they draw them, and cut their ends off.
    QFont scaled = font;
    scaled.setPixelSize(std::max(1, static_cast<int>(QFontInfo(font).pixelSize() * factor + 0.5)));
    return scaled;
}

double DesktopFontScale::pixelHeight(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
}
