// The search row above the library columns: opening and closing it, searching the library
// for its text, making the library whole again, and where its controls and the columns stand
// while it shows. The row's state is the SearchPanel's. User-interface thread.
//
// Every search looks at the whole library for the songs that hold each word of the text;
// typing searches by itself once the keys pause for kTypingPauseMs, Enter and Search at once.
#pragma once

#include <QTimer>

#include "config/JVConfig.h"
#include "controls/widgets/CSkinDialog.h"
#include "library/MusicLib.h"
#include "player/lists/LibraryLists.h"
#include "player/mainwindow/MainLayout.h"
#include "player/mainwindow/MainWindowControls.h"
#include "player/lists/SearchPanel.h"

class SearchRow {
public:
    static constexpr int kTypingPauseMs = 200;

    // All outlive the row; host shows the status, window is repainted when the row opens.
    SearchRow(MainWindowControls& controls, mdb::MusicLib& library, LibraryLists& lists,
              JVConfig& settings, LibraryListsHost& host, CSkinDialog& window);

    bool shown() const { return panel_.searchShown != 0; }
    const SearchPanel& panel() const { return panel_; }

    // Opens the row (closes it when it is open).
    void OnSearchDlg();
    void OnNoSearchDlg();
    void OnSearchGo();
    void OnSearchClear();
    // The user changed the text: searches once the keys pause.
    void OnSearchEdited();

    // Places the row's controls and the columns under it in the layout's places; shows or
    // hides the row as its state says.
    void place(LayoutResult& layout);
    // The row's label, where the last place() put it.
    const RECT& labelRect() const { return row_.label; }

private:
    // Shows what the edit's text finds; an empty text shows the whole library.
    void search();
    // Makes the library whole again when a search narrowed it; false when it was whole.
    bool showWholeLibrary();
    void updateRects();
    void ShowSearchDlg(LayoutResult& layout);

    MainWindowControls& controls_;
    mdb::MusicLib& library_;
    LibraryLists& lists_;
    JVConfig& settings_;
    LibraryListsHost& host_;
    CSkinDialog& window_;
    SearchPanel panel_;
    SearchPanel::Row row_{};
    RECT editRect_{};
    LayoutResult* layout_ = nullptr;
    QTimer typing_;
};
