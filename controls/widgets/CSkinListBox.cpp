/*
 * Shows a list of text rows with one selection and its own scroll bar, drawn into an off-screen
 * image that each paint copies to the widget. The rows, the selection and the first visible row
 * live in rows_; calls, keys, wheel and mouse change them there and ask for a repaint, which draws
 * from that state. Geometry is worked out afresh when needed, from the inner area to the bar, the
 * client area, the visible rows and the last allowed top row, and it divides by rowHeight_, so a
 * font must be taken first. A press on the bar either drags the thumb or scrolls once and starts a
 * timer, whose id is the scroll code to repeat.
 */
#include "controls/widgets/CSkinListBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "controls/window/AppMessages.h"
#include "controls/window/DIBSection.h"
#include "controls/window/ManualClock.h"
#include "controls/window/SkinBlit.h"
#include "controls/window/WinMapping.h"
#include "controls/window/WindowCallbacks.h"
#include "util/Logger.h"

namespace {

// The row height a list uses when its font gives none.
constexpr int kFallbackRowHeight = 19;
// Milliseconds between two scroll steps while the button is held on an arrow or on the track.
constexpr int kRepeatMs = 100;
// A skin scroll image larger than this on a side is taken for a wrong file.
constexpr int kMaxScrollImageSide = 256;
// The scroll bar is never narrower, nor its arrows lower, than this.
constexpr int kMinScrollSide = 10;
// The angle one notch of an ordinary wheel reports; finer wheels send smaller parts of it.
constexpr int kWheelDelta = 120;
// Letters typed no further apart than this search as one prefix.
constexpr int64_t kTypeAheadMs = 1000;

// A row holds a line of the font below a blank line of one pixel, which the accents of tall
// capitals may take; where they reach higher, the text moves down by the rest (lead).
struct RowSpace {
    int height;
    int lead;
};
RowSpace rowSpaceOf(const LOGFONT& logFont, const QFont& font) {
    const TextLine line = textLineOf(font);
    const int lead = std::max(0, line.above - 1);
    // From an above of 1 on, 1 + lead cancels it and the row is line.height; at 0 the blank line
    // adds one pixel. With line.height 16, above 3 and lfHeight -12, lead is 2 and the height is
    // max(16, 15) = 16.
    const int height =
        std::max(1 + lead + line.height - line.above, std::abs(logFont.lfHeight) + 3);
    // Keeps the row height at 1 or more, because the geometry methods divide by it.
    if (height <= 0 || height > 0xFFFF)
        return {kFallbackRowHeight, 0};
    return {height, lead};
}

// The first character of a UTF-8 text (the bytes of its first code point).
std::string_view initialOf(std::string_view text) {
    // An empty text gives 0 here and an empty view at the end; substr also shortens the length
    // when a sequence is cut off. A first byte of 0xC3 gives 2 bytes, a plain letter 1.
    const auto lead = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
    size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    return text.substr(0, length);
}

// Compares whole code points but folds only A to Z, so an accented capital and its small letter
// count as different initials. Two empty texts are the same.
bool sameInitial(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// Writes whole 32-bit pixels, so the image must have a 32-bit format. The rectangle is clipped
// first; one that lies outside the image leaves nothing to fill.
void fillRect(QImage& image, const QRect& rect, COLORREF colour) {
    const QRect clipped = rect.intersected(image.rect());
    const QRgb pixel = toQRgb(colour);
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + clipped.left(), line + clipped.left() + clipped.width(), pixel);
    }
}

// The classic two-colour rectangle outline: top and left lines in topLeft, right and bottom
// lines in bottomRight (which owns the top-right and bottom-left corners).
void draw3dRect(QImage& image, const QRect& rect, COLORREF topLeft, COLORREF bottomRight) {
    const int x = rect.left();
    const int y = rect.top();
    const int w = rect.width();
    const int h = rect.height();
    fillRect(image, QRect(x, y, w - 1, 1), topLeft);
    fillRect(image, QRect(x, y, 1, h - 1), topLeft);
    fillRect(image, QRect(x + w - 1, y, 1, h), bottomRight);
    fillRect(image, QRect(x, y + h - 1, w, 1), bottomRight);
}

// The built-in scroll images, drawn in the desktop's button colours: 16 x 16 arrows and thumb
// as raised buttons, an 8 x 8 two-colour track pattern.
QImage raisedButton(const QPalette& palette) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(palette.color(QPalette::Button));
    const QRect outer = image.rect();
    draw3dRect(image, outer, toColorRef(palette.color(QPalette::Light)),
               toColorRef(palette.color(QPalette::Shadow)));
    draw3dRect(image, outer.adjusted(1, 1, -1, -1), toColorRef(palette.color(QPalette::Midlight)),
               toColorRef(palette.color(QPalette::Dark)));
    return image;
}

