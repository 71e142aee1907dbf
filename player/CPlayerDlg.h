// The jukebox's main window: the skinned dialog with the genre, artist, album and song lists
// beside the playlist, the transport and playlist buttons, the volume and position sliders,
// the album art, the status line and the search row. It embeds the music library and the
// settings store, owns the media player and its play loop, and is the router's main window
// for the remote control.
//
// Start-up runs in OnInitDialog (the program's order: splash, skin check, start-up sound,
// single instance, library, player, placement, layout, lists). Other windows reach the window
// through the process-wide pointer (mainWindow()) and the PlayerCallbacks records.
//
// Dialogs that other parts of the program provide are reached through hooks (the OnMenu...
// members marked so below); until they are wired each one shows "Not available yet" in the
// status line. User-interface thread only.
#pragma once

#include <QLineEdit>
#include <functional>
#include <map>
#include <memory>

#include "config/JVConfig.h"
#include "config/PlayerCallbacks.h"
#include "controls/widgets/CPictureView.h"
#include "controls/widgets/CSkinButton.h"
#include "controls/widgets/CSkinDialog.h"
#include "controls/widgets/CSkinLabel.h"
#include "controls/widgets/CSkinListBox.h"
#include "controls/widgets/CSkinSlider.h"
#include "controls/window/MainWindowLink.h"
#include "controls/window/NavRouter.h"
#include "controls/window/NavTarget.h"
#include "controls/window/NavWindow.h"
#include "controls/window/Skin.h"
#include "library/MusicLib.h"
#include "platform/PlaybackEngine.h"
#include "player/AsyncVersionCheck.h"
#include "player/InstanceLock.h"
#include "player/JVConfigPlaybackSettings.h"
#include "player/LibraryLists.h"
#include "player/MainCommands.h"
#include "player/MainLayout.h"
#include "player/MusicLibPlaylist.h"
#include "player/PlaybackLoop.h"
#include "player/PlayerView.h"
#include "player/RemoteHelpText.h"
#include "player/ScreenSaver.h"
#include "player/SearchPanel.h"
#include "player/SettingsSheet.h"
#include "player/StartupSound.h"
#include "player/TagTrackReader.h"
#include "util/RegistryKey.h"

class CExportDlg;
class CPlaylistDlg;
class CPlaylistNameDlg;
class CTagEditDlg;
class FolderChooser;
class QAction;
class QDateTime;
class QMenu;
class QUrl;

