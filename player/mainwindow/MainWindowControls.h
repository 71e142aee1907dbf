// The controls of the main window's client area: the five lists with their titles, the status,
// position and search labels, the search row, the skinned buttons, the two sliders and the
// album art. It makes them (children of the client area, which owns them) and finds them by
// their ids (player/mainwindow/MainControls.h) for the tables of the layout, the hover notices and the
// focus moves. User-interface thread.
#pragma once

#include <QLineEdit>
#include <array>
#include <map>

#include "controls/widgets/CPictureView.h"
#include "controls/widgets/CSkinButton.h"
#include "controls/widgets/CSkinLabel.h"
#include "controls/widgets/CSkinListBox.h"
#include "controls/widgets/CSkinSlider.h"
#include "controls/window/WindowCallbacks.h"
#include "platform/CString.h"

class CWnd;

// The lists of the window, for what differs by list (a context menu's items, a tag edit's
// fields, a deletion).
enum class ListKind { kNone, kGenres, kArtists, kAlbums, kSongs, kPlaylist };

class MainWindowControls {
public:
    // The list records each list box keeps (not owned; they outlive the controls).
    struct ListRecords {
        WindowCallbacks* genres;
        WindowCallbacks* artists;
        WindowCallbacks* albums;
        WindowCallbacks* songs;
        WindowCallbacks* playlist;
    };

    // Makes the controls in client; sliders report to owner.
    MainWindowControls(QWidget* client, CWnd* owner, const ListRecords& records);
    MainWindowControls(const MainWindowControls&) = delete;
    MainWindowControls& operator=(const MainWindowControls&) = delete;

    CSkinListBox* genreList() const { return genreList_; }
    CSkinListBox* artistList() const { return artistList_; }
    CSkinListBox* albumList() const { return albumList_; }
    CSkinListBox* songList() const { return songList_; }
    CSkinListBox* playlistList() const { return playlistList_; }
    // Genres, artists, albums, songs.
    std::array<CSkinListBox*, 4> libraryLists() const;
    // The four library lists and the playlist.
    std::array<CSkinListBox*, 5> allLists() const;
    ListKind kindOf(const QWidget* list) const;
    CSkinListBox* list(ListKind kind) const;

    CSkinLabel* genreTitle() const { return genreTitle_; }
    CSkinLabel* artistTitle() const { return artistTitle_; }
    CSkinLabel* albumTitle() const { return albumTitle_; }
    CSkinLabel* songTitle() const { return songTitle_; }
    CSkinLabel* playlistTitle() const { return playlistTitle_; }
    std::array<CSkinLabel*, 5> titles() const;
    CSkinLabel* statusLabel() const { return statusLabel_; }
    CSkinLabel* positionLabel() const { return positionLabel_; }
    CSkinLabel* searchLabel() const { return searchLabel_; }
    QLineEdit* searchEdit() const { return searchEdit_; }
    CSkinButton* searchButton() const { return searchButton_; }
    CSkinButton* searchClearButton() const { return searchClearButton_; }
    CSkinButton* searchCloseButton() const { return searchCloseButton_; }
    CSkinSlider* volumeSlider() const { return volumeSlider_; }
    CSkinSlider* positionSlider() const { return positionSlider_; }
    CPictureView* albumArt() const { return albumArt_; }
    CSkinButton* button(UINT id) const;

    // A control by its id; null for an id the window has not.
    QWidget* control(UINT id) const;
    const std::map<UINT, QWidget*>& all() const { return controls_; }
    // The buttons drawn with skin pictures, with the name their pictures are filed under
    // ("Play" for ButtonPlayIn.bmp ...).
    const std::map<UINT, CString>& pictureButtons() const { return pictureNames_; }
    // Moves a control, and the title above a list labelHeight high.
    void move(UINT id, const RECT& rect, int labelHeight);

    // Left and Right wrap round the row of lists: from the playlist or the search row, Right
    // goes to the first library list; from the first library list or the search row, Left
    // goes to the playlist. Null where the focus simply moves on.
    QWidget* rightOfRowEnd(const QWidget* focus, bool hideGenre) const;
    QWidget* leftOfRowStart(const QWidget* focus, bool hideGenre) const;

private:
    bool inSearchRow(const QWidget* focus) const;
    CSkinListBox* makeList(UINT id, const char* name, WindowCallbacks* records, const char* title,
                           CSkinLabel*& label);
    CSkinButton* addButton(UINT id, const char* pictureName);
    void add(UINT id, QWidget* widget, QWidget* companion = nullptr);

    QWidget* client_;
    std::map<UINT, QWidget*> controls_;
    std::map<UINT, QWidget*> companions_;
    std::map<UINT, CString> pictureNames_;
    CSkinListBox* genreList_ = nullptr;
    CSkinListBox* artistList_ = nullptr;
    CSkinListBox* albumList_ = nullptr;
    CSkinListBox* songList_ = nullptr;
    CSkinListBox* playlistList_ = nullptr;
    CSkinLabel* genreTitle_ = nullptr;
    CSkinLabel* artistTitle_ = nullptr;
    CSkinLabel* albumTitle_ = nullptr;
    CSkinLabel* songTitle_ = nullptr;
    CSkinLabel* playlistTitle_ = nullptr;
    CSkinLabel* statusLabel_ = nullptr;
    CSkinLabel* positionLabel_ = nullptr;
    CSkinLabel* searchLabel_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    CSkinButton* searchButton_ = nullptr;
    CSkinButton* searchClearButton_ = nullptr;
    CSkinButton* searchCloseButton_ = nullptr;
    CSkinSlider* volumeSlider_ = nullptr;
    CSkinSlider* positionSlider_ = nullptr;
    CPictureView* albumArt_ = nullptr;
};
