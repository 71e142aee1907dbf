/*
 * Runs a modal settings dialog whose pages are driven through the SheetPage interface. Tab
 * changes, from the mouse, a shortcut or showPage, end in onTabChanged, which asks the page being
 * left for leave, makes the new page's window if needed and activates it. shownIndex_ names the
 * page last activated and can briefly differ from the tab widget's own index while a change is
 * being decided. OK and Apply first ask the shown page through onKillActive, then store by
 * applyPages. Closing by OK or Cancel runs releaseWindows, so the next exec starts with no
 * windows.
 */
#include "controls/settings/CConfigSheet.h"

#include <algorithm>

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config/JVConfig.h"
#include "controls/window/DesktopFontScale.h"
#include "controls/window/DialogFit.h"
#include "controls/window/KeyboardDialog.h"
#include "controls/window/WinMapping.h"
#include "platform/Paths.h"
#include "util/Logger.h"
#include "util/SettingsAlert.h"

namespace {

// Indexed by tab position, so the order here has to match the order of the pages given to the
// constructor.
const char* const kAnchors[] = {"General", "Display", "RemoteControl"};

}  // namespace

// windows_ runs parallel to pages_, with null for a page whose window is not made. It takes its
// size from pages_, which is declared before it and so is already filled.
CConfigSheet::CConfigSheet(JVConfig& config, std::vector<SheetPage*> pages, QWidget* parent)
    : QDialog(parent), config_(config), pages_(std::move(pages)), windows_(pages_.size()) {
    KeyboardDialog::attach(this);
    setWindowTitle(toQString(config.caption()));
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    for (SheetPage* page : pages_) {
        auto* holder = new QWidget(tabs_);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(4, 4, 4, 4);
        tabs_->addTab(holder, page->pageTitle());
        // apply_ is read when the callback runs, not here, so the button may be made further down.
        page->modified = [this] { apply_->setEnabled(true); };
    }
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    apply_ = buttons->addButton("&Apply", QDialogButtonBox::ApplyRole);
    auto* help = buttons->addButton("Help", QDialogButtonBox::HelpRole);
    ok->setDefault(true);
    apply_->setEnabled(false);
    connect(ok, &QPushButton::clicked, this, &CConfigSheet::pressOk);
    connect(cancel, &QPushButton::clicked, this, &CConfigSheet::pressCancel);
    connect(apply_, &QPushButton::clicked, this, &CConfigSheet::pressApply);
    connect(help, &QPushButton::clicked, this, &CConfigSheet::pressHelp);
    layout->addWidget(buttons);
    // Connected only after the tabs are added: the first addTab makes its tab current and emits
    // currentChanged, which would otherwise make a page window during construction.
    connect(tabs_, &QTabWidget::currentChanged, this, &CConfigSheet::onTabChanged);
    // The pages turn from the keyboard wherever the focus is, as in a browser's tabs.
    const auto turnBy = [this](int step) { return [this, step] { turnPage(step); }; };
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        new QShortcut(keys, this, turnBy(1));
    // With Shift held, Tab usually arrives as Key_Backtab, so both spellings are bound.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                     QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        new QShortcut(keys, this, turnBy(-1));
}

QTabBar* CConfigSheet::tabBar() const {
    return tabs_->findChild<QTabBar*>();
}

void CConfigSheet::turnPage(int step) {
    const int count = pageCount();
    if (count == 0)
        return;
    // step % count can be negative in C++, hence the added count. With 3 pages, stepping -1 from
    // page 0 gives (0 - 1 + 3) % 3 = 2.
    showPage((tabs_->currentIndex() + step % count + count) % count);
    // A control of the page left behind has no focus to give; the tabs take it.
    QWidget* focused = focusWidget();
    if (!focused || !focused->isVisible())
        tabBar()->setFocus(Qt::TabFocusReason);
}

CConfigSheet::~CConfigSheet() {
    releaseWindows();
    // The pages outlive the sheet, and their callbacks hold its this pointer.
    for (SheetPage* page : pages_) page->modified = nullptr;
}

QUrl CConfigSheet::helpUrl(int pageIndex) {
    const CString resources = platform::resourceDir();
    if (resources.IsEmpty())
        return QUrl();
    QUrl url = QUrl::fromLocalFile(toQString(resources + "/Html/Configuration.htm"));
    // A page beyond the anchors still gets a URL, without a fragment, so the help opens at its
    // top.
    if (pageIndex >= 0 && pageIndex < static_cast<int>(std::size(kAnchors)))
        url.setFragment(kAnchors[pageIndex]);
    return url;
}

bool CConfigSheet::isPageCreated(int index) const {
    return index >= 0 && index < pageCount() && windows_[index] != nullptr;
}

void CConfigSheet::ensureWindow(int index) {
    if (index < 0 || index >= pageCount() || windows_[index])
        return;
    QWidget* holder = tabs_->widget(index);
    // A null window leaves the slot empty: the page counts as not created, and the next showing of
    // its tab tries again.
    QWidget* window = pages_[index]->createWindow(holder);
    if (!window)
        return;
    holder->layout()->addWidget(window);
    windows_[index] = window;
    // The sheet grows to the largest page shown so far.
    if (isVisible()) {
        const QMargins margins = holder->layout()->contentsMargins();
        const QSize page = window->sizeHint().grownBy(margins);
        // size() - holder->size() is what the sheet needs around a page. With a 400x300 sheet, a
        // 380x220 holder and a page of 420x200, the sum is 440x280, and expandedTo gives 440x300,
        // so neither side shrinks.
        resize(size().expandedTo(page + (size() - holder->size())));
        keepOnScreen();
    }
}

