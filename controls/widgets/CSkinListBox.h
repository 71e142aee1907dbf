// The list of the skinned windows (the main window's library and playlist lists, the playlist
// editor's lists, the Display page's sample). It holds its rows itself and paints only the
// rows in view into a window-sized buffer, in three colour pairs: normal, selected while the
// list has no focus, selected while it has the focus (ListRowPainter); the row of the entry
// that plays carries a play mark. Its own scroll bar, drawn from skin or built-in images,
// stands at the right edge inside the optional two-line 3-D frame.
//
// It reaches its owner only by posted messages, the Qt signals selChange and dblClk (the list
// box notifications of a user's selection and double click), and the WindowCallbacks slots:
// 5 or 15 with the selected row while it is drawn with the focus (when reportSelection), 8 at
// every key press and pointer hit test, 11 or 13 after a wheel step, 12 for the window that
// receives the focus moves of Left/Right and the row-move notices WM_APP+0x13/0x14 (wParam
// and lParam the row's old index), 14 before each paint (non-zero skips it). The record may be
// null and is not owned. User-interface thread only.
#pragma once

#include <QImage>
#include <QWidget>

#include "controls/widgets/ListRowModel.h"
#include "controls/widgets/ListRowPainter.h"
#include "controls/widgets/SkinScrollStrip.h"
#include "controls/window/CWnd.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

struct WindowCallbacks;
class QPainter;

class CSkinListBox : public QWidget, public CWnd {
    Q_OBJECT

public:
    // The first argument plays no part. The font starts as the widget's own (useParentFont).
    CSkinListBox(int unused, const CString& name, BOOL reportSelection, WindowCallbacks* callbacks,
                 QWidget* parent = nullptr);
    ~CSkinListBox() override;

    // The ordinary list-box calls. Rows are never sorted; the indexes and LB_ERR results are
    // those of a list box. Changing rows repaints.
    int AddString(const CString& text);
    int InsertString(int index, const CString& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return rows_.count(); }
    // The row's text length, or LB_ERR (text left as it was).
    int GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int GetCurSel() const { return rows_.selection(); }
    // Selects the row and scrolls it into view; -1 clears. LB_ERR when no row is selected.
    int SetCurSel(int index);
    int GetSel(int index) const;
    int GetTopIndex() const { return rows_.top(); }
    // The top row, kept so that the last page is full; LB_ERR for an index out of range.
    int SetTopIndex(int index);
    int GetItemHeight() const { return rowHeight_; }
    // Whether the rows share out the list's whole height: as many whole rows of the font's
    // height as fit, each made taller by an equal share of what is left (less than a pixel a
    // row stays), the text in the middle of its row. Off by default: rows of the font's height.
    void setRowsFillHeight(bool fill);
    // The font's own row height, which a filled row may pass.
    int fontRowHeight() const { return fontRowHeight_; }
    // The width the widest row's text takes in the list's font, and the width the list needs
    // to show every row's text whole (frame, margins and, when shown, the scroll bar).
    int widestTextWidth() const;
    int widthForWholeRows() const;
    // The height of a row in that font, as setFont makes it.
    static int rowHeightFor(const LOGFONT& font);
    // The pixels the 3-D frame takes above and below the rows together (0 without one).
    int framePixels() const { return 2 * edgeWidth(); }
    // The row drawn as the one that plays (-1: none), scrolled into view when it changes to a
    // row out of sight; the selection is not changed. The caller moves it when rows are
    // inserted or deleted; emptying the list clears it.
    void setPlayingRow(int row);
    int playingRow() const { return playingRow_; }
    // Makes room for rows about to be added.
    void InitStorage(int rows);

    BOOL reorderEnabled = 0;

