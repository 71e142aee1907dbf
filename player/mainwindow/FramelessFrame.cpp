/*
 * Drives the window's state, its stored place and the column drags. Two flags, maximized and full
 * screen, may both be set; the button and the full-screen toggle change them and showState applies
 * them, with normalPlace_ holding the geometry to return to. A column drag runs through
 * clientMouse: the press picks the border, moves place the bar and record the drop point, and the
 * release stores new fractions and lays the window out again. restoreWindowPos reads at the start
 * what saveWindowPos wrote.
 */
#include "player/mainwindow/FramelessFrame.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "player/mainwindow/ColumnSplitter.h"
#include "player/mainwindow/FrameHitTest.h"
#include "player/mainwindow/MainControls.h"
#include "player/mainwindow/ScreenFit.h"
#include "player/mainwindow/TvScale.h"
#include "util/Logger.h"
#include "util/NumberText.h"
#include "util/SettingsNames.h"

namespace {

RECT rectIn(const QWidget* widget, const QWidget* client) {
    const QRect r(widget->mapTo(client, QPoint(0, 0)), widget->size());
    // QRect::right() is left + width - 1, so the exclusive edges of a RECT are computed from the
    // size instead.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

constexpr const char* kNotResizeable = "This skin is not resizeable";

}  // namespace

FramelessFrame::FramelessFrame(CSkinDialog& window, MainWindowControls& controls,
                               MainPlacement& placement, Skin& skin, JVConfig& settings,
                               LibraryListsHost& host, std::function<void()> relayout)
    : window_(window),
      controls_(controls),
      placement_(placement),
      skin_(skin),
      settings_(settings),
      host_(host),
      relayout_(std::move(relayout)) {}

void FramelessFrame::OnButtonMaximize() {
    ScopeTrace trace("OnButtonMaximize");
    if (fixedSize_) {
        host_.showMessage(kNotResizeable);
        return;
    }
    // From full screen the buttons go to the state they show.
    if (!fillsScreen())
        normalPlace_ = window_.geometry();
    // Full screen is left in either case, and only the maximized flag flips. From full screen over
    // a maximized window this gives the normal window; from full screen over a normal one it gives
    // the maximized window.
    fullScreen_ = false;
    maximized_ = !maximized_;
    showState();
}

void FramelessFrame::toggleFullScreen() {
    ScopeTrace trace("toggleFullScreen");
    if (fixedSize_) {
        host_.showMessage(kNotResizeable);
        return;
    }
    // Recorded only while the window doesn't fill the screen; otherwise the screen-sized geometry
    // would replace the place to return to.
    if (!fillsScreen())
        normalPlace_ = window_.geometry();
    // maximized_ is left alone, so leaving full screen goes back to the maximized window if it was
    // maximized before.
    fullScreen_ = !fullScreen_;
    showState();
}

double FramelessFrame::wantedScale() const {
    const CConfigDisplay* display = settings_.displayPage();
    // Without a display page the automatic setting applies.
    const int setting = display ? display->m_textScale : CConfigDisplay::kTextScaleAutomatic;
    // A window manager may maximize the window by its own keys, past the frame's buttons.
    const bool fills = fillsScreen() || (window_.windowState() &
                                         (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    return TvScale::factorFor(setting, fills, window_.height());
}

void FramelessFrame::showButtons() {
    // Exactly one of the two is visible after this. They share one place in the layout, so showing
    // both would stack them.
    controls_.control(ctl::kMaximizeButton)->setVisible(!maximized_);
    controls_.control(ctl::kRestoreButton)->setVisible(maximized_);
}

void FramelessFrame::showState() {
    showButtons();
    if (fullScreen_)
        window_.showFullScreen();
    else if (maximized_)
        window_.showMaximized();
    else
        window_.showNormal();
    // A window manager places the window for its state; without one the frame does.
    QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    // Full screen is tested before maximized because both flags may be set. It takes the whole
    // screen, while availableGeometry leaves out areas such as a task bar. An empty normalPlace_
    // means no place is known, and then the geometry is left alone.
    QRect wanted;
    if (fullScreen_ && screen)
        wanted = screen->geometry();
    else if (maximized_ && screen)
        wanted = screen->availableGeometry();
    else
        wanted = normalPlace_;
    if (!wanted.isEmpty() && window_.geometry() != wanted)
        window_.setGeometry(wanted);
}

void FramelessFrame::readWindowPos(BOOL& maximized, RECT& rect) {
    DWORD value = 0;
    JVConfig::readDword(settings::kMaximized, &value, settings::kMaximizedDefault);
    maximized = value != 0;
    DWORD left = 0, top = 0, right = 0, bottom = 0;
    JVConfig::readDword(settings::kTopLeftX, &left, settings::kTopLeftXDefault);
    JVConfig::readDword(settings::kTopLeftY, &top, settings::kTopLeftYDefault);
    JVConfig::readDword(settings::kBottomRightX, &right, settings::kBottomRightXDefault);
    JVConfig::readDword(settings::kBottomRightY, &bottom, settings::kBottomRightYDefault);
    // Coordinates can be negative on a screen left of or above the primary one. They are stored as
    // unsigned values, so -8 comes back as 4294967288, and the step through int32_t restores the
    // sign whatever the width of LONG.
    rect = RECT{static_cast<LONG>(static_cast<int32_t>(left)),
                static_cast<LONG>(static_cast<int32_t>(top)),
                static_cast<LONG>(static_cast<int32_t>(right)),
                static_cast<LONG>(static_cast<int32_t>(bottom))};
    // The zero rectangle has left at 0, which restoreWindowPos takes as having no stored place.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        rect = RECT{};
}

bool FramelessFrame::readFullScreen() {
    DWORD value = 0;
    JVConfig::readDword(settings::kFullScreen, &value, settings::kFullScreenDefault);
    return value != 0;
}

void FramelessFrame::restoreWindowPos() {
    BOOL maximized = 0;
    RECT saved{};
    readWindowPos(maximized, saved);
    QWidget* maximize = controls_.control(ctl::kMaximizeButton);
    QWidget* restore = controls_.control(ctl::kRestoreButton);
    // Saved on a larger screen, or the default size on a small one: the whole window, with
    // its own buttons, opens where it can be seen.
    const bool placed = saved.left != 0;
    const QRect wanted = placed ? QRect(saved.left, saved.top, saved.right - saved.left,
                                        saved.bottom - saved.top)
                                : QRect(QPoint(0, 0), window_.size());
    // screenAt looks up the centre of the stored rectangle and gives null when no screen holds it,
    // for example after a monitor was unplugged. The primary screen is used then.
    QScreen* screen = placed ? QGuiApplication::screenAt(wanted.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize minimum(FrameHitTest::kMinWidth, FrameHitTest::kMinHeight);
    const QRect place =
        screen ? fitOnScreen(wanted, placed, screen->availableGeometry(), minimum) : wanted;
    // A stored full-screen state is ignored for a fixed-size window, so setFixedSize has to be
    // called before this method for it to count.
    const bool fullScreen = readFullScreen() && !fixedSize_;
    if (maximized || fullScreen) {
        // Leaving the state later goes back to that place.
        normalPlace_ = place;
        maximized_ = maximized != 0;
        fullScreen_ = fullScreen;
        // No show call is made here, unlike in showState: on a window that is still hidden,
        // setWindowState takes effect once it is shown.
        window_.setWindowState(fullScreen_ ? Qt::WindowFullScreen : Qt::WindowMaximized);
        if (screen)
            window_.setGeometry(fullScreen_ ? screen->geometry() : screen->availableGeometry());
        // The buttons follow maximized_ alone, so a window opened in full screen over a normal
        // state offers the maximize button.
        maximize->setVisible(!maximized_);
        restore->setVisible(maximized_);
        return;
    }
    // A first start is given its place too, in the middle of the screen: left to the window
    // manager, the window stood where Qt did not know it at first, and the menus it placed
    // under their buttons opened at the screen's corner.
    window_.setGeometry(place);
    if (placed) {
        maximized_ = false;
        maximize->show();
    }
    restore->hide();
}

void FramelessFrame::saveWindowPos() {
    JVConfig::writeDword(settings::kMaximized, maximized_ ? 1 : 0);
    JVConfig::writeDword(settings::kFullScreen, fullScreen_ ? 1 : 0);
    // The flags are already written at this point, but the corners are not: the stored rectangle
    // stays the one last saved while the window did not fill the screen.
    if (fillsScreen())
        return;
    const QRect place = window_.geometry();
    JVConfig::writeDword(settings::kTopLeftX, static_cast<DWORD>(place.left()));
    JVConfig::writeDword(settings::kTopLeftY, static_cast<DWORD>(place.top()));
    // Stored as exclusive edges, because restoreWindowPos takes right - left as the width.
    // QRect::right() would lose one pixel with each save and restore.
    JVConfig::writeDword(settings::kBottomRightX, static_cast<DWORD>(place.left() + place.width()));
    JVConfig::writeDword(settings::kBottomRightY, static_cast<DWORD>(place.top() + place.height()));
}

void FramelessFrame::columnGaps(RECT (&gaps)[3]) const {
    const QWidget* client = window_.clientArea();
    const CSkinLabel* titles[4] = {controls_.genreTitle(), controls_.artistTitle(),
                                   controls_.albumTitle(), controls_.songTitle()};
    // The titles are in column order, so gaps[i] is border i + 1, as splitterAt counts. A pair
    // with a hidden title, or titles that touch or overlap, leaves its gap all zero, and a press
    // can't hit it.
    for (int i = 0; i < 3; ++i) {
        gaps[i] = RECT{};
        if (!titles[i]->isVisible() || !titles[i + 1]->isVisible())
            continue;
        const RECT left = rectIn(titles[i], client);
        const RECT right = rectIn(titles[i + 1], client);
        if (right.left > left.right)
            gaps[i] = RECT{left.right, left.top, right.left, left.bottom};
    }
}

void FramelessFrame::columnRects(RECT (&columns)[4]) const {
    // Drag limits and widths are measured on the lists, while the gaps that start a drag are
    // measured between the titles.
    const auto lists = controls_.libraryLists();
    for (int i = 0; i < 4; ++i)
        columns[i] = rectIn(lists[static_cast<size_t>(i)], window_.clientArea());
}

bool FramelessFrame::clientMouse(QEvent* event) {
    // The cast and the position read come before the type is examined, so only mouse events may be
    // passed in.
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint point = mouse->position().toPoint();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            return mouse->button() == Qt::LeftButton && clientPressed(point);
        case QEvent::MouseMove:
            // Without a running drag, moves and releases are reported as not taken, which leaves
            // them to the caller's other handling.
            if (!splitterActive_)
                return false;
            splitterMoved(point.x());
            return true;
        case QEvent::MouseButtonRelease:
            if (!splitterActive_)
                return false;
            // One last move brings the drop point to where the button was released. If that
            // position is out of range, the drop uses the last one accepted.
            splitterMoved(point.x());
            splitterDropped();
            return true;
        default:
            return false;
    }
}

bool FramelessFrame::clientPressed(const QPoint& client) {
    RECT gaps[3];
    columnGaps(gaps);
    const QWidget* area = window_.clientArea();
    const POINT point{client.x(), client.y()};
    switch (FrameHitTest::hitTest(area->width(), area->height(), point, gaps)) {
        case FrameHitTest::Hit::Outside:
        case FrameHitTest::Hit::Caption:
            // The skinned dialog moves the window (itself where no window manager does).
            return false;
        case FrameHitTest::Hit::ResizeGrip:
            // The press is taken in any case, so a press on the grip doesn't start moving the
            // window. windowHandle() is null until the native window exists.
            if (fixedSize_)
                host_.showMessage(kNotResizeable);
            else if (window_.windowHandle())
                window_.windowHandle()->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
            return true;
        case FrameHitTest::Hit::ColumnGap:
            // hitTest only tells that some gap was hit, so the same gaps are searched again for
            // the border's number.
            splitterDrag_ = ColumnSplitter::splitterAt(point, gaps);
            splitterActive_ = splitterDrag_ != 0;
            return true;
    }
    return false;
}

void FramelessFrame::splitterMoved(int x) {
    if (!splitterActive_)
        return;
    RECT columns[4];
    columnRects(columns);
    // With genres hidden, the library area starts at the artist column, and the margin in dragX is
    // measured from there.
    const int first = settings_.getHideGenre() ? 1 : 0;
    const std::optional<int> bar =
        ColumnSplitter::dragX(x, splitterDrag_, columns, columns[first].left, columns[3].right);
    // Out of range, the bar, the drop point and the status text stay as the last accepted move
    // left them.
    if (!bar)
        return;
    if (!dragBar_) {
        // Created on the first move that needs it and then reused, hidden between drags. The
        // client area is its parent and deletes it.
        dragBar_ = new QWidget(window_.clientArea());
        dragBar_->setAutoFillBackground(true);
        QPalette palette = dragBar_->palette();
        palette.setColor(QPalette::Window, Qt::gray);
        dragBar_->setPalette(palette);
    }
    const RECT& left = columns[splitterDrag_ - 1];
    // Three pixels wide and centred on the border: a bar at 200 covers 199 to 201.
    dragBar_->setGeometry(*bar - 1, left.top, 3, left.bottom - left.top);
    dragBar_->show();
    // The bar has to lie above its sibling widgets, or they would cover it.
    dragBar_->raise();
    dropPoint_ = POINT{*bar, left.top};
    host_.showMessage(
        ColumnSplitter::percentText(*bar, left.left, placement_.layout().libraryWidth));
}

void FramelessFrame::splitterDropped() {
    if (!splitterActive_)
        return;
    splitterActive_ = false;
    if (dragBar_)
        dragBar_->hide();
    RECT columns[4];
    columnRects(columns);
    // The width the layout shared out between the columns (at the window's scale).
    const int width = placement_.layout().libraryWidth;
    const ColumnSplitter::Drop drop =
        ColumnSplitter::drop(splitterDrag_, dropPoint_.x, columns, width);
    // Cleared only now, because the drop above still needs the border's number.
    splitterDrag_ = 0;
    for (const ColumnSplitter::Fraction& fraction : drop.fractions)
        JVConfig::writeString(fraction.name, fraction.value);
    // The order matters: the new fractions are written before the placement rereads them,
    // relayout_ then works with the reread values, and the songs fraction is taken from the layout
    // last, since it depends on the other three.
    placement_.readColumnFractions();
    relayout_();
    JVConfig::writeString(settings::kLibSongsWidth,
                          DoubleToString(placement_.layout().songsFraction));
}
