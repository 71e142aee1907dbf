/*
 * Fits a message box to its text and keeps long text readable when there is not enough room. Two
 * read-only edits hold the same text in the same place; layoutControls measures it on each resize,
 * shows the plain edit when the text fits and the one with scroll bars otherwise, and currentEdit_
 * follows. The first showing runs OnInitDialog, which sets font and tab stops, lays out, resizes
 * the window to the text and lays out again. The buttons, accept and reject, and the remote's
 * Select and Exit end in OnOK or OnCancel.
 */
#include "controls/dialogs/CMessageDlg.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <algorithm>

#include "controls/window/MainWindowLink.h"
#include "controls/window/WinMapping.h"
#include "controls/window/KeyboardDialog.h"

namespace {

constexpr int kTemplateWidth = 140;  // dialog units
constexpr int kTemplateHeight = 64;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kNavLines = 5;
constexpr int kNavCharacters = 10;

// The callers break lines the Windows way; the edits and the measurement want '\n' alone.
QString editText(const CString& text) {
    QString lines = toQString(text);
    // The pairs go first: with '\r' replaced first, "a\r\nb" would come out with two line breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

QPlainTextEdit* makeEdit(QWidget* parent, const char* id, bool framed) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(id);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    const Qt::ScrollBarPolicy bars = framed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    edit->setVerticalScrollBarPolicy(bars);
    edit->setHorizontalScrollBarPolicy(bars);
    if (!framed)
        edit->setFrameShape(QFrame::NoFrame);
    // Read-only: the text sits on the dialog's own colour, not on an input field's.
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    edit->setPalette(colours);
    edit->hide();
    return edit;
}

// The part of an edit that shows text: inside its frame and scroll bars. Computed from the
// styles rather than read from the viewport, which is laid out only once the edit is shown.
QSize editClientSize(const QPlainTextEdit* edit) {
    QSize client = edit->contentsRect().size();
    const int bar = edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit);
    // A contents area of 300 x 200 with bars 16 thick leaves 284 x 184.
    if (edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        client.rwidth() -= bar;
    if (edit->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        client.rheight() -= bar;
    return client;
}

}  // namespace

CMessageDlg::CMessageDlg(const MessageBoxRequest& box, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      CWnd(this),
      text_(editText(box.text)),
      showCancel_(box.showCancel != FALSE),
      tabStop_(box.tabWidth),
      minWidth_(dluX(kTemplateWidth)),
      minHeight_(dluY(kTemplateHeight)) {
    KeyboardDialog::attach(this);
    setWindowTitle(toQString(box.title));
    plainEdit_ = makeEdit(this, "244", false);
    scrollEdit_ = makeEdit(this, "431", true);
    currentEdit_ = plainEdit_;

    const QSize button = dluRect(0, 0, kButtonWidth, kButtonHeight).size();
    okButton_ = new QPushButton(tr("OK"), this);
    okButton_->setObjectName("531");
    okButton_->resize(button);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(tr("Cancel"), this);
    cancelButton_->setObjectName("346");
    cancelButton_->resize(button);
    connect(okButton_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { OnCancel(); });

    resize(minWidth_, minHeight_);
}

CMessageDlg::~CMessageDlg() = default;

void CMessageDlg::setTabStops(int tabStop) {
    tabStop_ = tabStop;
}

void CMessageDlg::setVisible(bool visible) {
    // Before the first showing, like a dialog's initialisation, so that the window is placed
    // with its final size.
    if (visible && !initialised_) {
        // Set once, so a box that is hidden and shown again keeps the size it has by then.
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CMessageDlg::OnInitDialog() {
    // Tab stops and font must be in place before measureText, which reads both from the plain
    // edit.
    if (tabStop_ != 0) {
        scrollEdit_->setTabStopDistance(dluX(tabStop_));
        plainEdit_->setTabStopDistance(dluX(tabStop_));
    }
    plainEdit_->hide();
    scrollEdit_->hide();
    scrollEdit_->setPlainText(text_);
    plainEdit_->setPlainText(text_);
    const QFont font = boxFont();
    plainEdit_->setFont(font);
    scrollEdit_->setFont(font);

    // The size at the first showing becomes the lower limit from here on.
    const QSize window = size();
    minWidth_ = window.width();
    minHeight_ = window.height();
    // This first pass picks currentEdit_ and gives it its geometry; the sums below need both.
    layoutControls();

    // The visible edit's client area becomes 10 pixels wider and taller than the text, within
    // the bound; a size beyond the bound falls back to 100 pixels less than the bound.
    const QSize textSize = measureText();
    const QSize editClient = editClientSize(currentEdit_);
    // What the window has beyond the edit's client area is kept. A window 300 wide with a client
    // area 258 wide and text 500 wide becomes 300 - 258 + 500 + 10 = 552. With text 700 wide the
    // sum is 752, which is over a bound of 640, and the width falls back to 540.
    int width = window.width() - editClient.width() + textSize.width() + 10;
    int height = window.height() - editClient.height() + textSize.height() + 10;
    const QRect bound = boundingRect();
    if (width > bound.width())
        width = bound.width() - 100;
    if (height > bound.height())
        height = bound.height() - 100;
    // The lower limit is applied last, so it wins over a bound that is smaller.
    width = std::max(width, minWidth_);
    height = std::max(height, minHeight_);
    resize(width, height);
    // At the new size the text may fit, so the choice between the edits is made again.
    layoutControls();

    cancelButton_->setEnabled(showCancel_);
    cancelButton_->setVisible(showCancel_);
    setMinimumSize(minWidth_, minHeight_);
    initGrip();
}

QFont CMessageDlg::boxFont() const {
    LOGFONT logFont;
    if (MainWindowLink* link = mainWindowLink()) {
        logFont = link->fontTitles();
    } else {
        logFont.lfHeight = 16;
        logFont.lfWeight = 300;
    }
    logFont.lfPitchAndFamily = 1;  // fixed pitch, so that the text's columns line up
    return fontFromLogFont(logFont);
}

QRect CMessageDlg::boundingRect() const {
    if (MainWindowLink* link = mainWindowLink()) {
        const RECT rect = link->lastLayoutRect();
        return QRect(QPoint(rect.left, rect.top),
                     QSize(rect.right - rect.left, rect.bottom - rect.top));
    }
    return QRect(0, 0, 640, 480);
}

QSize CMessageDlg::measureText() const {
    const QFontMetrics metrics(plainEdit_->font());
    const int tabDistance = static_cast<int>(plainEdit_->tabStopDistance());
    // No wrapping is asked for, so lines end at '\n' alone, as they do in the edits.
    return metrics.boundingRect(QRect(), Qt::TextExpandTabs, text_, tabDistance).size();
}

void CMessageDlg::layoutControls() {
    const QSize client = size();
    const QSize button = okButton_->size();
    const int y = client.height() - button.height() - 10;
    // Each button stands 20 pixels from the middle: in a box 400 wide with buttons 100 wide, OK
    // spans 80 to 180 and Cancel starts at 220. OK keeps this place when Cancel is hidden.
    okButton_->move(client.width() / 2 - button.width() - 20, y);
    cancelButton_->setGeometry(client.width() / 2 + 20, y, button.width(), button.height());
    // The edit ends 20 pixels above the buttons.
    const QRect editRect(10, 20, client.width() - 20, y - 40);
    plainEdit_->setGeometry(editRect);
    scrollEdit_->setGeometry(editRect);

    const QSize textSize = measureText();
    const bool fits =
        textSize.height() <= editRect.height() && textSize.width() <= editRect.width();
    currentEdit_ = fits ? plainEdit_ : scrollEdit_;
    plainEdit_->setVisible(fits);
    scrollEdit_->setVisible(!fits);
}

void CMessageDlg::initGrip() {
    const int gripWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int gripHeight = gripWidth;
    grip_ = new QSizeGrip(this);
    grip_->resize(gripWidth, gripHeight);
    // Only the lower-right triangle takes the mouse, so the grip covers no more of the box
    // than its drawing shows.
    QRegion shape;
    for (int y = 0; y < gripHeight; ++y) {
        const int left = std::max(0, gripWidth - y);
        // In a grip of 16 pixels row 0 stays empty, row 1 takes the last pixel and row 15 takes
        // fifteen.
        if (left < gripWidth)
            shape += QRect(left, y, gripWidth - left, 1);
    }
    grip_->setMask(shape);
    updateGripPos();
    grip_->show();
}

void CMessageDlg::updateGripPos() {
    // resizeEvent can come here before initGrip has made the grip.
    if (!grip_)
        return;
    grip_->move(width() - grip_->width(), height() - grip_->height());
    grip_->raise();
    grip_->setEnabled(!isMaximized());
}

void CMessageDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutControls();
    updateGripPos();
}

void CMessageDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Maximising and restoring decide whether the grip is enabled.
    if (event->type() == QEvent::WindowStateChange)
        updateGripPos();
}

int CMessageDlg::DoModal() {
    // A QPointer turns null when its widget is destroyed, so a widget that went away while the box
    // was open is not touched afterwards.
    const QPointer<QWidget> hadFocus = QApplication::focusWidget();
    const int code = exec();
    if (hadFocus) {
        hadFocus->activateWindow();
        hadFocus->setFocus(Qt::OtherFocusReason);
    }
    return code;
}

void CMessageDlg::OnOK() {
    done(1);
}

void CMessageDlg::OnCancel() {
    done(0);
}

void CMessageDlg::accept() {
    OnOK();
}

void CMessageDlg::reject() {
    OnCancel();
}

NavTarget* CMessageDlg::navTarget() {
    // Set on each call, since a resize may have changed which edit shows the text.
    navTarget_.setEdit(currentEdit_);
    return &navTarget_;
}

void CMessageDlg::navSelect() {
    OnOK();
}

void CMessageDlg::navExit() {
    OnCancel();
}

void CMessageDlg::navUp() {
    scrollBy(-kNavLines, 0);
}

void CMessageDlg::navDown() {
    scrollBy(kNavLines, 0);
}

void CMessageDlg::navLeft() {
    scrollBy(0, -kNavCharacters);
}

void CMessageDlg::navRight() {
    scrollBy(0, kNavCharacters);
}

// setValue keeps to the bar's range, so scrolling past either end stops there. The vertical bar of
// a QPlainTextEdit counts lines but the horizontal one counts pixels, so characters are multiplied
// by their average width: 10 characters of 8 pixels move the text by 80.
void CMessageDlg::scrollBy(int lines, int characters) {
    QScrollBar* vertical = currentEdit_->verticalScrollBar();
    vertical->setValue(vertical->value() + lines);
    QScrollBar* horizontal = currentEdit_->horizontalScrollBar();
    const int step = QFontMetrics(currentEdit_->font()).averageCharWidth();
    horizontal->setValue(horizontal->value() + characters * step);
}