    void useParentFont();
    // Null does nothing.
    void setFont(const LOGFONT* font);
    void setColors(COLORREF bgNormal, COLORREF bgHigh, COLORREF bgSel, COLORREF fgNormal,
                   COLORREF fgHigh, COLORREF fgSel, BOOL frame3d, COLORREF innerTopLeft,
                   COLORREF innerBottomRight, COLORREF outerTopLeft, COLORREF outerBottomRight);
    void setFrame3d(BOOL on);
    // Loads the four scroll-bar images (drawn opaque; the colours play no part). A null upArrow
    // selects the built-in images; a file that cannot be read or is wrongly sized is replaced
    // by the built-in image of that part, with a log line. Returns 0.
    virtual int loadScrollBitmaps(int unused, const char* upArrow, COLORREF upKey,
                                  const char* downArrow, COLORREF downKey, const char* thumb,
                                  COLORREF thumbKey, const char* track, COLORREF trackKey);
    // The same from pictures already read (the skin's: up, down, thumb, track, each named for
    // the log); skinned false selects the built-in images.
    int useScrollPictures(bool skinned, const QImage (&pictures)[4], const char* const (&names)[4]);
    int setScrollBitmaps(const char* upArrow, COLORREF upKey, const char* downArrow,
                         COLORREF downKey, const char* thumb, COLORREF thumbKey, const char* track,
                         COLORREF trackKey);
    void rebuildBackground();
    void refresh();
    void centerSelection();
    // Selects the nearest row above (below) the selection whose first character differs from
    // the selected row's, ignoring ASCII case. No notification is sent.
    void prevInitial();
    void nextInitial();
    // Where the row stands in the list's own coordinates (above or below the client area when
    // it is scrolled out of sight).
    QRect itemRect(int index) const;
    // The top index plus the point's row in the client area; LB_ERR for a null point.
    int itemFromScreenPoint(const POINT* screen) const;

    const CString& name() const { return name_; }
    // The rows' area inside the frame, left of the scroll bar while it is shown.
    QRect clientRect() const;
    bool barShown() const;
    int visibleRows() const;
    // The scroll bar as it stands now (thumb placed for the list or the drag).
    SkinScrollStrip scrollStrip() const;
    int scrollWidth() const { return scrollWidth_; }
    int partHeight() const { return partHeight_; }
    bool skinImages() const { return skinImages_; }
    bool dragging() const { return dragging_; }
    int pressedPart() const { return pressedPart_; }

signals:
    void selChange();
    void dblClk();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void onTimer(UINT_PTR id) override;

    // Paints one row into the buffer and reports it when it is the focused selection.
    virtual void drawItem(QPainter& dc, int index, const QRect& rect, bool selected, bool focused);
    // Whether selected rows are drawn in the focused pair; a seam for headless tests.
    virtual bool listHasFocus() const { return hasFocus(); }

    // TRUE when the key was handled.
    BOOL OnKeyDown(int key);
    BOOL OnSysKeyDown(int key);
    BOOL OnMouseWheel(int delta);
    void OnVScroll(int code);
    void OnNcLButtonDown(const QPoint& point);

private:
    void takeFont(const QFont& font, const LOGFONT& logFont);
    // The row height and text lead for the font and, while the rows fill it, the height.
    void fitRows();
    // The row that a typed letter selects: letters typed close together search as a prefix;
    // -1 when no row matches.
    int rowForTyped(const QString& character);
    int edgeWidth() const { return frame3d_ ? 2 : 0; }
    QRect innerRect() const;
    void paintBuffer();
    void drawScrollBar(QImage& buffer, const SkinScrollStrip& strip);
    void moveSelectedRow(int key);
    void moveDialogFocus(bool previous);
    // The list box's own keys: Up/Left, Down/Right, Page Up/Down, Home, End and a character
    // (the next row starting with it). false for keys it does not take.
    bool defaultKeyDown(int key, const QString& text);
    int rowStartingWith(const CString& character) const;
    // Selects row and tells the owner (selChange) when the selection changed.
    void selectByKey(int row);
    void ensureVisible(int row);
    int maxTop() const;
    int hitTest(const QPoint& point);
    // The left button went down at point (a double click counts the same): a scroll-bar part
    // is pressed, or the row under the pointer is selected. The row, or -1 for none.
    int pressAt(const QPoint& point);
    void rowsChanged();
    void endDrag();

    CString name_;
    BOOL reportSelection_;
    WindowCallbacks* callbacks_;
    ListRowModel rows_;

    ListRowColours colours_;
    COLORREF innerTopLeft_, innerBottomRight_, outerTopLeft_, outerBottomRight_;
    BOOL frame3d_ = 0;
    QFont font_;
    int rowHeight_ = 0;
    int textLead_ = 0;
    int fontRowHeight_ = 0;  // the font's own row height and lead
    int fontTextLead_ = 0;
    bool rowsFillHeight_ = false;
    QString typed_;            // the letters typed so far, for the prefix search
    int64_t lastTypedMs_ = 0;  // pixels the text stands lower in its row for tall accents

    QImage buffer_;
    QImage upImage_, downImage_, thumbImage_, trackImage_;
    bool skinImages_ = false;
    int scrollWidth_ = 10;
    int partHeight_ = 10;

    int pressedPart_ = kNoScrollPart;
    bool buttonHeld_ = false;
    bool dragging_ = false;
    int dragOffset_ = 0;
    int dragThumbTop_ = 0;
    int wheelRemainder_ = 0;
    bool repaintRequested_ = false;
    int playingRow_ = -1;
};