QImage arrowImage(const QPalette& palette, bool up) {
    QImage image = raisedButton(palette);
    const COLORREF ink = toColorRef(palette.color(QPalette::ButtonText));
    // Four lines, 2, 4, 6 and 8 pixels wide, make the triangle. The up arrow starts with its tip
    // at y = 6 and widens downwards to y = 9; the down arrow has its tip at y = 9 and widens
    // upwards to y = 6.
    for (int k = 0; k < 4; ++k)
        fillRect(image, QRect(7 - k, up ? 6 + k : 9 - k, 2 + 2 * k, 1), ink);
    return image;
}

QImage trackPattern(const QPalette& palette) {
    QImage image(8, 8, QImage::Format_RGB32);
    const QRgb face = palette.color(QPalette::Button).rgb();
    const QRgb light = palette.color(QPalette::Light).rgb();
    // A chequerboard of single pixels. The side is even, so the pattern goes on without a seam
    // when the track is tiled with it.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) image.setPixel(x, y, (x + y) % 2 ? face : light);
    return image;
}

}  // namespace

CSkinListBox::CSkinListBox(int, const CString& name, BOOL reportSelection,
                           WindowCallbacks* callbacks, QWidget* parent)
    : QWidget(parent),
      CWnd(this),
      name_(name),
      reportSelection_(reportSelection),
      callbacks_(callbacks) {
    // Starting colours from the palette, in use until setColors replaces them.
    const QPalette colours = palette();
    colours_.bgNormal = toColorRef(colours.color(QPalette::Base));
    colours_.fgNormal = toColorRef(colours.color(QPalette::Text));
    colours_.bgHigh = toColorRef(colours.color(QPalette::Button));
    colours_.fgHigh = toColorRef(colours.color(QPalette::ButtonText));
    colours_.bgSel = toColorRef(colours.color(QPalette::Highlight));
    colours_.fgSel = toColorRef(colours.color(QPalette::HighlightedText));
    innerTopLeft_ = toColorRef(colours.color(QPalette::Shadow));
    innerBottomRight_ = toColorRef(colours.color(QPalette::Midlight));
    outerTopLeft_ = toColorRef(colours.color(QPalette::Dark));
    outerBottomRight_ = toColorRef(colours.color(QPalette::Light));
    setFocusPolicy(Qt::StrongFocus);
    // A paint covers the whole widget with the buffer, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves are wanted without a button held too, as mouseMoveEvent keeps pressedPart_ up to date
    // with them.
    setMouseTracking(true);
    // Gives rowHeight_ its first value; the methods that count rows divide by it.
    useParentFont();
}

CSkinListBox::~CSkinListBox() = default;

int CSkinListBox::AddString(const CString& text) {
    const int index = rows_.add(text);
    rowsChanged();
    return index;
}

int CSkinListBox::InsertString(int index, const CString& text) {
    const int at = rows_.insert(index, text);
    rowsChanged();
    return at;
}

int CSkinListBox::DeleteString(int index) {
    const int left = rows_.remove(index);
    if (left != LB_ERR) {
        // One row fewer can lower the last allowed top: with 20 rows, 5 of them visible and top at
        // 15, a deletion brings top back to 14.
        rows_.setTop(std::min(rows_.top(), maxTop()));
        rowsChanged();
    }
    return left;
}

void CSkinListBox::ResetContent() {
    rows_.clear();
    // The old index would otherwise mark a row of the next content as the playing one.
    playingRow_ = -1;
    rowsChanged();
}

void CSkinListBox::rowsChanged() {
    // A fill adds rows one call at a time; one request for a repaint is enough until it runs.
    if (repaintRequested_)
        return;
    // Stays set until paintEvent clears it, so a fill of a thousand rows calls update once.
    repaintRequested_ = true;
    update();
}

int CSkinListBox::GetText(int index, CString& text) const {
    if (!rows_.valid(index))
        return LB_ERR;
    text = CString(rows_.text(index));
    return text.GetLength();
}

// Counts the bytes of the UTF-8 text, not its characters.
int CSkinListBox::GetTextLen(int index) const {
    return rows_.valid(index) ? static_cast<int>(rows_.text(index).size()) : LB_ERR;
}

int CSkinListBox::SetItemData(int index, DWORD_PTR data) {
    return rows_.setData(index, data);
}

DWORD_PTR CSkinListBox::GetItemData(int index) const {
    return rows_.data(index);
}

// Selects without emitting selChange, so a change made by the program is not reported as one by
// the user; selectByKey adds the signal. The row is scrolled into view when the selection
// succeeds.
int CSkinListBox::SetCurSel(int index) {
    const int selected = rows_.select(index);
    if (selected != LB_ERR)
        ensureVisible(selected);
    update();
    return selected;
}

int CSkinListBox::GetSel(int index) const {
    if (!rows_.valid(index))
        return LB_ERR;
    return index == rows_.selection() ? 1 : 0;
}

