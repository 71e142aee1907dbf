#include "controls/widgets/CSkinDialog.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWindow>

#include "controls/window/DIBSection.h"
#include "controls/window/KeyedRegion.h"
#include "platform/HugePages.h"
#include "util/Logger.h"
#include "util/Settings.h"
#include "util/SettingsNames.h"

namespace {

// Shaping by a key colour is always there on Qt; the first skinned dialog of a run "looks it
// up", and DisableLayeredWindows switches it off for the rest of the run.
bool shapingLookedUp = false;
bool shapingAvailable = false;

}  // namespace

// The client area: paints the composed client picture and starts the drag.
class SkinClientArea : public QWidget {
public:
    explicit SkinClientArea(CSkinDialog* dialog) : QWidget(dialog), dialog_(dialog) {
        setObjectName("client");
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        dialog_->eraseClient(painter, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override { dialog_->clientMousePress(event); }
    void mouseMoveEvent(QMouseEvent* event) override { dialog_->clientMouseMove(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { dialog_->clientMouseRelease(event); }

private:
    CSkinDialog* dialog_;
};

CSkinDialog::CSkinDialog(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      CWnd(this),
      client_(new SkinClientArea(this)) {
    resetSkin();
    placeClientArea();
}

CSkinDialog::~CSkinDialog() {
    clearLayers();
}

bool CSkinDialog::layeredWindowsAvailable() {
    return shapingAvailable;
}

void CSkinDialog::forgetShapingLookup() {
    shapingLookedUp = false;
    shapingAvailable = false;
}

void CSkinDialog::dropLayers() {
    for (int i = 0; i < kMaxLayers; ++i) {
        layers_[i].reset();
        bitmaps_[i].reset();
    }
    layerCount_ = 0;
    clientBitmap_ = QImage();
    windowBitmap_ = QImage();
    dragByClient_ = 1;
    hasBackground_ = 0;
}

void CSkinDialog::resetSkin() {
    dropLayers();
    if (!shapingLookedUp) {
        shapingLookedUp = true;
        shapingAvailable = true;
    }
    if (Settings::number(settings::kDisableLayeredWindows,
                         settings::kDisableLayeredWindowsDefault) != 0)
        shapingAvailable = false;
}

int CSkinDialog::setTransparency(COLORREF layeredKey, COLORREF blitKey, BOOL on) {
    blitKey_ = blitKey;
    if (!shapingAvailable)
        return 0;
    layeredKey_ = layeredKey;
    layered_ = on != 0;
    applyShape();
    if (!layered_)
        update();
    return 1;
}

void CSkinDialog::applyShape() {
    if (layered_ && !windowBitmap_.isNull())
        setMask(keyedRegion(windowBitmap_, layeredKey_));
    else if (!layered_)
        clearMask();
}

int CSkinDialog::addLayerFile(const char* path, const RECT* placement, int mode,
                              const CString& label) {
    DIBSection picture;
    std::unique_ptr<QImage> bitmap;
    if (picture.LoadFile(path))
        bitmap = std::make_unique<QImage>(picture.image());
    return addLayerBitmap(std::move(bitmap), placement, mode, label);
}

int CSkinDialog::addLayerPicture(const QImage& picture, const RECT* placement, int mode,
                                 const CString& label) {
    if (picture.isNull())
        return addLayerBitmap(nullptr, placement, mode, label);
    return addLayerBitmap(std::make_unique<QImage>(picture), placement, mode, label);
}

int CSkinDialog::addLayerBitmap(std::unique_ptr<QImage> bitmap, const RECT* placement, int mode,
                                const CString&) {
    hasBackground_ = 1;
    if (bitmap) {
        if (bitmap->isNull()) {
            clearLayers();
            return 0;
        }
        if (layerCount_ >= kMaxLayers) {
            logger.write("CSkinDialog::addLayerBitmap: more than ten layers; layer refused");
            return 0;
        }
        if (bitmap->format() != QImage::Format_RGB32)
            *bitmap = bitmap->convertToFormat(QImage::Format_RGB32);
        const RECT where = placement ? *placement : RECT{};
        layers_[layerCount_] = std::make_unique<SkinLayer>(bitmap.get(), where, mode,
                                                           bitmap->width(), bitmap->height(), "");
        bitmaps_[layerCount_] = std::move(bitmap);
        ++layerCount_;
    }
    client_->update();
    return 1;
}

void CSkinDialog::clearLayers() {
    resetSkin();
}

const SkinLayer* CSkinDialog::layer(int index) const {
    return index >= 0 && index < layerCount_ ? layers_[index].get() : nullptr;
}

void CSkinDialog::composeBackground() {
    // A hidden window gets its resize event only when shown: place the client area now.
    placeClientArea();
    const int windowWidth = width();
    const int windowHeight = height();
    const int clientWidth = client_->width();
    borderWidth_ = (windowWidth - clientWidth) / 2;

    // The view of the client area holds a share of the last picture: let go of it first,
    // so that the picture is not held twice while the new one is made.
    clientBitmap_ = QImage();
    // The picture is new memory written in full at once: at a window's size (3 MiB and more)
    // that was the most of its composing, one page fault at a time. It lies in huge pages.
    const int pictureWidth = std::max(1, windowWidth);
    const int pictureHeight = std::max(1, windowHeight);
    const qsizetype line = qsizetype{pictureWidth} * 4;
    auto* block = static_cast<uchar*>(
        platform::takeHugeBlock(static_cast<size_t>(line) * static_cast<size_t>(pictureHeight)));
    windowBitmap_ = block ? QImage(block, pictureWidth, pictureHeight, line, QImage::Format_RGB32,
                                   &platform::releaseHugeBlock, block)
                          : QImage(pictureWidth, pictureHeight, QImage::Format_RGB32);
    windowBitmap_.fill(Qt::black);
    for (int i = 0; i < layerCount_; ++i)
        BlitSkinBitmap(windowBitmap_, layers_[i].get(), i > 0, blitKey_, i == 0 ? 0 : borderWidth_);
    clientBitmap_ = clientView();
    applyShape();
    update();
    client_->update();
}

QImage CSkinDialog::clientView() const {
    // The client area lies inside the window picture, which is large enough for it whenever
    // the window has a border; otherwise (or cut short) it is a copy, as far as the picture
    // reaches.
    const QRect area(borderWidth_, borderWidth_, std::max(1, client_->width()),
                     std::max(1, client_->height()));
    if (borderWidth_ < 0 || !windowBitmap_.rect().contains(area))
        return windowBitmap_.copy(area);
    // Read-only over the picture's pixels: writing to it detaches a copy of its own. The view
    // holds a share of the picture, so that a view kept past the next composition still
    // looks at the pixels it was made over.
    const uchar* first = windowBitmap_.constBits() +
                         static_cast<qsizetype>(area.top()) * windowBitmap_.bytesPerLine() +
                         static_cast<qsizetype>(area.left()) * 4;
    auto* share = new QImage(windowBitmap_);
    return QImage(
        first, area.width(), area.height(), windowBitmap_.bytesPerLine(), windowBitmap_.format(),
        [](void* held) { delete static_cast<QImage*>(held); }, share);
}

int CSkinDialog::paintBorder() {
    update();
    return 1;
}

void CSkinDialog::setFrameWidth(int width) {
    frameWidth_ = std::max(0, width);
    placeClientArea();
}

QWidget* CSkinDialog::clientArea() const {
    return client_;
}

void CSkinDialog::placeClientArea() {
    client_->setGeometry(frameWidth_, frameWidth_, std::max(0, width() - 2 * frameWidth_),
                         std::max(0, height() - 2 * frameWidth_));
}

void CSkinDialog::paintEvent(QPaintEvent* event) {
    if (!hasBackground_ || windowBitmap_.isNull() || borderWidth_ <= 0) {
        QDialog::paintEvent(event);
        return;
    }
    // The frame: four strips of the window picture, the same width on every side.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const int w = width();
    const int h = height();
    const int b = borderWidth_;
    for (const QRect& strip :
         {QRect(0, 0, b, h), QRect(0, 0, w, b), QRect(w - b, 0, b, h), QRect(0, h - b, w, b)})
        painter.drawImage(strip, windowBitmap_, strip);
}

void CSkinDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeClientArea();
    client_->update();
}

void CSkinDialog::eraseClient(QPainter& painter, const QRect& area) {
    if (hasBackground_ && !clientBitmap_.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area, clientBitmap_, area);
        return;
    }
    // No skin yet, or a skin that has not been composed yet: a plain background.
    painter.fillRect(area, palette().window());
}

void CSkinDialog::clientMousePress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragByClient_)
        return;
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // Without a window manager that moves windows for us (Xvfb), we move it ourselves.
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void CSkinDialog::clientMouseMove(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
}

void CSkinDialog::clientMouseRelease(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
}