class CPlayerDlg : public CSkinDialog,
                   public PlayerView,
                   public NavWindow,
                   public MainWindowLink,
                   public LibraryListsHost {
public:
    static constexpr const char* kNotAvailable = "Not available yet";
    // The status line of a start without music folders.
    static constexpr const char* kFirstStartLead =
        "No music yet: Menu, Music Library, Add music to Library";
    static constexpr int kDefaultWidth = 1100;
    static constexpr int kDefaultHeight = 780;

    struct Options {
        // Makes the player's engine; null makes a window without sound.
        std::function<std::unique_ptr<PlaybackEngine>()> engine;
        ScreenSaver* screenSaver = nullptr;  // not owned; null: nothing to reset
        bool showSplash = true;
        bool playStartupSound = true;
        CString machineLockPath;  // the single-instance files (InstanceLock)
        CString userLockPath;
        // The dialogs that show the library's long work (scans, tag edits, deletes, export);
        // null leaves the work without a window, its steps in the log.
        ProgressDialogFactory progressDialogs;
    };

    explicit CPlayerDlg(Options options);
    ~CPlayerDlg() override;

    // The one main window while it exists, else null.
    static CPlayerDlg* mainWindow();

    // The start-up; -1 when the window is ready to run, else the process's exit status.
    int OnInitDialog();
    // Runs the window until it closes (the dialog's modal loop).
    int DoModal();

    void init();
    void initDb();
    void checkDbChanged();
    void resetControls();
    void redraw() { resetControls(); }
    void saveVolumeAndPosition();
    void restoreVolume();

    // Search row.
    void OnSearchDlg();
    void OnNoSearchDlg();
    void OnSearchGo();
    void OnSearchClear();
    void ShowSearchDlg();

    // Lists.
    void OnSelChangeFocused();
    BOOL OnSelectFocused();
    void OnSelchangePlaylist();
    void OnDblclkPlaylist();
    void updatePlaylist(BOOL save);
    void updatePlaylistPostEdit();
    void SetSelected(const CString& text, DWORD record);
    void OnPageUp();
    void OnPageDown();
    void OnNavLeft();
    void OnNavRight();
    void OnDelete();
    void OnMenuButton();
    void OnExit();
    int HandleIRMessage(int function);
    LRESULT OnSerialMsg(WPARAM wParam, LPARAM lParam);
    int stopScreenSaver();
    void OnAlphaUp() { HandleIRMessage(19); }
    void OnAlphaDown() { HandleIRMessage(20); }
    void OnOpenFileButton();
    void SavePlaylist(const CString& name);

    // A command of the Alt keys, the command menu or the remote.
    void runCommand(MainCommand command);

    // Hooks for the dialogs of other parts of the program (see the header comment).
    void OnMenuLoadplaylist();
    void OnMenuSaveplaylist();
    void OnMenuEditPlaylist();
    void OnUserEditSong();
    void OnMenuOptions();
    void OnMenuHelp();
    void OnAbout();
    void OnButtonMenu();
    // The command menu; its code (10..19), or -1 while it cannot be shown.
    virtual int runCommandMenu();

    // Playlist and library commands, help and about (the dialogs wired into the window).
    void LoadPlaylist(const CString& name);
    void OnMenuClearplaylist();
    void OnMenuShuffleplaylist();
    // Reorders the playlist, or fills an empty one with random songs of the selected genre.
    void OnMenuRandomizePlaylist();
    void OnMenuExportLibrary();
    void OnAddToPlaylist();
    void OnQuickPlay();
    // Rows r and r - 1 of the playlist were swapped on screen: the playlist follows, and the
    // play index stays on the entry it named.
    void movePlaylistUp(int row);
    // The name a Save without asking gives the playlist: local time as yymmdd-hhmmss.
    static CString timeStampName(const QDateTime& when);
    // Opens the user guide (F1) or the help's start page; 0 when the file is missing or no
    // viewer took it (logged).
    int HelpInfo(BOOL userGuide);
    void OnHelpInfo() { HelpInfo(1); }
    void OnLogoButton();
    // Where help pages and the web address go; tests record instead of opening.
    std::function<bool(const QUrl&)> openUrl;
    // The remote's keys for the remote help box; unset, the current receiver's are taken.
    std::function<std::vector<RemoteHelpText::Key>()> remoteKeys;
    // The library commands behind the menu button's "Music Library" menu.
    void OnMenuAddMusic();
    void OnMenuSearchNew();
    void OnMenuCompleteRebuild();
    // The folders of chosen that were not music folders before (those a failed add removes).
    static CStringArray foldersAddedBy(const CStringArray& before, const CStringArray& chosen);
    // The list context menu over list at the screen point; nothing outside a row of a library
    // list. The menu button's menu; a chosen skin.
    void OnContextMenu(CSkinListBox* list, const QPoint& screen);
    void OnSkinPic(UINT id);
    // Runs a pop-up menu at a screen point; tests choose an action instead.
    std::function<QAction*(QMenu&, const QPoint&)> execMenu;
    // The folder chooser of "Add music"; tests answer it.
    std::function<std::unique_ptr<FolderChooser>(const CString& start)> folderChooser;
    // Window handling of the frameless window: hints, maximize, the column splitters.
    LRESULT OnHint(UINT message);
    void OnButtonMaximize();
    // The strips between the column titles that drag a column border, client coordinates.
    void columnGaps(RECT (&gaps)[3]) const;
    // A press at a client point: resizes the window from the grip or starts a splitter drag
    // (true); elsewhere false, and the skinned dialog moves the window.
    bool clientPressed(const QPoint& client);
    void splitterMoved(int x);
    void splitterDropped();
    int splitterDrag = 0;
    BOOL splitterActive = 0;
    POINT dropPoint{0, 0};
    // The new-version check at the end of the start-up: the due test here, the request on a
    // thread of its own; a newer release shows its notice in the status line. FALSE when
    // nothing was sent (no host set, not due).
    BOOL startVersionCheck();
    // With no music folders configured the status line tells where music is added; TRUE
    // when it did.
    BOOL leadFirstStart();
    CPlaylistDlg* playlistDialog = nullptr;
    BOOL deleting = 0;
    // Dialog seams: tests replace them to answer the dialogs without showing them.
    std::function<int(CPlaylistNameDlg&)> runNameDialog;
    std::function<int(CTagEditDlg&)> runTagEditDialog;
    std::function<int(CExportDlg&)> runExportDialog;
    std::function<int(CPlaylistDlg&)> runPlaylistDialog;

    // PlayerView.
    void setStatusText(const CString& text) override;
    void setPositionText(const CString& text, Align align) override;
    int positionSlider() const override { return positionSlider_->getPos(); }
    void setPositionSlider(int position) override { positionSlider_->setPos(position, FALSE); }
    void setPositionRange(int low, int high) override {
        positionSlider_->setRange(low, high, FALSE);
    }
    int volumeSlider() const override { return volumeSlider_->getPos(); }
    void setVolumeSlider(int position) override { volumeSlider_->setPos(position, FALSE); }
    int playlistRowCount() const override { return playlistList->GetCount(); }
    void selectPlaylistRow(int row) override;
    void setPlaylistTitle(const CString& text) override;
    void updateWindow() override;
    void clearAlbumArt() override { albumArt->clear(); }
    void loadAlbumArtFile(const CString& path) override { albumArt->loadFile(path); }
    void loadAlbumArtMemory(const std::vector<BYTE>& picture) override;
    void paintAlbumArtBackground() override { albumArt->paintBackground(); }

    // NavWindow.
    NavTarget* navTarget() override { return &navTarget_; }
    void navSelectionMoved() override { OnSelChangeFocused(); }
    void navLeft() override { OnNavLeft(); }
    void navRight() override { OnNavRight(); }
    void navSelect() override { OnSelectFocused(); }
    void navMenu() override { OnMenuButton(); }
    void navDelete() override { OnDelete(); }
    void navPageUp() override { OnPageUp(); }
    void navPageDown() override { OnPageDown(); }
    void navExit() override { OnExit(); }

    // MainWindowLink.
    LOGFONT fontTitles() override;
    RECT lastLayoutRect() override { return windowRect_; }
    Skin* skin() override { return &skin_; }
    void navWindowOpened(CWnd* window) override;
    void navWindowClosed(CWnd* window) override;

    // LibraryListsHost.
    void setStatus(const CString& text) override;
    void showMessage(const CString& text) override;
    void showAlbumArt(const CString& file, const CString& album) override;
    void postDeferred(UINT message) override { PostMessage(message, 0, 0); }
    void playlistAdded() override { updatePlaylist(1); }

    // What tests and the owner look at.
    mdb::MusicLib musicLib;
    JVConfig settings;
    PlayerCallbacks callbacks;
    PlayerCallbacks genreCallbacks, artistCallbacks, albumCallbacks, songCallbacks;
    NavRouter navRouter;
    LibraryLists& lists() { return *lists_; }
    SearchPanel search;
    PlaybackLoop* loop() { return loop_.get(); }
    WmpPlayer* player() { return player_.get(); }
    const LayoutResult& layoutResult() const { return layout_; }
    QWidget* control(UINT id) const;
    CString statusText() const;
    CString curPlaylistEntry;
    BOOL inRemoteCommand = 0;
    BOOL askPlaylistName = 1;
    int contextList = 0;
    BOOL notResizeable = 0;
    BOOL isMaximized = 0;
    bool instanceWarned = false;  // the already-running box was shown

    CSkinListBox* genreList;
    CSkinListBox* artistList;
    CSkinListBox* albumList;
    CSkinListBox* songList;
    CSkinListBox* playlistList;
    CSkinLabel* genreTitle;
    CSkinLabel* artistTitle;
    CSkinLabel* albumTitle;
    CSkinLabel* songTitle;
    CSkinLabel* playlistTitle;
    CSkinLabel* statusLabel;
    CSkinLabel* positionLabel;
    CSkinLabel* searchLabel;
    QLineEdit* searchEdit;
    CSkinButton* searchButton;
    CSkinButton* searchClearButton;
    CSkinButton* searchCloseButton;
    CPictureView* albumArt;

    // The Settings command's sheet; null before its first showing.
    SettingsSheet* settingsSheet() { return settingsSheet_.get(); }
    // (Re)starts the current remote receiver on this window from the stored settings.
    void startRemoteReceiver();

protected:
    LRESULT onAppMessage(const AppMessage& message) override;
    void onTimer(UINT_PTR id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    class ListView;
    class LibrarySourceAdapter;
    class Timers;

    void createControls();
    CSkinButton* addButton(UINT id, const char* skinName);
    void registerControl(UINT id, QWidget* widget, QWidget* companion = nullptr);
    int takeInstanceLock();
    void readColumnFractions();
    void layoutControls();
    void logPlaces();
    static CString readWebAddress();
    void setFont();
    void setColors();
    void placeControls();
    void composeLayers();
    void updateRects();
    void moveControl(UINT id, const RECT& rect, int labelHeight);
    void readWindowPos(BOOL& maximized, RECT& rect);
    void saveWindowPos();
    bool keyPressed(QKeyEvent* event);
    void listFocusIn(CSkinListBox* list);
    void listFocusOut();
    int skinNumber(const char* key, int defaultValue);
    void openPlaylistDialog(BOOL editMode);
    QAction* popUp(QMenu& menu, const QPoint& screen);
    void refillAfterReorder();
    void columnRects(RECT (&columns)[4]) const;
    bool clientMouse(QEvent* event);
    QWidget* dragBar_ = nullptr;
    std::unique_ptr<AsyncVersionCheck> versionCheck_;
    void rescan(int newOnly);

    Options options_;
    Skin skin_;
    double columnFractions_[3] = {.25, .25, .25};
    CString webAddress_;
    std::unique_ptr<ListView> genreView_, artistView_, albumView_, songView_;
    std::unique_ptr<LibrarySourceAdapter> source_;
    std::unique_ptr<LibraryLists> lists_;
    std::unique_ptr<Timers> timers_;
    std::unique_ptr<WmpPlayer> player_;
    MusicLibPlaylist playlistModel_;
    JVConfigPlaybackSettings playbackSettings_;
    TagTrackReader trackReader_;
    SecondsClock clock_;
    std::unique_ptr<PlaybackLoop> loop_;
    std::unique_ptr<StartupSound> startupSound_;
    InstanceLock instanceLock_;
    NavTarget navTarget_;
    std::map<UINT, QWidget*> controls_;
    std::map<UINT, QWidget*> companions_;
    std::map<UINT, CSkinButton*> bitmapButtons_;  // id -> button with skin images
    std::map<UINT, CString> buttonNames_;
    CSkinSlider* volumeSlider_;
    CSkinSlider* positionSlider_;
    LayoutResult layout_;
    RECT windowRect_{0, 0, 640, 480};
    RECT searchEditRect_{};
    SearchPanel::Row searchRow_{};
    COLORREF transparentMain = 254;
    COLORREF transparentPanel = 253;
    bool layoutReady_ = false;
    bool closing_ = false;
    int layoutCount_ = 0;
    CString defaultAlbumArt;

    std::unique_ptr<SettingsSheet> settingsSheet_;
};
