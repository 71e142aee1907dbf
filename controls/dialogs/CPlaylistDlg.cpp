/*
 * Shows the playlists beside the songs of one of them, either to choose a playlist to play or to
 * edit them. descriptions_, paths_ and lengths_ hold the songs of currentName_, one entry for each
 * row of the song list, and edits change these arrays until Save hands paths_ to the library.
 * changed_ marks unsaved edits and makes the dialog ask before it replaces them or closes.
 * navList_ remembers which list had the focus last; Delete, Up, Down and the remote's keys act on
 * that list. Sizes are stored unscaled when endDialog closes the dialog.
 */
#include "controls/dialogs/CPlaylistDlg.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <cmath>

#include "config/JVConfig.h"
#include "controls/dialogs/CGetTextFieldDlg.h"
#include "controls/widgets/CSkinButton.h"
#include "controls/widgets/CSkinLabel.h"
#include "controls/widgets/CSkinListBox.h"
#include "controls/window/AppMessages.h"
#include "controls/window/KeyboardDialog.h"
#include "controls/window/MainWindowLink.h"
#include "controls/window/SkinScale.h"
#include "controls/window/WaitCursor.h"
#include "controls/window/WindowCallbacks.h"
#include "library/MusicLib.h"
#include "util/AppMessageBox.h"
#include "util/Logger.h"
#include "util/SettingsNames.h"

namespace {

// The dialog the list boxes' owner slots answer with; one editor is open at a time.
CPlaylistDlg* g_openEditor = nullptr;

// The callback slots take plain functions without an object, so these helpers reach the dialog
// through the global. They answer null once the dialog has ended.
CWnd* ownerWindow() {
    return g_openEditor;
}
WheelListener* playlistEditor() {
    return g_openEditor;
}
// The settings function of the dialog built last; listSettings passes its answer on to the list
// boxes, or null when the caller gave none.
JVConfig* (*g_settingsSlot)() = nullptr;
JVConfig* listSettings() {
    return g_settingsSlot ? g_settingsSlot() : nullptr;
}
void ignoreInputFlag(int) {}

QRect qrect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

const char* const kQuote = "\"";

}  // namespace

CPlaylistDlg::CPlaylistDlg(WindowCallbacks* callbacks, QWidget* parent, BOOL editMode)
    : CSkinDialog(parent),
      callbacks_(callbacks),
      listCallbacks_(new WindowCallbacks),
      editMode_(editMode) {
    KeyboardDialog::attach(this);
    setObjectName("159");
    if (callbacks_ && callbacks_->getSettings)
        settings_ = callbacks_->getSettings();
    if (callbacks_ && callbacks_->getMusicLib)
        lib_ = callbacks_->getMusicLib();
    g_settingsSlot = callbacks_ ? callbacks_->getSettings : nullptr;
    // The slots are filled before buildControls, because the list boxes are handed listCallbacks_
    // as they are made.
    listCallbacks_->getSettings = listSettings;
    listCallbacks_->getOwnerWindow = ownerWindow;
    listCallbacks_->getPlaylistEditor = playlistEditor;
    listCallbacks_->setInputFlag = ignoreInputFlag;
    g_openEditor = this;
    skin_ = std::make_unique<DialogSkin>(settings_);
    buildControls();
    connect(&skin(), &Skin::changed, this, [this] { restyle(); });
}

CPlaylistDlg::~CPlaylistDlg() {
    // Another dialog may have registered itself since, and its entry must stay.
    if (g_openEditor == this)
        g_openEditor = nullptr;
    delete listCallbacks_;
}

