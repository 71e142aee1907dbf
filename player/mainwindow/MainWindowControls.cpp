/*
 * Creates the child widgets of the client area once, in the constructor, and keeps them both as
 * typed members and in maps by id. makeList and addButton end in add, which files the widget and,
 * for a list, the title that travels with it; move later uses both maps to place the pair.
 * addButton also records picture names, which decide the buttons that get skin pictures and a
 * background. The remaining methods translate between widgets, list kinds and ids, or answer where
 * the focus goes at the ends of the row.
 */
#include "player/mainwindow/MainWindowControls.h"

#include "player/mainwindow/MainControls.h"

MainWindowControls::MainWindowControls(QWidget* client, CWnd* owner, const ListRecords& records)
    : client_(client) {
    // The order of creation is the focus order of Left and Right.
    playlistList_ =
        makeList(ctl::kPlaylistList, "Playlist", records.playlist, "Playlist", playlistTitle_);
    playlistList_->reorderEnabled = 1;
    genreList_ = makeList(ctl::kGenreList, "Genres", records.genres, "Genres", genreTitle_);
    artistList_ = makeList(ctl::kArtistList, "Artists", records.artists, "Artists", artistTitle_);
    albumList_ = makeList(ctl::kAlbumList, "Albums", records.albums, "Albums", albumTitle_);
    songList_ = makeList(ctl::kSongList, "songs", records.songs, "Songs", songTitle_);
    // makeList has already tied each title to its list for moving. Filing it under its own id as
    // well lets control() find it, as logPlaces does for the genres title.
    add(ctl::kGenreTitle, genreTitle_);
    add(ctl::kArtistTitle, artistTitle_);
    add(ctl::kAlbumTitle, albumTitle_);
    add(ctl::kSongTitle, songTitle_);
    add(ctl::kPlaylistTitle, playlistTitle_);

    searchEdit_ = new QLineEdit(client);
    // A starting size, replaced by MainWindowLook::applyFonts. The layout takes the present size
    // of each control as its input, so the row needs one from the start.
    searchEdit_->resize(200, 20);
    add(ctl::kSearchEdit, searchEdit_);
    // A null picture name keeps the button out of pictureNames_, so it is drawn with its text and
    // colours and is skipped wherever the picture buttons are gone through.
    searchButton_ = addButton(ctl::kSearchButton, nullptr);
    searchButton_->setText("Search");
    searchButton_->setAutoDefault(true);
    searchButton_->setDefault(true);
    searchClearButton_ = addButton(ctl::kSearchClearButton, nullptr);
    searchClearButton_->setText("Clear");
    searchCloseButton_ = addButton(ctl::kSearchCloseButton, nullptr);
    searchCloseButton_->setText("Close");
    for (CSkinButton* button : {searchButton_, searchClearButton_, searchCloseButton_}) {
        // Undoes the NoFocus that addButton sets, since these three are reached by keyboard and
        // inSearchRow expects them to hold the focus.
        button->setFocusPolicy(Qt::StrongFocus);
        button->resize(60, 20);
    }
    searchLabel_ = new CSkinLabel(client);
    add(ctl::kSearchLabel, searchLabel_);
    statusLabel_ = new CSkinLabel(client);
    add(ctl::kStatusLabel, statusLabel_);
    positionLabel_ = new CSkinLabel(client);
    add(ctl::kPositionLabel, positionLabel_);

    // MainWindowLook looks many of these ids up with button() and uses the result unchecked, so an
    // entry cannot be dropped here without dropping it there.
    const struct {
        UINT id;
        const char* name;
    } buttons[] = {
        {ctl::kMenuButton, "Menu"},         {ctl::kLogoButton, "Logo"},
        {ctl::kMinimizeButton, "Minimize"}, {ctl::kMaximizeButton, "Maximize"},
        {ctl::kRestoreButton, "Restore"},   {ctl::kExitButton, "Exit"},
        {ctl::kMusicButton, "Music"},       {ctl::kPicturesButton, "Pictures"},
        {ctl::kVideoButton, "Video"},       {ctl::kStopButton, "Stop"},
        {ctl::kPlayButton, "Play"},         {ctl::kPauseButton, "Pause"},
        {ctl::kShuffleButton, "Shuffle"},   {ctl::kSaveButton, "Save"},
        {ctl::kReverseButton, "Reverse"},   {ctl::kRandomButton, "Random"},
        {ctl::kLoadButton, "Load"},         {ctl::kForwardButton, "FastForward"},
        {ctl::kClearButton, "Clear"},
    };
    for (const auto& entry : buttons) addButton(entry.id, entry.name);

    volumeSlider_ = new CSkinSlider(owner, client);
    positionSlider_ = new CSkinSlider(owner, client);
    positionSlider_->setHorizontal(TRUE);
    add(ctl::kVolumeSlider, volumeSlider_);
    add(ctl::kPositionSlider, positionSlider_);
    albumArt_ = new CPictureView(0, client);
    add(ctl::kAlbumArt, albumArt_);
}

