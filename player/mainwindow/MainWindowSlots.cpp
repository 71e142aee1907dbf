/*
 * Adapts plain function slots to calls on the main window, for callers that hold only a
 * WindowCallbacks record. Each slot that needs the window looks it up anew on every call, so a
 * record may be filled before the window exists and still be called after it has gone. Without a
 * window the actions do nothing and the getters give null, zero or the caller's string unchanged.
 * fillMainWindowCallbacks completes the main record first and derives the four list records from
 * it.
 */
#include "player/mainwindow/MainWindowSlots.h"

#include "player/mainwindow/CPlayerDlg.h"
#include "util/DataFolder.h"

namespace {

void slotRedraw() {
    if (CPlayerDlg* window = CPlayerDlg::mainWindow())
        window->redraw();
}
// Writes through out only when both it and the window exist, and returns the same pointer either
// way, so a null out comes back as null. The text is the configured location as resolved by
// DataFolder::inUse, not the raw setting.
CString* slotGetDbLocation(CString* out) {
    if (CPlayerDlg* window = CPlayerDlg::mainWindow(); out && window)
        *out = DataFolder::inUse(window->settings().getDbLocation());
    return out;
}
void slotReinit() {
    if (CPlayerDlg* window = CPlayerDlg::mainWindow())
        window->init();
}
CString* slotGetStatistics(CString* out) {
    if (CPlayerDlg* window = CPlayerDlg::mainWindow(); out && window)
        *out = window->musicLib().getStatistics();
    return out;
}
void slotSetStatus(CString text) {
    if (CPlayerDlg* window = CPlayerDlg::mainWindow())
        window->setStatus(text);
}
// The lists report the row they select as they draw it.
void slotShowMessage(CString text) {
    if (CPlayerDlg* window = CPlayerDlg::mainWindow())
        window->showSelection(text);
}
void slotUpdateWindow() {
    if (CPlayerDlg* window = CPlayerDlg::mainWindow())
        window->updateWindow();
}
void slotSetDbLocation(CString folder) {
    if (CPlayerDlg* window = CPlayerDlg::mainWindow())
        window->musicLib().setDbLocation(folder);
}
void slotSetInputFlag(int) {}
JVConfig* slotGetSettings() {
    CPlayerDlg* window = CPlayerDlg::mainWindow();
    return window ? &window->settings() : nullptr;
}
mdb::MusicLib* slotGetMusicLib() {
    CPlayerDlg* window = CPlayerDlg::mainWindow();
    return window ? &window->musicLib() : nullptr;
}
// The conversion to the base class keeps null as null, so callers can test the result for a
// missing window.
WheelListener* slotGetMainWindow() {
    return CPlayerDlg::mainWindow();
}
CWnd* slotGetOwnerWindow() {
    return CPlayerDlg::mainWindow();
}
// Passes on the list's own result; 0 also stands for a missing window, so a caller cannot tell the
// two apart.
int slotRefillArtists() {
    CPlayerDlg* window = CPlayerDlg::mainWindow();
    return window ? window->lists().updateArtists() : 0;
}
int slotRefillAlbums() {
    CPlayerDlg* window = CPlayerDlg::mainWindow();
    return window ? window->lists().updateAlbums() : 0;
}
int slotRefillSongs() {
    CPlayerDlg* window = CPlayerDlg::mainWindow();
    return window ? window->lists().updateSongs() : 0;
}
void slotShowSongHint(CString text, DWORD record) {
    CPlayerDlg* window = CPlayerDlg::mainWindow();
    if (!window)
        return;
    CString hint = text;
    // Artist and genre are added only while curArtist is kAll and the row has a record; record 0
    // is never looked up. With TPE1 "Band" and TCON "Rock", "Intro" becomes "Intro by Band in
    // Rock". If no song is found, the text stays as it came.
    if (record != 0 && window->lists().curArtist == LibraryLists::kAll) {
        if (const SongPtr song =
                window->musicLib().library().getSongAtRecord(static_cast<int>(record)))
            hint += " by " + song->get("TPE1", TRUE) + " in " + song->get("TCON", TRUE);
    }
    window->showSelection(hint);
}

}  // namespace

void fillMainWindowCallbacks(WindowCallbacks& main, WindowCallbacks& genres,
                             WindowCallbacks& artists, WindowCallbacks& albums,
                             WindowCallbacks& songs) {
    main.redraw = slotRedraw;
    main.getDbLocation = slotGetDbLocation;
    main.reinit = slotReinit;
    main.getStatistics = slotGetStatistics;
    main.setStatus = slotSetStatus;
    main.showMessage = slotShowMessage;
    main.updateWindow = slotUpdateWindow;
    main.setDbLocation = slotSetDbLocation;
    main.setInputFlag = slotSetInputFlag;
    main.getSettings = slotGetSettings;
    main.getMusicLib = slotGetMusicLib;
    main.getMainWindow = slotGetMainWindow;
    main.getOwnerWindow = slotGetOwnerWindow;
    // This copy must follow the assignments to main and precede the ones below: a slot set on main
    // later would not reach the lists, and a list's own slot set earlier would be overwritten.
    genres = artists = albums = songs = main;
    artists.refillList = slotRefillArtists;
    albums.refillList = slotRefillAlbums;
    songs.refillList = slotRefillSongs;
    albums.showMessage = songs.showMessage = nullptr;
    albums.showSongHint = songs.showSongHint = slotShowSongHint;
}