void CPlaylistDlg::buildControls() {
    QWidget* area = clientArea();
    auto button = [area](const char* id, const char* text) {
        auto* b = new CSkinButton(TRUE, area);
        b->setObjectName(id);
        b->setText(text);
        // Push buttons in a QDialog are auto-default, and Enter would then click one of them;
        // keyPressEvent decides what Enter does instead.
        b->setAutoDefault(false);
        return b;
    };
    auto label = [area](const char* id) {
        auto* l = new CSkinLabel(area);
        l->setObjectName(id);
        return l;
    };
    namesList_ = new CSkinListBox(0, "playlists", FALSE, listCallbacks_, area);
    namesList_->setObjectName("208");
    songsList_ = new CSkinListBox(0, "playlist songs", FALSE, listCallbacks_, area);
    songsList_->setObjectName("218");
    loadButton_ = button("432", "Load");
    closeButton_ = button("2", "Cancel");
    renameButton_ = button("255", "Rename");
    deleteButton_ = button("246", "Delete");
    upButton_ = button("433", "Up");
    downButton_ = button("435", "Down");
    saveButton_ = button("436", "Save");
    statusLabel_ = label("434");
    namesHeader_ = label("556");
    songsHeader_ = label("557");
    titleLabel_ = label("352");
    exitButton_ = button("263", "");
    dragLine_ = new QFrame(area);
    dragLine_->setFrameShape(QFrame::VLine);
    dragLine_->setLineWidth(1);
    dragLine_->hide();

    // The lists are watched for focus changes and the Delete key, the client area for the mouse on
    // the divider and the corner grip.
    for (CSkinListBox* list : {namesList_, songsList_}) list->installEventFilter(this);
    area->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over the divider.
    area->setMouseTracking(true);

    connect(namesList_, &CSkinListBox::dblClk, this, [this] { loadAndPlay(); });
    connect(namesList_, &CSkinListBox::selChange, this, [this] { showPlaylistSongs(); });
    connect(songsList_, &CSkinListBox::selChange, this, [this] { OnSelChangeSongs(); });
    connect(exitButton_, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(loadButton_, &QPushButton::clicked, this, [this] { OnLoadButton(); });
    connect(renameButton_, &QPushButton::clicked, this, [this] { OnRenameButton(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { OnDeleteButton(); });
    connect(upButton_, &QPushButton::clicked, this, [this] { OnUpButton(); });
    connect(downButton_, &QPushButton::clicked, this, [this] { OnDownButton(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { OnSaveButton(); });
}

int CPlaylistDlg::DoModal() {
    // Runs before exec, so that the window first appears with its final size and content.
    OnInitDialog();
    return exec();
}

void CPlaylistDlg::OnInitDialog() {
    if (editMode_) {
        // The editor is an ordinary captioned, sizeable window; the chooser stays frameless.
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
        titleLabel_->hide();
        exitButton_->hide();
    }
    // At the main window's TV size the dialog is as much larger as what it shows: the chooser's
    // skin, the editor's desktop text; never larger than the screen.
    const WindowScale scale = currentWindowScale();
    sizeScale_ = editMode_ ? scale.desktop : scale.skin;
    const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
    // With no screen to ask, the bound is so large that it cuts nothing.
    const QSize room = shownOn ? shownOn->availableGeometry().size() : QSize(INT_MAX, INT_MAX);
    setMinimumSize(scaledSize(QSize(kMinWidth, kMinHeight), sizeScale_).boundedTo(room));
    DWORD width = settings::kLoadPlaylistWidthDefault;
    DWORD height = settings::kLoadPlaylistHeightDefault;
    JVConfig::readDword(settings::kLoadPlaylistWidth, &width, settings::kLoadPlaylistWidthDefault);
    JVConfig::readDword(settings::kLoadPlaylistHeight, &height,
                        settings::kLoadPlaylistHeightDefault);
    DWORD pct = settings::kLoadPlaylistNamesWidthPctDefault;
    JVConfig::readDword(settings::kLoadPlaylistNamesWidthPct, &pct,
                        settings::kLoadPlaylistNamesWidthPctDefault);
    namesWidthPct_ = static_cast<int>(pct);
    takeSkinKeys();

    namesList_->ResetContent();
    songsList_->ResetContent();
    statusLabel_->scrollEnabled = TRUE;
    for (CSkinButton* b : {loadButton_, closeButton_, renameButton_, deleteButton_, upButton_,
                           downButton_, saveButton_}) {
        b->resetColors(TRUE);
        b->setHoverTracking(FALSE, TRUE);
        b->setBorder(TRUE, TRUE);
    }
    deleteButton_->setTooltipText("Delete selected playlist", TRUE);
    loadButton_->setTooltipText("Load selected playlist and play", TRUE);
    closeButton_->setTooltipText("Exit", TRUE);
    upButton_->setTooltipText("Move selected song up in playlist", TRUE);
    downButton_->setTooltipText("Move selected song down in playlist", TRUE);
    saveButton_->setTooltipText("Save playlist", TRUE);
    renameButton_->setTooltipText("Rename playlist", TRUE);
    titleLabel_->setText(editMode_ ? "Playlist Editor " : "Playlist Loader ", 0);

    if (editMode_) {
        for (CSkinListBox* list : {namesList_, songsList_}) {
            list->loadScrollBitmaps(0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
            list->setFrame3d(TRUE);
        }
        namesHeader_->useParentFont();
        songsHeader_->useParentFont();
    } else {
        applySkinColours();
    }

    namesHeader_->setText("Playlists", 0);
    songsHeader_->setText("Songs in playlist", 0);
    if (editMode_) {
        setWindowTitle("Playlist Editor");
    } else {
        // Without these buttons the chooser offers loading and leaving.
        for (CSkinButton* b : {deleteButton_, upButton_, downButton_, saveButton_, renameButton_})
            b->hide();
        setWindowTitle("Choose Playlist to Play");
    }
    // The stored size is the unscaled one. A stored width of 600 at scale 1.5 opens 900 wide, and
    // endDialog divides by the same factor to write 600 again. The minimum is applied before
    // scaling, the screen's limit after it.
    const QSize stored(std::max<int>(static_cast<int>(width), kMinWidth),
                       std::max<int>(static_cast<int>(height), kMinHeight));
    resize(scaledSize(stored, sizeScale_).boundedTo(room));
    saveButton_->setEnabled(false);
    initialised_ = true;
    layoutControls();
    fillPlaylistNames();
    songsList_->reorderEnabled = 1;
    namesList_->setFocus();
    // Called directly, because the focus event comes only once the window is shown, while navList_
    // and the buttons must be right from the start.
    OnSetFocusNames();
}

void CPlaylistDlg::resizeEvent(QResizeEvent* event) {
    CSkinDialog::resizeEvent(event);
    layoutControls();
}

// The divider's place is the user's choice, stored as it is dropped.
void CPlaylistDlg::applyDivider(int x) {
    const DWORD pct = dividerPercent(x, layout_.namesList.left, clientArea()->width(),
                                     static_cast<DWORD>(namesWidthPct_));
    namesWidthPct_ = static_cast<int>(pct);
    JVConfig::writeDword(settings::kLoadPlaylistNamesWidthPct, pct);
    layoutControls();
}

// Handles both drags in the client area. A press on the divider or in the lower-right corner
// starts one, moves follow it and the release ends it; these events return true and go no further.
// Everything else returns false and takes its normal way.
bool CPlaylistDlg::clientMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const QRect divider = qrect(layout_.dividerRect);
    // The resize corner is a square of 20 pixels.
    const QRect grip(clientArea()->width() - 20, clientArea()->height() - 20, 20, 20);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton)
                return false;
            if (divider.contains(at)) {
                onDivider_ = dragging_ = true;
                return true;
            }
            if (grip.contains(at)) {
                resizing_ = true;
                // Global coordinates and the size at the press are kept, and each move works out
                // the size from them afresh. Started 700 wide, a pointer 30 pixels to the right
                // gives 730. Pulled below the minimum and back, the corner meets the pointer
                // again.
                resizeStart_ = mouse->globalPosition().toPoint();
                resizeStartSize_ = size();
                return true;
            }
            return false;
        case QEvent::MouseMove:
            if (dragging_) {
                const QRect column = qrect(layout_.namesColumn);
                // Only the line follows the pointer, held between the narrowest and widest names
                // column; the lists keep their places until the release.
                const int x = std::clamp(at.x(), column.left() + layout_.minNamesWidth,
                                         column.left() + layout_.maxNamesWidth);
                dragLine_->setGeometry(x, column.top() + 4, 1, column.height() - 4);
                dragLine_->show();
                dragLine_->raise();
                return true;
            }
            if (resizing_) {
                const QPoint moved = mouse->globalPosition().toPoint() - resizeStart_;
                resize(std::max(kMinWidth, resizeStartSize_.width() + moved.x()),
                       std::max(kMinHeight, resizeStartSize_.height() + moved.y()));
                return true;
            }
            clientArea()->setCursor(divider.contains(at) ? Qt::SizeHorCursor : Qt::ArrowCursor);
            return false;
        case QEvent::MouseButtonRelease:
            if (dragging_) {
                // The drag is over before the layout changes, so later moves just set the cursor
                // again.
                dragging_ = onDivider_ = false;
                dragLine_->hide();
                applyDivider(at.x());
                return true;
            }
            if (resizing_) {
                resizing_ = false;
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool CPlaylistDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == clientArea()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
            event->type() == QEvent::MouseButtonRelease)
            return clientMouse(event);
        return false;
    }
    // Past this point the watched object is one of the two lists, which the cast below relies on.
    if (event->type() == QEvent::FocusIn) {
        if (watched == namesList_)
            OnSetFocusNames();
        else if (watched == songsList_)
            OnSetFocusSongs();
    } else if (event->type() == QEvent::FocusOut) {
        static_cast<CSkinListBox*>(watched)->refresh();
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Taken here, so that the list box does not see the key as well.
        OnDeleteButton();
        return true;
    }
    return false;
}

void CPlaylistDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Delete:
            OnDeleteButton();
            return;
        case Qt::Key_Escape:
            OnCancel();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Enter does what the dialog is for, Load (asking about unsaved changes first);
            // on a button that holds the focus, that button.
            auto* button = qobject_cast<QAbstractButton*>(focusWidget());
            // The button may be hidden or disabled while it still holds the focus; Enter then
            // loads.
            if (button && button->isVisible() && button->isEnabled())
                button->click();
            else
                OnLoadButton();
            return;
        }
        default:
            CSkinDialog::keyPressEvent(event);
    }
}

