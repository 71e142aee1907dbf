// The main window as the play loop sees it (PlayerView): the status and position lines, the
// playlist's selection, mark and title, and the album-art view, over the skinned controls.
#include "player/mainwindow/CPlayerDlg.h"

#include "player/mainwindow/MainControls.h"

void CPlayerDlg::setStatusText(const CString& text) {
    controls_->statusLabel()->setText(text, 0);
}

CString CPlayerDlg::fitStatus(const CString& lead, const CString& name) const {
    return controls_->statusLabel()->fitted(lead, name);
}

CString CPlayerDlg::statusText() const {
    CString text;
    controls_->statusLabel()->getText(text);
    return text;
}

void CPlayerDlg::setPositionText(const CString& text, Align align) {
    controls_->positionLabel()->setText(text, align == kCentre ? 1 : 0);
}

void CPlayerDlg::selectPlaylistRow(int row) {
    CSkinListBox* list = controls_->playlistList();
    list->SetCurSel(row);
    list->centerSelection();
    list->refresh();
}

void CPlayerDlg::markPlayingRow(int row) {
    controls_->playlistList()->setPlayingRow(row);
}

void CPlayerDlg::setPlaylistTitle(const CString& text) {
    controls_->playlistTitle()->setText(text, 0);
}

void CPlayerDlg::updateWindow() {
    if (isVisible())
        repaint();
}

void CPlayerDlg::loadAlbumArtFile(const CString& path) {
    // The skin's default picture is read with its others (while the splash shows, at start):
    // taken from there, no picture reader of Qt's is loaded before the window is painted.
    static const char* const kDefaultArt = "AlbumArtDefault.bmp";
    if (path == skin_.file(kDefaultArt)) {
        const QImage& picture = skin_.picture(kDefaultArt);
        if (!picture.isNull()) {
            controls_->albumArt()->loadPicture(picture);
            return;
        }
    }
    controls_->albumArt()->loadFile(path);
}

void CPlayerDlg::loadAlbumArtMemory(const std::vector<BYTE>& picture) {
    controls_->albumArt()->loadMemory(picture.data(), static_cast<int>(picture.size()));
}

void CPlayerDlg::setStatus(const CString& text) {
    if (!loop_) {
        setStatusText(text);
        return;
    }
    // While a song is on show its name stays the lasting text: what the rest of the window
    // says comes as a message, and an empty text (a dialog closed, the search row, a relayout)
    // leaves the line as it is.
    if (loop_->songShown()) {
        if (!text.IsEmpty())
            loop_->showMessage(text);
        return;
    }
    loop_->setStatus(text);
}

void CPlayerDlg::showMessage(const CString& text) {
    if (loop_)
        loop_->showMessage(text);
    else
        setStatusText(text);
}

void CPlayerDlg::showSelection(const CString& text) {
    // While a song is on show its name keeps the line, beside its time.
    if (loop_ && loop_->songShown())
        return;
    showMessage(text);
}