// Sets the caller's title member through the label reference, so the title exists as soon as the
// list does.
CSkinListBox* MainWindowControls::makeList(UINT id, const char* name, WindowCallbacks* records,
                                           const char* title, CSkinLabel*& label) {
    auto* list = new CSkinListBox(0, name, TRUE, records, client_);
    // The layout gives each list all the room down to the status line, at every size.
    list->setRowsFillHeight(true);
    label = new CSkinLabel(client_);
    label->setText(title, 0);
    add(id, list, label);
    return list;
}

CSkinButton* MainWindowControls::addButton(UINT id, const char* pictureName) {
    auto* button = new CSkinButton(TRUE, client_);
    // Clicking a picture button leaves the keyboard focus where it was, for instance in a list.
    button->setFocusPolicy(Qt::NoFocus);
    add(id, button);
    if (pictureName)
        pictureNames_[id] = pictureName;
    return button;
}

void MainWindowControls::add(UINT id, QWidget* widget, QWidget* companion) {
    // Ids must be unique: a second widget under the same id would replace the first in the map,
    // and the first would no longer be moved.
    controls_[id] = widget;
    if (companion)
        companions_[id] = companion;
}

std::array<CSkinListBox*, 4> MainWindowControls::libraryLists() const {
    return {genreList_, artistList_, albumList_, songList_};
}

std::array<CSkinListBox*, 5> MainWindowControls::allLists() const {
    return {genreList_, artistList_, albumList_, songList_, playlistList_};
}

std::array<CSkinLabel*, 5> MainWindowControls::titles() const {
    return {genreTitle_, artistTitle_, albumTitle_, songTitle_, playlistTitle_};
}

// Compares addresses and never looks into the widget, so null or any other widget is simply kNone.
ListKind MainWindowControls::kindOf(const QWidget* list) const {
    return list == genreList_      ? ListKind::kGenres
           : list == artistList_   ? ListKind::kArtists
           : list == albumList_    ? ListKind::kAlbums
           : list == songList_     ? ListKind::kSongs
           : list == playlistList_ ? ListKind::kPlaylist
                                   : ListKind::kNone;
}

CSkinListBox* MainWindowControls::list(ListKind kind) const {
    switch (kind) {
        case ListKind::kGenres:
            return genreList_;
        case ListKind::kArtists:
            return artistList_;
        case ListKind::kAlbums:
            return albumList_;
        case ListKind::kSongs:
            return songList_;
        case ListKind::kPlaylist:
            return playlistList_;
        case ListKind::kNone:
            break;
    }
    // Reached for kNone, so the result of list(kindOf(widget)) needs a null check unless the
    // widget is known to be a list.
    return nullptr;
}

CSkinButton* MainWindowControls::button(UINT id) const {
    // Null both for an unknown id and for a control that is no CSkinButton, such as a slider.
    return dynamic_cast<CSkinButton*>(control(id));
}

QWidget* MainWindowControls::control(UINT id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void MainWindowControls::move(UINT id, const RECT& rect, int labelHeight) {
    QWidget* widget = control(id);
    if (!widget)
        return;
    // The title sits directly on top of the list and takes its width: with rect.top at 100 and
    // labelHeight 20 it covers 80 to 100. The right and bottom edges of a RECT lie outside it, so
    // plain differences give the size.
    const auto companion = companions_.find(id);
    if (companion != companions_.end())
        companion->second->setGeometry(rect.left, rect.top - labelHeight, rect.right - rect.left,
                                       labelHeight);
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

bool MainWindowControls::inSearchRow(const QWidget* focus) const {
    return focus == searchEdit_ || focus == searchButton_ || focus == searchClearButton_ ||
           focus == searchCloseButton_;
}

QWidget* MainWindowControls::rightOfRowEnd(const QWidget* focus, bool hideGenre) const {
    if (focus != playlistList_ && !inSearchRow(focus))
        return nullptr;
    return hideGenre ? artistList_ : genreList_;
}

QWidget* MainWindowControls::leftOfRowStart(const QWidget* focus, bool hideGenre) const {
    // The artists start the row only while the genres are hidden. Otherwise Left from the artists
    // returns null and the focus moves on to the genres.
    const bool rowStart =
        focus == genreList_ || inSearchRow(focus) || (hideGenre && focus == artistList_);
    return rowStart ? playlistList_ : nullptr;
}