// QDialog sends the window's close button here too. Going through OnCancel, it asks about unsaved
// changes, and the window stays open when OnCancel returns without ending it.
void CPlaylistDlg::reject() {
    OnCancel();
}

// wParam is the row of the song to move. The handlers change the three arrays and leave the rows
// of the list as they are, unlike moveSelectedSong, which moves both.
LRESULT CPlaylistDlg::onAppMessage(const AppMessage& message) {
    if (message.message == WM_APP_MOVE_ENTRY_UP)
        OnMoveSongUp(static_cast<int>(message.wParam));
    else if (message.message == WM_APP_MOVE_ENTRY_DOWN)
        OnMoveSongDown(static_cast<int>(message.wParam));
    return 0;
}

// The size the user left the dialog at is kept for the next time it opens; it is written
// here, once, rather than on every resize.
void CPlaylistDlg::endDialog(int code) {
    // From here on the list boxes' callbacks find no dialog.
    if (g_openEditor == this)
        g_openEditor = nullptr;
    // As large as it would be at the desktop's size.
    JVConfig::writeDword(settings::kLoadPlaylistWidth,
                         static_cast<DWORD>(std::lround(width() / sizeScale_)));
    JVConfig::writeDword(settings::kLoadPlaylistHeight,
                         static_cast<DWORD>(std::lround(height() / sizeScale_)));
    done(code);
}