int CSkinListBox::SetTopIndex(int index) {
    // The max lets index 0 through on an empty list.
    if (index < 0 || index >= std::max(1, rows_.count()))
        return LB_ERR;
    // A top too near the end is pulled back, not refused: with 20 rows and 6 visible, index 18
    // gives 14.
    rows_.setTop(std::min(index, maxTop()));
    update();
    return 0;
}

void CSkinListBox::InitStorage(int rows) {
    rows_.reserve(rows);
}

void CSkinListBox::useParentFont() {
    takeFont(QWidget::font(), logFontFromFont(QWidget::font()));
}

void CSkinListBox::setFont(const LOGFONT* font) {
    if (font)
        takeFont(fontFromLogFont(*font), *font);
}

// The height before any stretching: a list with setRowsFillHeight on may use taller rows for the
// same font.
int CSkinListBox::rowHeightFor(const LOGFONT& font) {
    return rowSpaceOf(font, fontFromLogFont(font)).height;
}

// The font's own measures are kept apart from rowHeight_ and textLead_, so that fitRows can start
// from them again at every resize instead of stretching rows already stretched.
void CSkinListBox::takeFont(const QFont& font, const LOGFONT& logFont) {
    font_ = font;
    const RowSpace space = rowSpaceOf(logFont, font_);
    fontRowHeight_ = space.height;
    fontTextLead_ = space.lead;
    fitRows();
    update();
}

int CSkinListBox::widestTextWidth() const {
    return ListRowPainter::widestText(rows_, QFontMetrics(font_));
}

// Counts the bar only if it is shown at the present height, so the height has to be set before
// this is asked.
int CSkinListBox::widthForWholeRows() const {
    return ListRowPainter::rowWidthFor(rows_, QFontMetrics(font_)) + 2 * edgeWidth() +
           (barShown() ? scrollWidth_ : 0);
}

void CSkinListBox::setRowsFillHeight(bool fill) {
    rowsFillHeight_ = fill;
    fitRows();
    update();
}

void CSkinListBox::fitRows() {
    rowHeight_ = fontRowHeight_;
    textLead_ = fontTextLead_;
    const int room = innerRect().height();
    // With room for less than one row the division below would be by zero, so the font's height
    // stays.
    if (!rowsFillHeight_ || fontRowHeight_ <= 0 || room < fontRowHeight_)
        return;
    // Shares the spare height among the rows that fit. A room of 110 and a font height of 19 give
    // 5 rows of 22 pixels, and the text moves down by half the gain, (22 - 19) / 2 = 1. What still
    // remains is less than one pixel a row.
    rowHeight_ = room / (room / fontRowHeight_);
    textLead_ += (rowHeight_ - fontRowHeight_) / 2;
}

void CSkinListBox::setColors(COLORREF bgNormal, COLORREF bgHigh, COLORREF bgSel, COLORREF fgNormal,
                             COLORREF fgHigh, COLORREF fgSel, BOOL frame3d, COLORREF innerTopLeft,
                             COLORREF innerBottomRight, COLORREF outerTopLeft,
                             COLORREF outerBottomRight) {
    // The parameters name the three backgrounds first, while this list takes each background
    // together with its text colour; keep the pairs when adding a state.
    colours_ = {bgNormal, fgNormal, bgHigh, fgHigh, bgSel, fgSel};
    innerTopLeft_ = innerTopLeft;
    innerBottomRight_ = innerBottomRight;
    outerTopLeft_ = outerTopLeft;
    outerBottomRight_ = outerBottomRight;
    setFrame3d(frame3d);
    // Refills the whole buffer, because a paint fills only the client area and the bar with the
    // new background, not the edge around them.
    rebuildBackground();
}

void CSkinListBox::setFrame3d(BOOL on) {
    frame3d_ = on;
    update();
}

int CSkinListBox::loadScrollBitmaps(int, const char* upArrow, COLORREF, const char* downArrow,
                                    COLORREF, const char* thumb, COLORREF, const char* track,
                                    COLORREF) {
    QImage pictures[4];
    const char* files[] = {upArrow, downArrow, thumb, track};
    // Without an up arrow no file is read and the built-in images are used without a log entry. A
    // file that fails to load leaves its picture null, which useScrollPictures then reports.
    for (int i = 0; upArrow && i < 4; ++i) {
        DIBSection picture;
        if (files[i] && picture.LoadFile(files[i]))
            pictures[i] = picture.image();
    }
    return useScrollPictures(upArrow != nullptr, pictures, files);
}

