/*
 * Passes each load to the PictureLoader and repaints, choosing in paintEvent between picture,
 * background fill and nothing.
 */
#include "controls/widgets/CPictureView.h"

#include <QPainter>

#include "controls/window/WinMapping.h"

CPictureView::CPictureView(int mode, QWidget* parent)
    : QWidget(parent), loader(std::make_unique<PictureLoader>(this, static_cast<BYTE>(mode))) {}

CPictureView::~CPictureView() = default;

int CPictureView::loadFile(const CString& path) {
    return shown(loader->loadFile(path));
}

int CPictureView::loadMemory(const void* data, int size) {
    return shown(loader->loadMemory(data, size));
}

int CPictureView::loadPicture(const QImage& picture) {
    return shown(loader->loadPicture(picture));
}

int CPictureView::shown(int result) {
    hasPicture = 1;
    // A load ends an earlier background fill, so after a failed one the parent shows through.
    showBackground_ = false;
    redrawNow();
    return result;
}

void CPictureView::clear() {
    loader->release();
    hasPicture = 0;
}

void CPictureView::paintBackground() {
    // paintEvent still tries the picture first, so the fill shows when there is none or the
    // loader's paint returns false.
    showBackground_ = true;
    redrawNow();
}

void CPictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (hasPicture && loader->paint(&painter))
        return;
    if (showBackground_)
        painter.fillRect(rect(), toQColor(backgroundColor));
}

void CPictureView::redrawNow() {
    if (isVisible())
        repaint();
    else
        update();
}
