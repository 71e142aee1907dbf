/*
 * Runs the search row: typing, the buttons and the layout change the panel's state, the library
 * and the lists in step. An edit starts a timer, whose end searches the whole library on a worker
 * while events go on. The result first narrows the library and then refills the lists, because
 * they read from it. Opening, closing and clearing place the controls again through the layout
 * kept from the last placing, and do without while there is none.
 */
#include "player/lists/SearchRow.h"

#include <QFontMetrics>
#include <QLineEdit>

#include "controls/window/WorkBesideEvents.h"
#include "player/mainwindow/MainControls.h"
#include "util/Logger.h"

namespace {

// QRect's right() is left + width - 1, so the edges are added up from the width: left 10 and width
// 100 give 110, not 109.
RECT rectOf(const QWidget* widget) {
    const QRect r = widget->geometry();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

SearchRow::SearchRow(MainWindowControls& controls, mdb::MusicLib& library, LibraryLists& lists,
                     JVConfig& settings, LibraryListsHost& host, CSkinDialog& window)
    : controls_(controls),
      library_(library),
      lists_(lists),
      settings_(settings),
      host_(host),
      window_(window) {
    // Starting a running single-shot timer begins its wait anew, so a burst of keys leads to one
    // search, after the last of them.
    typing_.setSingleShot(true);
    typing_.setInterval(kTypingPauseMs);
    QObject::connect(&typing_, &QTimer::timeout, [this] { search(); });
    // textEdited comes from the user's typing only; the clear() calls below do not start a search.
    QObject::connect(controls_.searchEdit(), &QLineEdit::textEdited, &typing_,
                     [this] { OnSearchEdited(); });
}

void SearchRow::OnSearchDlg() {
    ScopeTrace trace("OnSearchDlg");
    // The same command closes a row that is open.
    if (panel_.searchShown) {
        OnNoSearchDlg();
        return;
    }
    controls_.searchEdit()->clear();
    controls_.searchButton()->setText("Search");
    // The panel must be open before the layout below, which shows or hides the controls by its
    // state.
    panel_.open();
    library_.SearchSetup();
    window_.paintBorder();
    if (layout_)
        ShowSearchDlg(*layout_);
    host_.setStatus("");
    window_.update();
}

void SearchRow::OnNoSearchDlg() {
    ScopeTrace trace("OnNoSearchDlg");
    // A search still waiting for its pause would otherwise run after the row has closed.
    typing_.stop();
    panel_.close();
    library_.SearchCancel();
    controls_.genreList()->SetCurSel(0);
    if (layout_)
        ShowSearchDlg(*layout_);
    // Forced before the cascade starts again: the artists and albums must be read afresh from the
    // whole library even where the selection above them is unchanged.
    lists_.forceRefill();
    lists_.curAlbum = lists_.curSong = "";
    lists_.initDb();
    host_.setStatus("");
    controls_.searchLabel()->setText("", 2);
    // The lists take the focus back: the first of them that shows.
    (settings_.getHideGenre() ? controls_.artistList() : controls_.genreList())->setFocus();
}

void SearchRow::OnSearchGo() {
    ScopeTrace trace("OnSearchGo");
    // The waiting search is dropped, as the same text is searched right now.
    typing_.stop();
    if (!panel_.searchShown)
        return;
    search();
    controls_.searchEdit()->setFocus();
}

void SearchRow::OnSearchEdited() {
    if (panel_.searchShown)
        typing_.start();
}

void SearchRow::search() {
    const CString text = controls_.searchEdit()->text().toStdString().c_str();
    if (text.IsEmpty()) {
        // Every song holds every word of no text: the whole library again.
        controls_.searchLabel()->setText("", 2);
        showWholeLibrary();
        return;
    }
    controls_.searchButton()->setText("Searching");
    // Painted at once, so that the button shows the new text before the search begins.
    controls_.searchButton()->repaint();
    // The window keeps painting and playing while the library is searched; the user's input
    // waits for the result. Each search looks at the whole library, not at the last result.
    mdb::MusicLib::Found songs;
    // The worker writes songs by reference, and the result is read only after run has returned.
    WorkBesideEvents::run([&] { songs = library_.findInWholeLibrary(text); });
    const int found = songs.count;
    // The lists show what the result line tells, no song included.
    if (found == 0)
        songs = mdb::MusicLib::nothingFound();
    // The order matters: the library is narrowed before the lists are refilled from it, and the
    // panel is told so that a later clear knows there is something to undo.
    library_.showFound(songs);
    panel_.searched();
    lists_.showFromTop();
    controls_.searchButton()->setText("Search");
    host_.setStatus("");
    const CString result = SearchPanel::resultText(found, text);
    controls_.searchLabel()->setText(result, 2);
    logger.log("search:", result);
}

void SearchRow::OnSearchClear() {
    ScopeTrace trace("OnSearchClear");
    typing_.stop();
    controls_.searchLabel()->setText("", 2);
    controls_.searchEdit()->clear();
    // The focus goes back to the edit only if the library had been narrowed.
    if (showWholeLibrary())
        controls_.searchEdit()->setFocus();
}

bool SearchRow::showWholeLibrary() {
    // Without a narrowed library nothing is refilled, so the lists keep their selections and
    // places.
    if (!panel_.clear())
        return false;
    library_.SearchClear();
    controls_.genreList()->SetCurSel(0);
    if (layout_)
        ShowSearchDlg(*layout_);
    lists_.showFromTop();
    return true;
}

void SearchRow::place(LayoutResult& layout) {
    // Only the address is kept, and later openings and closings change the layout through it, so
    // it must live until the next placing.
    layout_ = &layout;
    updateRects();
    ShowSearchDlg(layout);
}

void SearchRow::updateRects() {
    CSkinLabel* label = controls_.searchLabel();
    const QFontMetrics metrics(label->labelFont());
    const int textHeight = metrics.boundingRect("A").height();
    RECT edit = rectOf(controls_.searchEdit());
    // While hidden, the row takes the top left corner of the first shown column's title and keeps
    // the edit's size: a title at 10, 30 and an edit of 120 by 20 give 10, 30, 130, 50.
    if (!panel_.searchShown) {
        const bool genresShown = controls_.genreList()->isVisible() || !settings_.getHideGenre();
        const RECT title = rectOf(genresShown ? controls_.genreTitle() : controls_.artistTitle());
        edit = RECT{title.left, title.top, title.left + (edit.right - edit.left),
                    title.top + (edit.bottom - edit.top)};
    }
    const int widths[3] = {controls_.searchButton()->width(),
                           controls_.searchClearButton()->width(),
                           controls_.searchCloseButton()->width()};
    row_ = SearchPanel::rowFrom(POINT{edit.left, edit.top}, edit.right - edit.left, textHeight,
                                widths, rectOf(controls_.songTitle()).right);
    // The edit's new rectangle, with its height from the font, is what the columns are measured
    // from.
    editRect_ = row_.edit;
}

void SearchRow::ShowSearchDlg(LayoutResult& layout) {
    ScopeTrace trace("ShowSearchDlg");
    // Below the search row too the lists' rows share out their room.
    const SearchPanel::Columns columns = panel_.columns(editRect_, layout.listRoom);
    QWidget* searchControls[] = {controls_.searchCloseButton(), controls_.searchEdit(),
                                 controls_.searchButton(), controls_.searchClearButton(),
                                 controls_.searchLabel()};
    if (!panel_.searchShown)
        for (QWidget* widget : searchControls) widget->hide();
    const bool changed = panel_.stateChanged();
    for (UINT id : {ctl::kGenreList, ctl::kArtistList, ctl::kAlbumList, ctl::kSongList}) {
        auto place = layout.places.find(id);
        if (place == layout.places.end())
            continue;
        Placement& p = place->second;
        const int width = p.rect.right - p.rect.left;
        // Top and bottom are set from the columns rather than shifted, so repeated calls do not
        // add up. With a top of 55, a height of 275 and a label of 18, the list runs from 73 to
        // 348.
        p.rect = RECT{p.rect.left, columns.top + p.labelHeight, p.rect.left + width,
                      columns.top + p.labelHeight + columns.height};
        controls_.move(id, p.rect, p.labelHeight);
    }
    auto moveTo = [](QWidget* widget, const RECT& rect) {
        widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    };
    moveTo(controls_.searchCloseButton(), row_.close);
    moveTo(controls_.searchEdit(), row_.edit);
    moveTo(controls_.searchButton(), row_.go);
    moveTo(controls_.searchClearButton(), row_.clear);
    moveTo(controls_.searchLabel(), row_.label);
    // Only a row that has just opened takes the focus; a new layout while it is open leaves the
    // focus alone.
    if (panel_.searchShown && changed) {
        for (QWidget* widget : searchControls) widget->show();
        controls_.searchEdit()->setFocus();
    }
    // The change is now dealt with, so the next call sees none until the row opens or closes
    // again.
    panel_.searchWasShown = panel_.searchShown;
}