// Empty when no row is selected.
CString CPlaylistDlg::selectedName() const {
    CString name;
    const int row = namesList_->GetCurSel();
    if (row >= 0)
        namesList_->GetText(row, name);
    return name;
}

// Takes the first row with exactly this text; when there is none, the selection stays as it is.
void CPlaylistDlg::selectName(const CString& name) {
    for (int i = 0; i < namesList_->GetCount(); ++i) {
        CString text;
        namesList_->GetText(i, text);
        if (text == name) {
            namesList_->SetCurSel(i);
            return;
        }
    }
}

// 1 for OK, 0 otherwise. After a cancel value is empty, so callers must look at the result before
// they use it.
int CPlaylistDlg::askText(const CString& title, CString& value) {
    CGetTextFieldDlg dialog(this);
    return dialog.askText(title, value) == 1 ? 1 : 0;
}

int CPlaylistDlg::confirm(const CString& title, const CString& prompt) {
    CGetTextFieldDlg dialog(this);
    return dialog.confirm(title, prompt) == 1 ? 1 : 0;
}

// An answer of 1 means that the user wants to save first. Nothing is saved here: the callers stop
// what they were doing and leave the changes in place for the Save button.
int CPlaylistDlg::askSaveFirst(const CString& name) {
    return AppMessageBox("Confirmation",
                         CString("You have made changes to your ") + kQuote + name + kQuote +
                             " playlist.\r\nDo you wish to first save it?",
                         FALSE, TRUE, 0);
}