// The pictures, their names and the targets share one order: up arrow, down arrow, thumb, track.
// Each picture is judged by itself, so one bad file does not cost the other three.
int CSkinListBox::useScrollPictures(bool skinned, const QImage (&pictures)[4],
                                    const char* const (&names)[4]) {
    const QPalette colours = palette();
    QImage* targets[] = {&upImage_, &downImage_, &thumbImage_, &trackImage_};
    const QImage builtIn[] = {arrowImage(colours, true), arrowImage(colours, false),
                              raisedButton(colours), trackPattern(colours)};
    // Set before the loop, which reads it to decide whether the pictures are to be looked at.
    skinImages_ = skinned;
    for (int i = 0; i < 4; ++i) {
        *targets[i] = builtIn[i];
        if (!skinImages_)
            continue;
        const QImage& picture = pictures[i];
        const char* problem = nullptr;
        if (picture.isNull())
            problem = "cannot be read";
        else if (picture.width() > kMaxScrollImageSide || picture.height() > kMaxScrollImageSide)
            problem = "is too large";
        if (problem)
            logger.write("List box", name_,
                         CString("scroll image ") + (names[i] ? names[i] : "(none)"), problem,
                         "- the built-in image is drawn");
        else
            *targets[i] = picture;
    }
    // Measured afresh each time, so that smaller pictures (the skin's own size after the TV
    // size) make the bar narrow again.
    scrollWidth_ = std::max({kMinScrollSide, upImage_.width(), downImage_.width(),
                             thumbImage_.width(), trackImage_.width()});
    // The track is left out of this height because it is tiled over whatever length the bar has;
    // its width does count above.
    partHeight_ =
        std::max({kMinScrollSide, upImage_.height(), downImage_.height(), thumbImage_.height()});
    rebuildBackground();
    return 0;
}

int CSkinListBox::setScrollBitmaps(const char* upArrow, COLORREF upKey, const char* downArrow,
                                   COLORREF downKey, const char* thumb, COLORREF thumbKey,
                                   const char* track, COLORREF trackKey) {
    return loadScrollBitmaps(1, upArrow, upKey, downArrow, downKey, thumb, thumbKey, track,
                             trackKey);
}

void CSkinListBox::rebuildBackground() {
    // At least 1 x 1, as a QPainter cannot open on a null image and the widget may have no size
    // yet.
    buffer_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    buffer_.fill(toQRgb(colours_.bgNormal));
    update();
}

void CSkinListBox::setPlayingRow(int row) {
    // A repeated call for the same row does not scroll, so a user who has moved away from it is
    // left in peace.
    if (row == playingRow_)
        return;
    playingRow_ = row;
    // An index outside the list, such as -1, takes the mark away without scrolling.
    if (rows_.valid(row))
        ensureVisible(row);
    refresh();
}

void CSkinListBox::refresh() {
    update();
}

void CSkinListBox::centerSelection() {
    const int rows = height() / rowHeight_;
    // With 10 rows in view and row 20 selected, top becomes 20 - 5 + 1 = 16 and the selection is
    // the fifth row shown. The max holds the list at 0 near its start and when nothing is
    // selected.
    const int top = std::max(0, rows_.selection() - rows / 2 + 1);
    rows_.setTop(std::min(top, maxTop()));
    update();
}

void CSkinListBox::prevInitial() {
    const int selected = rows_.selection();
    if (selected < 0)
        return;
    const std::string_view initial = initialOf(rows_.text(selected));
    // Stops at the nearest row above with another initial, which in a sorted list is the last row
    // of the group before. With A, A, B, B and row 3 selected it goes to row 1; from the first
    // group it does not move.
    for (int row = selected - 1; row >= 0; --row)
        if (!sameInitial(initialOf(rows_.text(row)), initial)) {
            SetCurSel(row);
            return;
        }
}

void CSkinListBox::nextInitial() {
    const int selected = rows_.selection();
    if (selected < 0)
        return;
    const std::string_view initial = initialOf(rows_.text(selected));
    // In a sorted list this finds the first row of the next group: with A, A, B, B and row 0
    // selected it goes to row 2. There is no wrap at the end.
    for (int row = selected + 1; row < rows_.count(); ++row)
        if (!sameInitial(initialOf(rows_.text(row)), initial)) {
            SetCurSel(row);
            return;
        }
}

QRect CSkinListBox::itemRect(int index) const {
    const QRect client = clientRect();
    // Holds for rows out of view too: with top at 10 and rows of 19 pixels, row 8 lies 38 pixels
    // above the client area.
    return QRect(client.left(), client.top() + (index - rows_.top()) * rowHeight_, client.width(),
                 rowHeight_);
}

int CSkinListBox::itemFromScreenPoint(const POINT* screen) const {
    if (!screen)
        return LB_ERR;
    const QPoint local = mapFromGlobal(QPoint(screen->x, screen->y));
    // Worked out from the position alone; below the last row it gives an index past the end, so
    // the caller must check it against the count.
    return rows_.top() + (local.y() - clientRect().top()) / rowHeight_;
}

