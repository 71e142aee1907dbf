// The dialog base of every window whose face comes from the skin (main window, playlist
// editor, command menu). It holds up to ten bitmap layers, composes them into a picture of
// the whole window and one of its client area, paints the client area and an emulated frame
// from those pictures, can cut the window to the skin's shape by a key colour, and lets the
// user drag the window by its client area.
//
// The window is a frameless top-level window; the frame of `frameWidth()` pixels around the
// client area is ours and is painted as four strips of the window picture. Derived dialogs
// put their controls into clientArea(), whose coordinates are the client coordinates of the
// skin definition.
//
// Every layout of a derived dialog: clearLayers(), one addLayerFile() per skin bitmap (bottom
// first), composeBackground(). Composing draws each layer after the first with the blit key
// (which blackens the key pixels of that layer's own bitmap), so layers are loaded afresh for
// every composition. User-interface thread only.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <array>
#include <memory>

#include "controls/window/CWnd.h"
#include "controls/window/SkinBlit.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class SkinClientArea;

class CSkinDialog : public QDialog, public CWnd {
public:
    static constexpr int kMaxLayers = 10;

    explicit CSkinDialog(QWidget* parent = nullptr);
    ~CSkinDialog() override;

    // Frees the layers with their bitmaps and the composed pictures, resets the flags; reads
    // DisableLayeredWindows again, whose non-zero value switches shaping off for the rest of the
    // run.
    void resetSkin();
    // Frees the layers and the composed pictures only, for a new layout of the same skin.
    void dropLayers();
    // Stores blitKey (always) and, when shaping is available, cuts (on) or stops cutting
    // (off) the window's pixels of layeredKey. 1 when the window's shaping was changed, 0
    // when shaping is unavailable.
    int setTransparency(COLORREF layeredKey, COLORREF blitKey, BOOL on);
    void setDragByClient(BOOL on) { dragByClient_ = on; }
    BOOL dragByClient() const { return dragByClient_; }

    // Loads a .bmp file and appends it as the next layer. A file that cannot be loaded adds
    // nothing and still gives 1.
    int addLayerFile(const char* path, const RECT* placement, int mode, const CString& label);
    // Appends a picture already read (the skin's) as the next layer; a null picture adds
    // nothing and still gives 1.
    int addLayerPicture(const QImage& picture, const RECT* placement, int mode,
                        const CString& label);
    // Appends a layer that owns bitmap; a null bitmap adds nothing. 1, or 0 for an empty
    // picture (all layers are then cleared) or an eleventh layer (refused).
    int addLayerBitmap(std::unique_ptr<QImage> bitmap, const RECT* placement, int mode,
                       const CString& label);
    // Frees every layer, its bitmap and both composed pictures (resetSkin() does it all).
    void clearLayers();
    // Builds the window and client pictures from the layers and repaints.
    void composeBackground();
    // Repaints the four frame strips from the window picture. 1.
    int paintBorder();

    // The emulated frame around the client area, in pixels (0 by default).
    void setFrameWidth(int width);
    int frameWidth() const { return frameWidth_; }
    QWidget* clientArea() const;

    int layerCount() const { return layerCount_; }
    const SkinLayer* layer(int index) const;
    BOOL hasBackground() const { return hasBackground_; }
    int borderWidth() const { return borderWidth_; }
    COLORREF blitKey() const { return blitKey_; }
    const QImage& windowBitmap() const { return windowBitmap_; }
    // Looks into windowBitmap()'s pixels, which it keeps alive while any copy of it lives.
    const QImage& clientBitmap() const { return clientBitmap_; }
    // TRUE while the window is cut to the layered key's shape.
    bool isLayered() const { return layered_; }
    // FALSE once DisableLayeredWindows was found set in this run.
    static bool layeredWindowsAvailable();
    // Forgets what the run found out about shaping, as if the program had started again
    // (for tests, which run many "programs" in one process).
    static void forgetShapingLookup();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class SkinClientArea;
    // What the client area shows when it is painted.
    void eraseClient(class QPainter& painter, const QRect& area);
    void clientMousePress(class QMouseEvent* event);
    void clientMouseMove(class QMouseEvent* event);
    void clientMouseRelease(class QMouseEvent* event);
    void placeClientArea();
    void applyShape();
    // The client area's part of the window picture, without copying its pixels.
    QImage clientView() const;

    std::array<std::unique_ptr<SkinLayer>, kMaxLayers> layers_;
    std::array<std::unique_ptr<QImage>, kMaxLayers> bitmaps_;
    int layerCount_ = 0;
    BOOL dragByClient_ = 1;
    BOOL hasBackground_ = 0;
    COLORREF blitKey_ = 0;
    COLORREF layeredKey_ = 0;
    bool layered_ = false;
    int borderWidth_ = 0;
    int frameWidth_ = 0;
    // The client picture shares the window picture's pixels (clientView()): the whole
    // window's face is held once.
    QImage windowBitmap_;
    QImage clientBitmap_;
    SkinClientArea* client_;
    bool dragging_ = false;
    QPoint dragOffset_;
};