void CPlaylistDlg::markChanged() {
    changed_ = 1;
    saveButton_->setEnabled(true);
}

// Reads the names again and ends with the first playlist selected and its songs shown. Callers
// that want another row must select it afterwards.
void CPlaylistDlg::fillPlaylistNames() {
    WaitCursor wait;
    namesList_->ResetContent();
    CStringArray names;
    if (lib_)
        lib_->getPlaylistNames(names);
    for (int i = 0; i < names.GetSize(); ++i) namesList_->AddString(names[i]);
    namesList_->SetCurSel(0);
    showPlaylistSongs();
    songsList_->SetCurSel(0);
    // The names column widens for names that would be cut.
    layoutControls();
}

// Fills the song list for the selected playlist. The library is read only when the selection
// differs from currentName_; for the same name the rows are rebuilt from the arrays, so unsaved
// edits survive.
void CPlaylistDlg::showPlaylistSongs() {
    WaitCursor wait;
    songsList_->ResetContent();
    if (namesList_->GetCurSel() < 0)
        return;
    CString name = selectedName();
    if (name != currentName_) {
        bool load = true;
        if (changed_) {
            // With unsaved edits the selection goes back to the edited playlist whatever the
            // answer is. On 1 the arrays stay as edited; otherwise load stays true and the same
            // playlist is read from the library again, which drops the edits.
            name = currentName_;
            if (askSaveFirst(currentName_) == 1) {
                selectName(currentName_);
                load = false;
            }
        }
        if (load) {
            descriptions_.RemoveAll();
            paths_.RemoveAll();
            lengths_.clear();
            if (lib_)
                lib_->getSongsInPlaylist(name, descriptions_, paths_, lengths_);
            // The three lists are kept one entry a row, whatever the library gave.
            const int rows = std::min(
                {descriptions_.GetSize(), paths_.GetSize(), static_cast<int>(lengths_.size())});
            while (descriptions_.GetSize() > rows) descriptions_.RemoveAt(rows);
            while (paths_.GetSize() > rows) paths_.RemoveAt(rows);
            lengths_.resize(static_cast<size_t>(rows));
            changed_ = 0;
            saveButton_->setEnabled(false);
            // Needed when name went back to currentName_ above, as the list still has the other
            // row selected.
            selectName(name);
        }
    }
    // Row i of the list is entry i of the arrays; moving and deleting rely on this.
    for (int i = 0; i < descriptions_.GetSize(); ++i) songsList_->AddString(descriptions_[i]);
    namesList_->refresh();
    songsList_->refresh();
    statusLabel_->setText(name, 0);
    // From now on the arrays belong to this name.
    currentName_ = name;
    songsHeader_->setText(songsHeaderText(lengths_.data(), static_cast<int>(lengths_.size())), 0);
    update();
}