QRect CSkinListBox::innerRect() const {
    const int edge = edgeWidth();
    return rect().adjusted(edge, edge, -edge, -edge);
}

bool CSkinListBox::barShown() const {
    // Measures innerRect and not clientRect, because clientRect itself asks barShown and the two
    // would call each other for ever. The heights agree, as the bar takes only width.
    const int fit = std::max(0, innerRect().height()) / rowHeight_;
    return rows_.count() > fit;
}

QRect CSkinListBox::clientRect() const {
    QRect client = innerRect();
    if (barShown())
        client.setWidth(std::max(0, client.width() - scrollWidth_));
    return client;
}

int CSkinListBox::visibleRows() const {
    return std::max(0, clientRect().height()) / rowHeight_;
}

int CSkinListBox::maxTop() const {
    const int count = rows_.count();
    // 20 rows with 6 visible give 14, so the last page is full. The count - 1 term matters when
    // not even one row fits: the top then stops at row 19 instead of 20.
    return std::max(0, std::min(count - visibleRows(), count - 1));
}

SkinScrollStrip CSkinListBox::scrollStrip() const {
    SkinScrollStrip strip = SkinScrollStrip::layout(innerRect(), scrollWidth_, partHeight_);
    // During a drag the thumb stays where the pointer holds it; otherwise its place follows from
    // the top row, which would make it jump from row to row.
    strip.placeThumb(dragging_
                         ? dragThumbTop_
                         : SkinScrollStrip::thumbTopForList(strip.track, strip.travel, rows_.top(),
                                                            rows_.count(), visibleRows()));
    return strip;
}

// Scrolls as little as possible: with top at 10 and a page of 6, row 7 becomes the top, row 18
// moves the top to 13, and row 12 changes nothing.
void CSkinListBox::ensureVisible(int row) {
    const int page = std::max(1, visibleRows());
    int top = rows_.top();
    if (row < top)
        top = row;
    else if (row >= top + page)
        top = row - page + 1;
    rows_.setTop(std::clamp(top, 0, maxTop()));
}

void CSkinListBox::paintEvent(QPaintEvent*) {
    // Cleared before refillList runs, so rows changed during this paint can ask for another one.
    repaintRequested_ = false;
    // A refillList that returns non-zero skips the drawing, and the buffer goes to the screen with
    // its earlier content.
    if (!(callbacks_ && callbacks_->refillList && callbacks_->refillList() != 0))
        paintBuffer();
    QPainter(this).drawImage(0, 0, buffer_);
}

void CSkinListBox::paintBuffer() {
    if (buffer_.size() != size().expandedTo(QSize(1, 1)))
        rebuildBackground();
    const QRect client = clientRect();
    fillRect(buffer_, client, colours_.bgNormal);
    if (frame3d_) {
        draw3dRect(buffer_, rect(), outerTopLeft_, outerBottomRight_);
        draw3dRect(buffer_, rect().adjusted(1, 1, -1, -1), innerTopLeft_, innerBottomRight_);
    }
    {
        // The painter lives only in this block; it must be finished before drawScrollBar writes
        // into the same image directly.
        QPainter painter(&buffer_);
        // Set before the translation, so in buffer coordinates. The last row may be visible only
        // in part and would otherwise run over the lower edge.
        painter.setClipRect(client);
        painter.translate(client.topLeft());
        painter.setFont(font_);
        QRect row(0, 0, client.width(), rowHeight_);
        const bool focused = listHasFocus();
        if (rows_.count() == 0) {
            // An empty list that has the focus shows one blank selected row, so that the focus can
            // be seen.
            if (focused)
                drawItem(painter, 0, row, true, true);
        } else {
            // Goes on while a row's top is inside the area, so a partly visible last row is drawn
            // as well.
            for (int index = rows_.top(); index < rows_.count() && row.top() < client.height();
                 ++index) {
                drawItem(painter, index, row, index == rows_.selection(), focused);
                row.translate(0, rowHeight_);
            }
        }
    }
    if (barShown())
        drawScrollBar(buffer_, scrollStrip());
}

void CSkinListBox::drawItem(QPainter& dc, int index, const QRect& rect, bool selected,
                            bool focused) {
    const std::string_view rowText = rows_.text(index);
    // The owner learns of the selection from the paint itself, each time the selected row is drawn
    // with the focus, not only when it changes. showMessage goes before showSongHint when both are
    // set.
    if (selected && focused && reportSelection_ && callbacks_) {
        if (callbacks_->showMessage)
            callbacks_->showMessage(CString(rowText));
        else if (callbacks_->showSongHint)
            callbacks_->showSongHint(CString(rowText), static_cast<DWORD>(rows_.data(index)));
    }
    const ListRowPainter painter(colours_, textLead_);
    // Reached for row 0 of an empty list, which paintBuffer draws to show the focus.
    if (!rows_.valid(index)) {
        painter.paintBlank(dc, rect, selected);
        return;
    }
    painter.paint(dc, rect,
                  QString::fromUtf8(rowText.data(), static_cast<qsizetype>(rowText.size())),
                  {selected, focused, index == playingRow_});
}