// A sheet that grew to a larger page, or was put back where it stood on a larger screen,
// moves in from the edges of the screen's free area that it would cross.
void CConfigSheet::keepOnScreen() {
    // At the main window's TV size a page may ask for more than the screen has.
    if (DesktopFontScale::factor() != 1) {
        fitDialogToScreen(this);
        return;
    }
    const QScreen* shownOn = screen();
    if (!shownOn)
        return;
    const QRect area = shownOn->availableGeometry();
    const QRect frame = frameGeometry();
    // right() + 1 is the first column outside the area. On an area from 0 to 1919, a 500 wide
    // frame at 1600 moves to 1920 - 500 = 1420. The outer max wins for a frame wider than the
    // area, which then starts at the left edge.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top())
        move(pos() + QPoint(x - frame.left(), y - frame.top()));
}

bool CConfigSheet::showPage(int index) {
    if (index < 0 || index >= pageCount())
        return false;
    if (index == tabs_->currentIndex()) {
        // setCurrentIndex emits nothing for the tab already current, so the handler is called
        // directly to make a window that is still lacking.
        onTabChanged(index);
        return true;
    }
    tabs_->setCurrentIndex(index);
    // A refusal has already put the old tab back inside setCurrentIndex, so the comparison reveals
    // it.
    return tabs_->currentIndex() == index;
}

void CConfigSheet::onTabChanged(int index) {
    if (switching_)
        return;
    // Qt has already switched the tab by now, so a refusal must switch it back. switching_ makes
    // the nested currentChanged return at once; otherwise the page would be asked again.
    if (shownIndex_ != index && isPageCreated(shownIndex_) &&
        !pages_[shownIndex_]->onKillActive()) {
        switching_ = true;
        tabs_->setCurrentIndex(shownIndex_);
        switching_ = false;
        return;
    }
    const bool fresh = !isPageCreated(index);
    ensureWindow(index);
    // A repeated call for a page that is already shown and made skips onSetActive, so activation
    // happens once per arrival.
    if (fresh || shownIndex_ != index) {
        shownIndex_ = index;
        if (isPageCreated(index))
            pages_[index]->onSetActive();
    }
    // Tab walks the page now shown.
    KeyboardDialog::of(this)->refresh();
}

bool CConfigSheet::applyPages() {
    for (int i = 0; i < pageCount(); ++i) {
        // Stops at the first refusal and brings that page forward. If page 1 of three refuses,
        // page 0 has already stored its values and page 2 is not asked.
        if (isPageCreated(i) && !pages_[i]->onApply()) {
            showPage(i);
            return false;
        }
    }
    return true;
}

void CConfigSheet::releaseWindows() {
    for (int i = 0; i < pageCount(); ++i) {
        if (!windows_[i])
            continue;
        // The page is told before the delete, while its widgets still exist, so that it can drop
        // its pointers to them.
        pages_[i]->windowDestroyed();
        delete windows_[i];
        windows_[i] = nullptr;
    }
    // With no page shown, the next onTabChanged asks nobody for leave and activates its page
    // afresh.
    shownIndex_ = -1;
}

void CConfigSheet::pressOk() {
    // Whatever the pages fail to write is told in one box, at the end.
    const SettingsAlert::Batch failures;
    // The shown page has not been left by a tab change, so its check has yet to run.
    if (isPageCreated(shownIndex_) && !pages_[shownIndex_]->onKillActive())
        return;
    const QRect frame = frameGeometry();
    // QRect's right() and bottom() are the last pixels inside, while RECT holds the first outside:
    // a frame 100 wide at left 10 has right() 109 and passes 110. This comes before applyPages, so
    // the place is handed over even if a page then refuses.
    config_.SaveWindowPos(RECT{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1});
    if (!applyPages())
        return;
    // Must follow applyPages, which skips pages without a window.
    releaseWindows();
    QDialog::accept();
}

void CConfigSheet::pressApply() {
    const SettingsAlert::Batch failures;
    if (isPageCreated(shownIndex_) && !pages_[shownIndex_]->onKillActive())
        return;
    if (applyPages())
        apply_->setEnabled(false);
}

void CConfigSheet::pressCancel() {
    reject();
}

// QDialog also calls this for Esc and the window's close button, so the cancelling work sits here
// and not in pressCancel.
void CConfigSheet::reject() {
    const SettingsAlert::Batch failures;
    for (int i = 0; i < pageCount(); ++i) {
        if (isPageCreated(i))
            pages_[i]->onCancel();
    }
    releaseWindows();
    QDialog::reject();
}

void CConfigSheet::pressHelp() {
    const QUrl url = helpUrl(tabs_->currentIndex());
    if (url.isEmpty()) {
        logger.write("No help: the resource folder is unknown");
        return;
    }
    if (!openUrl(url))
        logger.write("Cannot open the help page", fromQString(url.toString()));
}

void CConfigSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (placed_)
        return;
    // The sheet opens with its tabs focused, so that the arrows (and the remote's Left and
    // Right) turn its pages at once.
    tabBar()->setFocus(Qt::TabFocusReason);
    // Later show events of the same run, such as after minimising, then leave the sheet where the
    // user put it. exec clears the flag.
    placed_ = true;
    POINT where{};
    if (config_.restoreWindowPos(where))
        move(where.x, where.y);
    keepOnScreen();
}

int CConfigSheet::exec() {
    placed_ = false;
    apply_->setEnabled(false);
    if (pageCount() > 0) {
        // Either branch reaches onTabChanged once: a real change through the signal, an unchanged
        // index through the direct call.
        if (tabs_->currentIndex() != 0)
            tabs_->setCurrentIndex(0);
        else
            onTabChanged(0);
    }
    return QDialog::exec();
}