void CPlaylistDlg::OnSelChangeSongs() {
    const int row = songsList_->GetCurSel();
    // With no row selected the status line keeps its text.
    if (row >= 0) {
        CString text;
        songsList_->GetText(row, text);
        statusLabel_->setText(text, 0);
    }
    songsList_->refresh();
}

void CPlaylistDlg::OnSetFocusNames() {
    // navList_ stays set when the focus moves on to a button, so a click on Delete still knows
    // which list it is meant for. Up and Down apply to songs and are off here.
    navList_ = namesList_;
    statusLabel_->setText(selectedName(), 0);
    loadButton_->setEnabled(true);
    deleteButton_->setEnabled(true);
    upButton_->setEnabled(false);
    downButton_->setEnabled(false);
    deleteButton_->setTooltipText("Delete selected playlist", TRUE);
    namesList_->refresh();
}

void CPlaylistDlg::OnSetFocusSongs() {
    loadButton_->setEnabled(true);
    upButton_->setEnabled(true);
    downButton_->setEnabled(true);
    navList_ = songsList_;
    OnSelChangeSongs();
    deleteButton_->setTooltipText("Delete selected song from playlist", TRUE);
    // Each time the list gets the focus the first song is selected; code that wants another row
    // must set it after setFocus.
    songsList_->SetCurSel(0);
    songsList_->refresh();
}

// Hands the selected name to load_, when one is set, and closes the dialog. OnLoadButton asks
// about unsaved changes before it comes here.
void CPlaylistDlg::loadAndPlay() {
    WaitCursor wait;
    if (namesList_->GetCurSel() < 0)
        return;
    if (load_)
        load_(selectedName());
    endDialog(0);
}

void CPlaylistDlg::OnLoadButton() {
    if (changed_) {
        if (namesList_->GetCurSel() < 0)
            return;
        // On 1 the dialog stays open, so that the user can save.
        if (askSaveFirst(selectedName()) == 1)
            return;
    }
    loadAndPlay();
}

// The Exit and Cancel buttons, Esc, the window's close button and the remote's Exit meet here, so
// all of them ask about unsaved changes.
void CPlaylistDlg::OnCancel() {
    if (changed_) {
        if (namesList_->GetCurSel() < 0)
            return;
        if (askSaveFirst(selectedName()) == 1)
            return;
    }
    endDialog(0);
}

NavTarget* CPlaylistDlg::Nav::navTarget() {
    // Looked up on each call, because the focus may have moved to the other list.
    if (dialog_.navList_)
        target_.setList(dialog_.navList_);
    else
        target_.clear();
    return &target_;
}

void CPlaylistDlg::navExit() {
    OnCancel();
}

// Brings the rest of the dialog in line with the selected row: the songs for a playlist, the
// status line for a song. navPage calls it after moving the selection.
void CPlaylistDlg::navSelect() {
    if (navList_ == namesList_)
        showPlaylistSongs();
    else if (navList_ == songsList_)
        OnSelChangeSongs();
}

void CPlaylistDlg::navActivate() {
    if (navList_ == namesList_)
        loadAndPlay();
}

