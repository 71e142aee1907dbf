// The push button of every skinned window. It shows one of three skin bitmaps, drawn through
// masks of their key colours: In while pressed, Hover while the pointer is over it (or, with
// focusAsHover, while it has the focus), Out otherwise. Without bitmaps it is a coloured text
// button. It can draw a 3-D border, show its parent's picture as background and carry a
// tooltip.
//
// Clicks reach the owner as the clicked() signal, the dialog's BN_CLICKED; a double click
// counts as two clicks. The default-button style is QPushButton's, so a dialog's Enter key and
// its moving default work as for any push button.
//
// Hover notices go to the hover target by posted message: its hover message (wParam = lParam =
// the message) each time the button comes to look hovered (Hover image or active colours),
// never from painting; and WM_APP+0x1E (likewise in both parameters) on every cancelHover:
// when the pointer leaves, the focus goes, the window is deactivated or the button disabled.
// The target is held by window id, so a target that is gone receives nothing.
//
// User-interface thread only.
#pragma once

#include <QPushButton>
#include <array>

#include "controls/window/CWnd.h"
#include "controls/window/MaskedBitmap.h"

// What the look of a button depends on at one moment.
struct ButtonState {
    bool hasImage = false;  // an In image is loaded
    bool hasTitle = false;
    bool interactive = true;
    bool hoverTracking = true;
    bool focusAsHover = true;
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
    bool disabled = false;
};

class CSkinButton : public QPushButton, public CWnd {
public:
    enum Image { kImageIn = 0, kImageOut = 1, kImageHover = 2 };
    enum Colour {
        kBackActive = 0,
        kTextActive = 1,
        kBackNormal = 2,
        kTextNormal = 3,
        kBackFocused = 4,
        kTextFocused = 5
    };
    // In setColors, a focused colour of this value takes the active colour.
    static constexpr COLORREF kSameAsActive = 0xFF000000;

    explicit CSkinButton(BOOL interactive = TRUE, QWidget* parent = nullptr);
    ~CSkinButton() override;

    // Loads "<button>In.bmp", "<button>Hover.bmp" and "<button>Out.bmp" style files and sets
    // them. When any of the three cannot be read, or they are not all of one size, the reason
    // is logged and the button is left without images, drawn as a coloured text button; that
    // still returns 0. Otherwise the result of setBitmaps.
    int loadBitmaps(const char* inPath, COLORREF inKey, const char* hoverPath, COLORREF hoverKey,
                    const char* outPath, COLORREF outKey);
    // The same from pictures already read (the skin's); name is what the log calls them. Any
    // picture missing, or of another size than the In one, draws a text button (0).
    int usePictures(const QImage& in, COLORREF inKey, const QImage& hover, COLORREF hoverKey,
                    const QImage& out, COLORREF outKey, const char* name);
    // A null In image leaves the button without images; null Hover or Out images are left out.
    // 0 on success, 1 when a picture cannot be described, 2 when a mask cannot be made (both
    // failures drop every image). Sizes the button to the In image.
    int setBitmaps(const QImage& in, COLORREF inKey, const QImage& hover, COLORREF hoverKey,
                   const QImage& out, COLORREF outKey);

    int setHoverTracking(BOOL on, BOOL redraw);
    void setFocusAsHover(BOOL on);
    // 0, or 4 with nothing changed for an alignment above 3.
    int setAlign(BYTE align, BOOL redraw);
    int setColors(COLORREF textActive, COLORREF backActive, COLORREF textNormal,
                  COLORREF backNormal, COLORREF textFocused, COLORREF backFocused);
    // 0, or 3 with nothing changed for an index above 5.
    int setColor(BYTE index, COLORREF colour, BOOL redraw);
    // All six colours back to the desktop's button face and button text.
    int resetColors(BOOL redraw);
    int setBorder(BOOL on, BOOL redraw);
    // The background is the parent's picture under the button instead of a colour fill: the
    // area of a picture given by setBackgroundFrom, else the parent's own painting beneath.
    void useParentBackground(BOOL redraw);
    // Copies the area of the parent's picture under the button (its geometry in the parent)
    // as the background. 0, or 5 with nothing done when useParentBackground is off or no
    // picture is given.
    int setBackgroundFrom(const QImage* parentPicture);
    void setHoverNotify(CWnd* target, UINT message);
    // A null text does nothing; otherwise sets the tooltip's text and shows it (activate) or
    // keeps it hidden.
    void setTooltipText(const char* text, BOOL activate);

    bool isHovered() const { return hovered_; }
    BYTE align() const { return align_; }
    POINT imageOffset() const { return imageOffset_; }
    COLORREF color(int index) const { return colors_[static_cast<size_t>(index)]; }
    const MaskedBitmap& image(int index) const { return images_[static_cast<size_t>(index)]; }
    ButtonState state() const;
    // The In image's size once images are loaded.
    QSize sizeHint() const override;

    // The image a state shows: In when pressed, Hover when hovered or focused with
    // focusAsHover, else Out.
    static int chooseImage(const ButtonState& state);
    // The colour pair a title is drawn in: kBackActive/kTextActive, kBackFocused/kTextFocused
    // or kBackNormal/kTextNormal, named by its background index.
    static int chooseColours(const ButtonState& state);
    // Whether a state looks hovered to the owner: the Hover image is shown, or the title is
    // drawn in the active colours.
    static bool looksHovered(const ButtonState& state);
    // Places an image of width x height in the item rectangle and moves the caption out of its
    // way; clientWidth is the button's width. Rectangles are Windows-style (right and bottom
    // just outside).
    static RECT alignImage(BYTE align, POINT imageOffset, BOOL hasTitle, const RECT& item,
                           RECT& caption, int width, int height, int clientWidth);

protected:
    virtual void DrawItem(QPainter& dc);
    virtual void drawBackground(QPainter& dc, RECT& rect);
    virtual void drawBorder(QPainter& dc, const RECT& rect);
    virtual void drawBitmap(QPainter& dc, BOOL hasTitle, const RECT& item, RECT& caption,
                            BOOL pressed, BOOL disabled);
    virtual void drawText(QPainter& dc, const QString& title, const RECT& item, RECT& caption,
                          BOOL pressed, BOOL disabled);
    virtual void OnMouseMove(Qt::MouseButtons buttons, QPoint point);
    virtual void OnMouseLeave();
    virtual void OnEnable(BOOL enable);
    virtual void OnSysColorChange();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void cancelHover();
    void postHover();
    void refreshHoverNotice();
    void sizeToContent();
    void dropImages();
    void redrawIf(BOOL redraw);

    bool interactive_;
    bool hoverTracking_ = true;
    bool focusAsHover_ = true;
    bool hovered_ = false;
    bool hoverNoticed_ = false;  // the hover message went out for the look now shown
    BYTE align_ = 0;
    bool border_ = false;
    POINT imageOffset_{3, 3};
    POINT pressedOffset_{1, 1};
    std::array<COLORREF, 6> colors_{};
    WindowId hoverTarget_ = 0;
    UINT hoverMessage_ = 0;
    bool parentBackground_ = false;
    QImage background_;  // the area of the parent's picture; null when none was given
    std::array<MaskedBitmap, 3> images_;
};