void CSkinListBox::drawScrollBar(QImage& buffer, const SkinScrollStrip& strip) {
    // From back to front: the background, the tiled track, then the thumb and the arrows over it.
    fillRect(buffer, strip.bar, colours_.bgNormal);
    const QRect& track = strip.track;
    if (!trackImage_.isNull())
        DrawSkinBitmap(buffer, &trackImage_, track.left(), track.top(), track.width(),
                       track.height(), trackImage_.width(), trackImage_.height(), SkinLayer::kTile,
                       FALSE, 0, 0);
    if (!thumbImage_.isNull())
        bitBlt(buffer, strip.thumb.left(), strip.thumb.top(),
               std::min(thumbImage_.width(), strip.thumb.width()),
               std::min(thumbImage_.height(), strip.thumb.height()), thumbImage_, 0, 0, SRCCOPY);
    for (const auto& [image, place] : {std::pair<const QImage*, QRect>{&upImage_, strip.upArrow},
                                       {&downImage_, strip.downArrow}})
        if (!image->isNull())
            bitBlt(buffer, place.left(), place.top(), image->width(), image->height(), *image, 0, 0,
                   SRCCOPY);
}

void CSkinListBox::resizeEvent(QResizeEvent*) {
    // Comes first because maxTop below depends on the row height, which may change with the new
    // size.
    fitRows();
    rebuildBackground();
    rows_.setTop(std::min(rows_.top(), maxTop()));
}

void CSkinListBox::keyPressEvent(QKeyEvent* event) {
    const bool alt = event->modifiers() & Qt::AltModifier;
    const int key = event->key();
    if (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // Shift+F10 asks for the context menu as the menu key does.
        const QPoint middle = rect().center();
        // sendEvent delivers before it returns and does not take ownership, so the event can live
        // on the stack.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, middle, mapToGlobal(middle));
        QApplication::sendEvent(this, &menu);
        event->accept();
        return;
    }
    // With Alt held only OnSysKeyDown sees the key. Without it OnKeyDown goes first and
    // defaultKeyDown gets what that leaves.
    if (alt ? OnSysKeyDown(key) : OnKeyDown(key)) {
        event->accept();
        return;
    }
    if (!alt && defaultKeyDown(key, event->text())) {
        event->accept();
        return;
    }
    // An ignored key event goes on to the parent widget.
    event->ignore();
}

BOOL CSkinListBox::OnKeyDown(int key) {
    if (callbacks_ && callbacks_->setInputFlag)
        callbacks_->setInputFlag(0);
    // With an owner window these two keys move the focus between controls; without one they reach
    // defaultKeyDown, where they act as Up and Down.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && callbacks_ && callbacks_->getOwnerWindow) {
        update();
        moveDialogFocus(key == Qt::Key_Left);
        return TRUE;
    }
    return FALSE;
}

BOOL CSkinListBox::OnSysKeyDown(int key) {
    if (!reorderEnabled || (key != Qt::Key_Up && key != Qt::Key_Down))
        return FALSE;
    // The key counts as handled even when the row is already at the end and cannot move.
    moveSelectedRow(key);
    return TRUE;
}

bool CSkinListBox::defaultKeyDown(int key, const QString& text) {
    const int count = rows_.count();
    if (count == 0)
        return false;
    const int selected = rows_.selection();
    // One row less than is visible, so that a row of the old page stays in view: with 6 visible a
    // page key moves by 5.
    const int page = std::max(1, visibleRows() - 1);
    int row = selected;
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            row = selected - 1;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            row = selected + 1;
            break;
        case Qt::Key_PageUp:
            row = selected - page;
            break;
        case Qt::Key_PageDown:
            row = selected + page;
            break;
        case Qt::Key_Home:
            row = 0;
            break;
        case Qt::Key_End:
            row = count - 1;
            break;
        default:
            // A blank only goes on with a prefix being typed.
            if (text.size() != 1 || !text.at(0).isPrint() ||
                (text.at(0).isSpace() &&
                 (typed_.isEmpty() || ManualClock::nowMs() - lastTypedMs_ > kTypeAheadMs)))
                return false;
            row = rowForTyped(text);
            // No row matches: the character is still used up, since it belongs to the prefix being
            // typed.
            if (row < 0)
                return true;
            break;
    }
    // Past either end the selection stays at the first or last row. With nothing selected (-1),
    // Down gives row 0, and Up gives -2, which also becomes 0.
    selectByKey(std::clamp(row, 0, count - 1));
    return true;
}