// Moves by one row less than fits, so one row stays in view. A list 200 high with rows of 18 holds
// 11 and moves by 10: of 20 rows, row 15 goes up to 5, or down to 25, which is cut to 19.
void CPlaylistDlg::navPage(bool up) {
    if (!navList_)
        return;
    // At least 1, as it is the divisor below.
    const int itemHeight = std::max(1, navList_->GetItemHeight());
    const int step = navList_->height() / itemHeight - 1;
    const int count = navList_->GetCount();
    // An empty list would give std::clamp an upper limit of -1, below its lower one, which is
    // undefined.
    if (count == 0)
        return;
    // With nothing selected, paging starts from the first row.
    const int row = std::max(0, navList_->GetCurSel());
    navList_->SetCurSel(std::clamp(up ? row - step : row + step, 0, count - 1));
    navSelect();
}

void CPlaylistDlg::navPageUp() {
    navPage(true);
}

void CPlaylistDlg::navPageDown() {
    navPage(false);
}

// Moves one entry to the same place in all three arrays. to counts in the array after the removal:
// for A B C D, from 1 to 2 removes B and inserts it at 2 of A C D, giving A C B D. A from outside
// the arrays changes nothing.
void CPlaylistDlg::moveEntry(int from, int to) {
    if (from < 0 || from >= paths_.GetSize())
        return;
    // One entry is gone by the time of the insertion, so size - 1 is then the place after the last
    // one.
    to = std::clamp(to, 0, paths_.GetSize() - 1);
    const CString description = descriptions_[from];
    const CString path = paths_[from];
    const int length = lengths_[static_cast<size_t>(from)];
    descriptions_.RemoveAt(from);
    paths_.RemoveAt(from);
    lengths_.erase(lengths_.begin() + from);
    descriptions_.InsertAt(to, description);
    paths_.InsertAt(to, path);
    lengths_.insert(lengths_.begin() + to, length);
    markChanged();
}

void CPlaylistDlg::OnMoveSongUp(int index) {
    moveEntry(index, std::max(index - 1, 0));
}

void CPlaylistDlg::OnMoveSongDown(int index) {
    // moveSelectedSong has already taken the row out of the list, so GetCount is one less than the
    // number of songs. With 5 songs, moving row 4 down gives min(5, 4) = 4, and the song stays
    // last. For any other caller moveEntry cuts the target to the last index.
    moveEntry(index, std::min(index + 1, songsList_->GetCount()));
}

// Takes the row out of the list, moves the entry in the arrays and puts the row back at the same
// target, so that rows and entries still match. With no row selected, to stays -1 and nothing
// moves.
void CPlaylistDlg::moveSelectedSong(bool up) {
    if (navList_ != songsList_)
        return;
    const int row = songsList_->GetCurSel();
    int to = -1;
    if (row >= 0) {
        CString text;
        songsList_->GetText(row, text);
        songsList_->DeleteString(row);
        if (up) {
            OnMoveSongUp(row);
            // The same target as in OnMoveSongUp; the two must change together.
            to = std::max(row - 1, 0);
        } else {
            OnMoveSongDown(row);
            // Counted while the row is out of the list, as in OnMoveSongDown.
            to = std::min(row + 1, songsList_->GetCount());
        }
        songsList_->InsertString(to, text);
        markChanged();
    }
    songsList_->SetCurSel(to);
}

void CPlaylistDlg::OnUpButton() {
    moveSelectedSong(true);
}

void CPlaylistDlg::OnDownButton() {
    moveSelectedSong(false);
}

void CPlaylistDlg::OnSaveButton() {
    if (namesList_->GetCurSel() < 0 || !lib_)
        return;
    // The selected name is proposed; under another name the songs are written to that playlist
    // instead.
    CString name = selectedName();
    if (askText("Playlist Name", name) != 1)
        return;
    if (!mdb::MusicLib::isPlaylistName(name)) {
        AppMessageBox("Error",
                      "\"" + name +
                          "\" cannot be a playlist name: a name must not be empty, "
                          "hold \"/\" or start with \".\".",
                      FALSE, FALSE, 0);
        return;
    }
    // A playlist that could not be written keeps its changes, so that nothing is lost.
    if (lib_->savePlaylist(paths_, name) != 1)
        return;
    changed_ = 0;
    saveButton_->setEnabled(false);
}

