// A static text turned into a link: drawn in link colours with an underlined copy of its font,
// a hand pointer over it, a tooltip naming the target, and a click that opens the target with
// the desktop's handler (QDesktopServices::openUrl). A target that cannot be opened is reported
// in a message box with the reason. Nothing is ever run from a command line made of stored
// text: the desktop's handler is the only way a target is opened.
//
// The dialog creates the label with its text, geometry and style, may set the target, and then
// calls attach(), which gives the label its full form (font, size, cursor, tooltip). Before
// attach() the label counts as not yet created: setTarget only stores the target.
//
// User-interface thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QUrl>
#include <QWidget>
#include <functional>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CLinkLabel : public QWidget {
    Q_OBJECT

public:
    // The static-control style bits the label reads.
    static constexpr int kStyleLeft = 0x0000;         // SS_LEFT
    static constexpr int kStyleCenter = 0x0001;       // SS_CENTER
    static constexpr int kStyleRight = 0x0002;        // SS_RIGHT
    static constexpr int kStyleNotify = 0x0100;       // SS_NOTIFY
    static constexpr int kStyleCenterImage = 0x0200;  // SS_CENTERIMAGE: centred vertically

    // What openTarget returns when the desktop took the target; every value above 32 counts as
    // success, as the callers test it.
    static constexpr int kOpened = 33;

    // Opens a URL with the desktop's handler; true when it was taken.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit CLinkLabel(QWidget* parent = nullptr);
    ~CLinkLabel() override;

    // Gives the label its full form: notify style, target and text filled from each other,
    // the underlined font, the size of its text, the hand cursor and the tooltip.
    void attach();
    bool attached() const { return attached_; }

    void setWindowText(const CString& text);
    const CString& windowText() const { return text_; }
    void setStyle(int style) { style_ = style; }
    int style() const { return style_; }

    void setTarget(const CString& target);
    const CString& getTarget() const { return target; }
    void setVisited(BOOL isVisited);

    // Opens the target; kOpened on success, else the reason code that reportError explains:
    // 2 no such file (also for an empty or malformed target), 3 no such folder, 31 no handler
    // on this desktop. showCommand is kept for the callers and plays no part here.
    int openTarget(const char* openedTarget, int showCommand);
    // The "Unable to open hyperlink" box for a failed opening.
    void reportError(int code);
    // The reason shown for an opening's result code.
    static CString reasonText(int code);

    // Sizes the label to its text in the link font (only once attached and with autoSize).
    void fitToText();
    // The rectangle fitToText gives a label at rect of that style whose text measures text.
    static QRect fitRect(const QRect& rect, const QSize& text, int style);

    void loadHandCursor();

    // The colour the text is drawn in now.
    QColor currentColour() const;
    int isHovered() const { return hovered; }
    int isVisited() const { return visited; }
    const QFont& getLinkFont() const { return linkFont; }

    // Replaces the desktop's URL handler (tests); an empty opener restores it. Returns the
    // opener that was installed.
    static UrlOpener setUrlOpener(UrlOpener opener);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    virtual void OnClicked();
    virtual void OnMouseMove(const QPoint& point);

private:
    QSize textSize() const;
    void redrawNow();

    COLORREF linkColour = RGB(0, 0, 238);
    COLORREF visitedColour = RGB(85, 26, 139);
    COLORREF hoverColour;
    int hovered = 0;
    int visited = 0;
    int underline = 1;
    int autoSize = 1;
    CString target;
    QFont linkFont;
    bool handCursor = false;

    CString text_;
    int style_ = kStyleLeft;
    bool attached_ = false;
    bool pressed_ = false;
};