int CSkinListBox::rowForTyped(const QString& character) {
    const int64_t now = ManualClock::nowMs();
    if (now - lastTypedMs_ > kTypeAheadMs)
        typed_.clear();
    // The pause is counted from the previous key and not from the first, so a long prefix can be
    // typed slowly.
    lastTypedMs_ = now;
    typed_ += character;
    // One letter, or the same one again: on to the next row with that initial.
    if (typed_.count(typed_.at(0)) == typed_.size())
        return rowStartingWith(fromQString(character));
    // More: the first row from the selection on that begins with all of them.
    const int count = rows_.count();
    // Starts at the selected row itself, so it stays selected while it still matches the longer
    // prefix. Typing b may select Bach; a following e then looks from there on for a row beginning
    // with be.
    const int from = std::max(rows_.selection(), 0);
    for (int step = 0; step < count; ++step) {
        const int row = (from + step) % count;
        const std::string_view text = rows_.text(row);
        if (QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                .startsWith(typed_, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

int CSkinListBox::rowStartingWith(const CString& character) const {
    const std::string_view wanted = initialOf(character.str());
    const int count = rows_.count();
    // Starts after the selection and ends on it, so the only row with this initial finds itself.
    // In a list of 5 with row 4 selected, the first step gives (4 + 1 + 5) % 5 = 0; with none
    // selected it is row 0 as well.
    for (int step = 1; step <= count; ++step) {
        const int row = (std::max(rows_.selection(), -1) + step + count) % count;
        if (sameInitial(initialOf(rows_.text(row)), wanted))
            return row;
    }
    return -1;
}

// The way user input changes the selection, by key or by click. Choosing the row already selected
// emits nothing.
void CSkinListBox::selectByKey(int row) {
    if (row == rows_.selection())
        return;
    SetCurSel(row);
    emit selChange();
}

void CSkinListBox::moveSelectedRow(int key) {
    const int row = rows_.selection();
    if (row < 0)
        return;
    CWnd* owner = callbacks_ && callbacks_->getOwnerWindow ? callbacks_->getOwnerWindow() : nullptr;
    // Read before the remove, after which the row is no longer there to read.
    const CString text(rows_.text(row));
    if (key == Qt::Key_Up && row >= 1) {
        rows_.remove(row);
        rows_.insert(row - 1, text);
        SetCurSel(row - 1);
        if (owner)
            owner->PostMessage(WM_APP_MOVE_ENTRY_UP, static_cast<WPARAM>(row), row);
    } else if (key == Qt::Key_Down && row <= rows_.count() - 2) {
        rows_.remove(row);
        // The index counts after the removal: taking A out of A, B, C and inserting it at 1 gives
        // B, A, C.
        rows_.insert(row + 1, text);
        // As in the upward move, the message carries the row's index before the move.
        if (owner)
            owner->PostMessage(WM_APP_MOVE_ENTRY_DOWN, static_cast<WPARAM>(row), row);
        SetCurSel(row + 1);
    }
}

// Needs callbacks_ with getOwnerWindow set, which OnKeyDown checks before calling.
void CSkinListBox::moveDialogFocus(bool previous) {
    CWnd* owner = callbacks_->getOwnerWindow();
    QWidget* dialog = owner ? owner->widget() : nullptr;
    if (!dialog)
        return;
    QWidget* candidate = this;
    for (;;) {
        candidate = previous ? candidate->previousInFocusChain() : candidate->nextInFocusChain();
        // The focus chain is a ring, so coming back to this list means that no other control can
        // take the focus.
        if (!candidate || candidate == this)
            return;
        const bool inDialog = candidate == dialog || dialog->isAncestorOf(candidate);
        if (inDialog && (candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabled() &&
            candidate->isVisibleTo(dialog)) {
            candidate->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

void CSkinListBox::wheelEvent(QWheelEvent* event) {
    OnMouseWheel(event->angleDelta().y());
    event->accept();
}

BOOL CSkinListBox::OnMouseWheel(int delta) {
    if (delta == 0)
        return TRUE;
    // A turn in the other direction drops the part of a notch left over, so the list answers at
    // once.
    if ((delta > 0) != (wheelRemainder_ > 0))
        wheelRemainder_ = 0;
    wheelRemainder_ += delta;
    const int steps = wheelRemainder_ / kWheelDelta;
    // Keeps the rest for the next event: three deltas of 50 make 150, which is one step with 30
    // left over.
    wheelRemainder_ -= steps * kWheelDelta;
    if (steps == 0)
        return TRUE;
    // The wheel scrolls the rows as every list on the desktop does; the selection stays.
    const int lines = std::max(1, QApplication::wheelScrollLines());
    // A positive delta scrolls towards the start of the list.
    rows_.setTop(std::clamp(rows_.top() - steps * lines, 0, maxTop()));
    update();
    return TRUE;
}

int CSkinListBox::hitTest(const QPoint& point) {
    if (callbacks_ && callbacks_->setInputFlag)
        callbacks_->setInputFlag(0);
    if (!barShown())
        return kNoScrollPart;
    const SkinScrollStrip strip = scrollStrip();
    // Remembered as well as returned, because OnNcLButtonDown reads the part from pressedPart_.
    pressedPart_ = strip.bar.contains(point) ? strip.hitTest(point) : kNoScrollPart;
    return pressedPart_;
}

// Returns the row that was hit, or -1 for the scroll bar, the edge and the blank space below the
// rows; a double click counts only on a row.
int CSkinListBox::pressAt(const QPoint& point) {
    if (hitTest(point) != kNoScrollPart) {
        OnNcLButtonDown(point);
        return -1;
    }
    const QRect client = clientRect();
    if (!client.contains(point))
        return -1;
    // Before the row is checked, so a click on the blank space below the rows also gives the list
    // the focus.
    setFocus(Qt::MouseFocusReason);
    const int row = rows_.top() + (point.y() - client.top()) / rowHeight_;
    if (!rows_.valid(row))
        return -1;
    selectByKey(row);
    return row;
}

void CSkinListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressAt(event->position().toPoint());
}

void CSkinListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Qt sends this event in place of the second press, so the press is handled here too; quick
    // clicks on an arrow thus each scroll.
    if (pressAt(event->position().toPoint()) >= 0)
        emit dblClk();
}

void CSkinListBox::OnNcLButtonDown(const QPoint& point) {
    buttonHeld_ = true;
    const int part = pressedPart_;
    if (part == SB_THUMBTRACK) {
        // Taken before dragging_ is set, since scrollStrip would then use dragThumbTop_, which has
        // no value for this drag yet.
        const SkinScrollStrip strip = scrollStrip();
        dragging_ = true;
        // How far below the thumb's top it was gripped. Gripped at 46 with the top at 40, the
        // offset is 6, and a pointer at 60 puts the top at 54.
        dragOffset_ = point.y() - strip.thumb.top();
        dragThumbTop_ = strip.thumb.top();
    } else {
        OnVScroll(part);
        // The first step is made at once and the timer repeats it. Its id is the scroll code,
        // which onTimer hands back to OnVScroll.
        SetTimer(static_cast<UINT_PTR>(part), kRepeatMs);
    }
    update();
}

void CSkinListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!dragging_) {
        hitTest(point);
        return;
    }
    // The button went up without a release event reaching the list, so the drag ends here.
    if (!(event->buttons() & Qt::LeftButton)) {
        endDrag();
        return;
    }
    SkinScrollStrip strip = scrollStrip();
    dragThumbTop_ =
        SkinScrollStrip::clampThumbTop(strip.track, strip.travel, point.y() - dragOffset_);
    const int top = SkinScrollStrip::topIndexForThumb(strip.track, strip.travel, dragThumbTop_,
                                                      rows_.count(), visibleRows());
    // The top row follows from the thumb's place in pixels, while dragThumbTop_ keeps the exact
    // place for drawing.
    rows_.setTop(std::min(top, maxTop()));
    update();
}

void CSkinListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Also ends a running repeat: onTimer sees the flag down at its next tick and kills the timer.
    buttonHeld_ = false;
    if (dragging_)
        endDrag();
    update();
}

void CSkinListBox::endDrag() {
    // From here on scrollStrip places the thumb by the top row again, so it may settle by a few
    // pixels.
    dragging_ = false;
    pressedPart_ = kNoScrollPart;
    update();
}

void CSkinListBox::onTimer(UINT_PTR id) {
    // The repeat timers use the line and page codes, 0 to 3, as ids; higher ids are not theirs.
    if (id > static_cast<UINT_PTR>(SB_PAGEDOWN))
        return;
    if (barShown() && buttonHeld_)
        OnVScroll(static_cast<int>(id));
    else
        KillTimer(id);
    update();
}

void CSkinListBox::OnVScroll(int code) {
    if (!barShown())
        return;
    const int page = std::max(1, visibleRows());
    int top = rows_.top();
    switch (code) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            top -= page;
            break;
        case SB_PAGEDOWN:
            top += page;
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = maxTop();
            break;
        // Other codes, among them the one for no part of the bar, leave the list where it is.
        default:
            return;
    }
    rows_.setTop(std::clamp(top, 0, maxTop()));
    update();
}

void CSkinListBox::contextMenuEvent(QContextMenuEvent* event) {
    update();
    // Left unhandled so that the event goes on to the parent widget.
    event->ignore();
}

void CSkinListBox::focusInEvent(QFocusEvent*) {
    // The selected row is drawn differently with the focus, and drawing it so also reports it to
    // the owner.
    update();
}

void CSkinListBox::focusOutEvent(QFocusEvent*) {
    update();
}
