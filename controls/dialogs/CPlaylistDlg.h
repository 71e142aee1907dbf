// The playlist editor and the playlist chooser: the saved playlists beside the songs of the
// selected one. The chooser (editMode 0) is skinned like the main window, follows a change of
// the skin while it is open, and only loads a playlist; the editor (editMode 1) is a captioned
// window that also reorders and removes songs, saves the shown songs under a name, renames and
// deletes playlists. Both are driven by mouse, keyboard and, through the nav entry points, the
// remote control.
//
// The dialog reads the settings (slot 9) and the music library (slot 10) through the opener's
// WindowCallbacks, which must outlive it. Loading a playlist into the player goes through the
// load handler the opener installs. Names and questions go through askText/confirm (the
// text-entry dialog), the unsaved-changes question through AppMessageBox; both are virtual so
// that tests can answer them. User-interface thread only.
#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

#include "controls/dialogs/PlaylistDlgLayout.h"
#include "controls/widgets/CSkinDialog.h"
#include "controls/window/DialogSkin.h"
#include "controls/window/NavTarget.h"
#include "controls/window/NavWindow.h"
#include "controls/window/WindowCallbacks.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "util/RegistryKey.h"

class CSkinButton;
class CSkinLabel;
class CSkinListBox;
class JVConfig;
class QFrame;
namespace mdb {
class MusicLib;
}

class CPlaylistDlg : public CSkinDialog, public WheelListener {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 500;
    static constexpr int kMinHeight = 400;

    CPlaylistDlg(WindowCallbacks* callbacks, QWidget* parent, BOOL editMode);
    ~CPlaylistDlg() override;

    // Runs the dialog; 0 on every path it ends.
    int DoModal();
    // Builds the dialog's face and fills it; DoModal runs it first.
    void OnInitDialog();

    // Called with the chosen playlist's name before the dialog ends by Load, Enter, a double
    // click or the remote's Select.
    void setLoadHandler(std::function<void(const CString&)> handler) { load_ = std::move(handler); }

    // Remote navigation while the dialog is the router's active window. The list they act on
    // is the one that last had the focus (navList).
    void navSelect();
    void navActivate();
    void navPageUp();
    void navPageDown();
    void navExit();
    CSkinListBox* navList() const { return navList_; }
    // The dialog as the router drives it: the target is the focused list, a moved selection
    // is navSelect, Select is navActivate. (An adapter, because the dialog's own navSelect
    // answers a moved selection, not the remote's Select.)
    NavWindow* navWindow() { return &navWindow_; }
    // What a wheel step on one of the dialog's lists runs (the list boxes' editor handler,
    // installed by whoever installs the main window's).
    // The wheel over one of its lists moved the selection: as the remote's Select.
    void wheelMoved() override { navSelect(); }

    // The dialog's operations, as the buttons, keys and list notifications run them.
    void fillPlaylistNames();
    void showPlaylistSongs();
    void OnSelChangeSongs();
    void OnSetFocusNames();
    void OnSetFocusSongs();
    void loadAndPlay();
    void OnLoadButton();
    void OnCancel();
    void OnUpButton();
    void OnDownButton();
    void OnMoveSongUp(int index);
    void OnMoveSongDown(int index);
    void OnSaveButton();
    void OnRenameButton();
    void OnDeleteButton();
    void layoutControls();
    // A divider dropped at client x.
    void applyDivider(int x);

    CSkinListBox* namesList() const { return namesList_; }
    CSkinListBox* songsList() const { return songsList_; }
    CSkinLabel* statusLabel() const { return statusLabel_; }
    CSkinLabel* songsHeader() const { return songsHeader_; }
    CSkinButton* saveButton() const { return saveButton_; }
    const PlaylistLayout& layout() const { return layout_; }
    BOOL editMode() const { return editMode_; }
    BOOL changed() const { return changed_; }
    const CString& currentName() const { return currentName_; }
    const CStringArray& descriptions() const { return descriptions_; }
    const CStringArray& paths() const { return paths_; }
    const std::vector<int>& lengths() const { return lengths_; }

protected:
    // The text-entry dialog's two forms: IDOK (1) or not.
    virtual int askText(const CString& title, CString& value);
    virtual int confirm(const CString& title, const CString& prompt);
    // The unsaved-changes question about name; 1 means save first.
    int askSaveFirst(const CString& name);

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    LRESULT onAppMessage(const AppMessage& message) override;
    void reject() override;

private:
    class Nav : public NavWindow {
    public:
        explicit Nav(CPlaylistDlg& dialog) : dialog_(dialog) {}
        NavTarget* navTarget() override;
        void navSelectionMoved() override { dialog_.navSelect(); }
        void navSelect() override { dialog_.navActivate(); }
        void navPageUp() override { dialog_.navPageUp(); }
        void navPageDown() override { dialog_.navPageDown(); }
        void navExit() override { dialog_.navExit(); }

    private:
        CPlaylistDlg& dialog_;
        NavTarget target_;
    };

    void buildControls();
    // The skin's transparent colours, and the chooser's transparency with them.
    void takeSkinKeys();
    void applySkinColours();
    // The skin changed while the dialog is open: its look taken again, its controls placed.
    void restyle();
    void composeChooserBackground();
    void selectName(const CString& name);
    CString selectedName() const;
    void markChanged();
    // Moves entry from of the three lists to index to (limited to the lists).
    void moveEntry(int from, int to);
    void moveSelectedSong(bool up);
    void navPage(bool up);
    void endDialog(int code);
    bool clientMouse(QEvent* event);

    WindowCallbacks* callbacks_;
    WindowCallbacks* listCallbacks_;
    BOOL editMode_;
    JVConfig* settings_ = nullptr;
    mdb::MusicLib* lib_ = nullptr;
    std::unique_ptr<DialogSkin> skin_;
    Skin& skin() { return skin_->get(); }
    std::function<void(const CString&)> load_;

    CSkinListBox* namesList_;
    CSkinListBox* songsList_;
    CSkinButton* loadButton_;
    CSkinButton* closeButton_;
    CSkinButton* renameButton_;
    CSkinButton* deleteButton_;
    CSkinButton* upButton_;
    CSkinButton* downButton_;
    CSkinButton* saveButton_;
    CSkinLabel* statusLabel_;
    CSkinLabel* namesHeader_;
    CSkinLabel* songsHeader_;
    CSkinLabel* titleLabel_;
    CSkinButton* exitButton_;
    QFrame* dragLine_;
    CSkinListBox* navList_ = nullptr;
    Nav navWindow_{*this};

    PlaylistLayout layout_{};
    // The playlist names' share of the width, in percent: read when the dialog opens, changed
    // by a drop of the divider.
    int namesWidthPct_ = 0;
    bool initialised_ = false;
    bool onDivider_ = false;
    bool dragging_ = false;
    bool resizing_ = false;
    QPoint resizeStart_;
    QSize resizeStartSize_;
    // How much larger than its own size the dialog is drawn (WindowScale), set as it opens.
    double sizeScale_ = 1;
    COLORREF layeredKey_ = 254;
    COLORREF panelKey_ = 253;

    CStringArray descriptions_;
    CStringArray paths_;
    std::vector<int> lengths_;
    CString currentName_;
    BOOL changed_ = 0;
};
