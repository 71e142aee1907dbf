#include "controls/window/DesktopFontScale.h"

#include <QApplication>
#include <QDialog>
#include <algorithm>
#include <optional>

#include "controls/window/DialogFit.h"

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
    }
    if (factor == 1) {
        QApplication::setFont(*own);
        own.reset();
        return;
    }
    QFont scaled = *own;
    if (own->pixelSize() > 0)
        scaled.setPixelSize(std::max(1, static_cast<int>(own->pixelSize() * factor + 0.5)));
    else
        scaled.setPointSizeF(own->pointSizeF() * factor);
    QApplication::setFont(scaled);
}

double DesktopFontScale::factor() {
    return current;
}

QFont DesktopFontScale::desktopFont() {
    return own ? *own : QApplication::font();
}

double DesktopFontScale::pixelHeight(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
}