void CPlaylistDlg::OnRenameButton() {
    if (namesList_->GetCurSel() < 0 || !lib_)
        return;
    // Renaming reloads the names and the first playlist, which would drop unsaved edits.
    if (changed_ && askSaveFirst(currentName_) == 1)
        return;
    const CString oldName = selectedName();
    CString newName = oldName;
    // The result is tested first, since a cancel leaves newName empty. An unchanged name ends
    // quietly.
    if (askText(CString("New name for Playlist ") + kQuote + oldName + kQuote, newName) != 1 ||
        newName == oldName)
        return;
    if (!mdb::MusicLib::isPlaylistName(newName)) {
        AppMessageBox("Error",
                      "\"" + newName +
                          "\" cannot be a playlist name: a name must not be empty, "
                          "hold \"/\" or start with \".\".",
                      FALSE, FALSE, 0);
        return;
    }
    // The last argument says whether an existing playlist may be replaced. The result is positive
    // when the rename is done, 0 when the new name is taken and negative when it failed.
    int renamed = lib_->renamePlaylist(oldName, newName, 0);
    if (renamed == 0) {
        if (confirm("Rename playlist " + oldName + " to " + newName,
                    "Playlist " + newName + " exists. Overwrite?") == 1)
            renamed = lib_->renamePlaylist(oldName, newName, 1);
        else
            newName = oldName;
    }
    if (renamed < 0)
        AppMessageBox("Error", "Unable to rename playlist " + oldName + " to " + newName, TRUE,
                      FALSE, 0);
    // Cleared before the names are filled, or showPlaylistSongs would ask about the same changes a
    // second time.
    changed_ = 0;
    saveButton_->setEnabled(false);
    fillPlaylistNames();
    // fillPlaylistNames has selected the first row, so the renamed playlist is looked up by name.
    selectName(renamed > 0 ? newName : oldName);
}

void CPlaylistDlg::OnDeleteButton() {
    // The list that had the focus last decides whether a playlist or a song is deleted; a playlist
    // asks first, a song goes at once but only from the arrays until Save.
    if (navList_ == namesList_) {
        int row = namesList_->GetCurSel();
        if (row < 0)
            return;
        const CString name = selectedName();
        if (!name.IsEmpty() && lib_ &&
            confirm("Confirmation", "Delete playlist " + name + "?") == 1) {
            namesList_->DeleteString(row);
            // The row after the deleted one moves up into its place. Deleting row 2 of 3 selects
            // row 1, and deleting the only row gives -1.
            row = std::min(row, namesList_->GetCount() - 1);
            lib_->deletePlaylist(name);
            fillPlaylistNames();
        }
        // fillPlaylistNames has selected the first row, so the place is set again, and the songs
        // are then shown for it. After a refusal row is still the old one.
        namesList_->SetCurSel(row);
        namesList_->setFocus();
        showPlaylistSongs();
    } else if (navList_ == songsList_) {
        int row = songsList_->GetCurSel();
        // The row is also checked against the arrays, because the same index is removed from them
        // below.
        if (row < 0 || row >= paths_.GetSize())
            return;
        songsList_->DeleteString(row);
        descriptions_.RemoveAt(row);
        paths_.RemoveAt(row);
        lengths_.erase(lengths_.begin() + row);
        row = std::min(row, songsList_->GetCount() - 1);
        // The focus goes first: OnSetFocusSongs selects row 0, which would undo the selection made
        // on the next line.
        songsList_->setFocus();
        songsList_->SetCurSel(row);
        // The count, the length and the line below follow: the song is gone from all three.
        songsHeader_->setText(songsHeaderText(lengths_.data(), static_cast<int>(lengths_.size())),
                              0);
        // row is -1 once the last song is gone, and the status line then shows the playlist's
        // name.
        if (row >= 0)
            OnSelChangeSongs();
        else
            statusLabel_->setText(currentName_, 0);
        markChanged();
    }
    update();
}
