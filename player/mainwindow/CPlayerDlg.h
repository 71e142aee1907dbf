// The jukebox's main window: the skinned dialog with the genre, artist, album and song lists
// beside the playlist, the transport and playlist buttons, the volume and position sliders,
// the album art, the status line and the search row. It owns the music library, the settings,
// the skin, the media player with its play loop, and the parts it wires together:
//   MainWindowControls  the controls themselves;
//   MainWindowLook      fonts, colours and pictures from the skin;
//   MainPlacement       where the controls go for the window's size;
//   TvScale             how large the skin is drawn: its own size, or the TV size when the
//                       window fills the screen;
//   SearchRow           the search row;
//   PlaylistCommands    the playlist and its commands;
//   LibraryCommands     the music library's commands;
//   ListNavigation      the lists' focus, selection and Select;
//   MainMenus           the menu button's menu and the lists' context menu;
//   FramelessFrame      maximizing, full screen (F11), the resize grip, the column splitters,
//                       the placement;
//   CommandDispatch     the commands of the keys, the buttons, the menus and the remote;
//   SessionResume       the playlist and the playing song carried across a restart.
// It is the navigation router's main window for the remote control.
//
// Start-up runs in OnInitDialog (the program's order: splash, skin check, start-up sound,
// single instance, library, player, placement, layout, lists). Other windows reach the window
// through the process-wide pointer (mainWindow()) and the WindowCallbacks records.
// User-interface thread only.
#pragma once

#include <functional>
#include <memory>

#include "config/JVConfig.h"
#include "controls/widgets/CSkinDialog.h"
#include "controls/window/MainWindowLink.h"
#include "controls/window/NavRouter.h"
#include "controls/window/NavTarget.h"
#include "controls/window/NavWindow.h"
#include "controls/window/Skin.h"
#include "controls/window/WindowCallbacks.h"
#include "library/MusicLib.h"
#include "platform/PlaybackEngine.h"
#include "player/commands/CommandDispatch.h"
#include "player/mainwindow/FramelessFrame.h"
#include "player/desktop/HelpLinks.h"
#include "player/playback/JVConfigPlaybackSettings.h"
#include "player/commands/LibraryCommands.h"
#include "player/lists/LibraryLists.h"
#include "player/lists/ListNavigation.h"
#include "player/commands/MainMenus.h"
#include "player/mainwindow/MainPlacement.h"
#include "player/startup/MainStartup.h"
#include "player/mainwindow/MainWindowControls.h"
#include "player/mainwindow/MainWindowLook.h"
#include "player/playback/MusicLibPlaylist.h"
#include "player/lists/MusicLibSource.h"
#include "player/playback/PlaybackLoop.h"
#include "player/playback/PlayerView.h"
#include "player/commands/PlaylistCommands.h"
#include "player/commands/RemoteHelpText.h"
#include "player/desktop/ScreenSaver.h"
#include "player/desktop/ScreenSaverInhibitor.h"
#include "player/lists/SearchRow.h"
#include "player/mainwindow/SettingsSheet.h"
#include "player/startup/StartupSound.h"
#include "player/playback/TagTrackReader.h"
#include "player/mainwindow/TvScale.h"

class BackgroundStartEngine;
class MainTimers;
class SessionResume;
class ListBoxView;

class CPlayerDlg : public CSkinDialog,
                   public PlayerView,
                   public NavWindow,
                   public MainWindowLink,
                   public LibraryListsHost,
                   public WheelListener {
public:
    // The status line of a start without music folders.
    static constexpr const char* kFirstStartLead =
        "No music yet: Menu, Music Library, Add music to Library";
    // At the TV size the desktop's text grows this much more than the skin (TvScale).
    static constexpr double kDesktopTextGrowth = TvScale::kDesktopTextGrowth;
    static constexpr int kDefaultWidth = 1100;
    static constexpr int kDefaultHeight = 780;

    struct Options {
        // Makes the player's engine; null makes a window without sound.
        std::function<std::unique_ptr<PlaybackEngine>()> engine;
        ScreenSaver* screenSaver = nullptr;  // not owned; null: nothing to reset
        // Not owned, outlives the window; null: the screen saver is left alone while music
        // plays. It listens to the play loop.
        ScreenSaverInhibitor* inhibitor = nullptr;
        bool showSplash = true;
        bool playStartupSound = true;
        CString sessionLockPath;  // the single-instance files (InstanceLock)
        CString privateLockPath;
        // The dialogs that show the library's long work (scans, tag edits, deletes, export);
        // null leaves the work without a window, its steps in the log.
        ProgressDialogFactory progressDialogs;
        // The memory the skin's pictures may take; tests give small limits.
        Skin::Limits skinLimits = Skin::kLimits;
        // Not owned, outlives the window; null: the tag library. Reads the playing file's
        // comments, picture and quick-play tags, on threads of the window's own.
        TrackReader* trackReader = nullptr;
        // Runs once when the start is over (the engine has started, or failed to).
        std::function<void()> startOver;
    };

    explicit CPlayerDlg(Options options);
    ~CPlayerDlg() override;

    // The one main window while it exists, else null.
    static CPlayerDlg* mainWindow();

    // The start-up; -1 when the window is ready to run, else the process's exit status.
    int OnInitDialog();
    // Runs the window until it closes (the dialog's modal loop).
    int DoModal();

    // The library read again from the data folder in force (after it changed).
    void init();
    void initDb();
    void checkDbChanged();
    // The skin in force, as the settings read it, loaded again: the window dresses itself
    // from it (the display settings, the pictures, the layout, the album art) as on every
    // change of the skin, and the dialogs open over it restyle themselves.
    void resetControls();
    void redraw() { resetControls(); }
    void saveVolumeAndPosition();
    // What every way of ending the run stores, as the window closes or the session ends: the
    // volume and the window's place, the playing entry and where it stands, and the playlist
    // as "Last".
    void storeSession();
    void restoreVolume();

    // A command of the Alt keys, the command menu, the buttons or the remote.
    void runCommand(MainCommand command) { commands_->runCommand(command); }
    // A function of the remote (RemoteFunction): carried out as the remote's command; repeat
    // for the repeat of a held button.
    int HandleIRMessage(int function, bool repeat = false);
    // The receiver's message: its news in the status line, its key as the remote's command.
    LRESULT OnSerialMsg(const AppMessage& message);
    // The command menu; its code (10..19), or -1 while it cannot be shown.
    virtual int runCommandMenu();
    void OnMenuButton();
    void OnExit();
    void OnNavLeft();
    void OnNavRight();
    // The settings sheet; afterwards the window takes over what it changed.
    void OnMenuOptions();
    // The remote's keys in a box.
    void OnMenuHelp();
    // Opens the user guide (F1) or the help's start page; 0 when the file is missing or no
    // viewer took it (logged).
    int HelpInfo(BOOL userGuide);
    void OnAbout();
    void OnLogoButton();
    LRESULT OnHint(UINT message);
    // The start-up's own steps (the splash, the single instance, the version check).
    MainStartup& startup() { return *startup_; }
    // (Re)starts the current remote receiver on this window from the stored settings.
    void startRemoteReceiver();

    // Where help pages and the web address go; tests record instead of opening.
    void setUrlOpener(HelpLinks::Opener opener) { helpLinks_.setOpener(std::move(opener)); }
    // The remote's keys for the remote help box; unset, the current receiver's are taken.
    void setRemoteKeys(std::function<std::vector<RemoteHelpText::Key>()> keys) {
        remoteKeys_ = std::move(keys);
    }

    // The parts, for the owner and for tests.
    mdb::MusicLib& musicLib() { return musicLib_; }
    JVConfig& settings() { return settings_; }
    NavRouter& navRouter() { return navRouter_; }
    WindowCallbacks& callbacks() { return callbacks_; }
    MainWindowControls& controls() { return *controls_; }
    LibraryLists& lists() { return *lists_; }
    PlaylistCommands& playlist() { return *playlist_; }
    LibraryCommands& library() { return *library_; }
    SearchRow& search() { return *search_; }
    ListNavigation& navigation() { return *navigation_; }
    MainMenus& menus() { return *menus_; }
    FramelessFrame& frame() { return *frame_; }
    const LayoutResult& layoutResult() const { return placement_->layout(); }
    MainPlacement& placement() { return *placement_; }
    // How large the skin is drawn now (1: its own size).
    double tvScale() const { return tvScale_.factor(); }
    PlaybackLoop* loop() { return loop_.get(); }
    WmpPlayer* player() { return player_.get(); }
    QWidget* control(UINT id) const { return controls_->control(id); }
    CString statusText() const;
    // The Settings command's sheet; null before its first showing.
    SettingsSheet* settingsSheet() { return settingsSheet_.get(); }

    // PlayerView.
    void setStatusText(const CString& text) override;
    CString fitStatus(const CString& lead, const CString& name) const override;
    void setPositionText(const CString& text, Align align) override;
    int positionSlider() const override { return controls_->positionSlider()->getPos(); }
    void setPositionSlider(int position) override {
        controls_->positionSlider()->setPos(position, FALSE);
    }
    void setPositionRange(int low, int high) override {
        controls_->positionSlider()->setRange(low, high, FALSE);
    }
    int volumeSlider() const override { return controls_->volumeSlider()->getPos(); }
    void setVolumeSlider(int position) override {
        controls_->volumeSlider()->setPos(position, FALSE);
    }
    int playlistRowCount() const override { return controls_->playlistList()->GetCount(); }
    int selectedPlaylistRow() const override { return controls_->playlistList()->GetCurSel(); }
    void selectPlaylistRow(int row) override;
    void markPlayingRow(int row) override;
    void setPlaylistTitle(const CString& text) override;
    void updateWindow() override;
    void clearAlbumArt() override { controls_->albumArt()->clear(); }
    void loadAlbumArtFile(const CString& path) override;
    void loadAlbumArtMemory(const std::vector<BYTE>& picture) override;
    void paintAlbumArtBackground() override { controls_->albumArt()->paintBackground(); }

    // NavWindow.
    NavTarget* navTarget() override { return &navTarget_; }
    void navSelectionMoved() override { navigation_->OnSelChangeFocused(); }
    void navLeft() override { OnNavLeft(); }
    void navRight() override { OnNavRight(); }
    void navSelect() override { navigation_->OnSelectFocused(); }
    void navMenu() override { OnMenuButton(); }
    // The remote's Delete: never a deletion from the library.
    void navDelete() override { navigation_->OnDelete(CommandSource::kRemote); }
    void navPageUp() override { navigation_->OnPageUp(); }
    void navPageDown() override { navigation_->OnPageDown(); }
    void navExit() override { OnExit(); }

    // MainWindowLink.
    LOGFONT fontTitles() override;
    RECT lastLayoutRect() override { return windowRect_; }
    void navWindowOpened(CWnd* window) override;
    void navWindowClosed(CWnd* window) override;
    Skin* skin() override { return &skin_; }
    WindowScale windowScale() override { return windowScale_; }

    // LibraryListsHost.
    void setStatus(const CString& text) override;
    void showMessage(const CString& text) override;
    void showSelection(const CString& text) override;
    void postDeferred(UINT message) override { PostMessage(message, 0, 0); }
    void playlistAdded() override { playlist_->updatePlaylist(1); }

    // WheelListener: a turn of the wheel over a list moved its selection.
    void wheelMoved() override { navigation_->OnSelChangeFocused(); }

protected:
    LRESULT onAppMessage(const AppMessage& message) override;
    void onTimer(UINT_PTR id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    TrackReader& trackReader() {
        return options_.trackReader ? *options_.trackReader : trackReader_;
    }

    // The skin's changed(): the display settings, colours, pictures, size and layout taken
    // from the skin in force, and the album art shown again on the new skin.
    void dressFromSkin();
    // F5: the skin's files read again (a person may have edited them), and the window dressed.
    void readSkinAgain();
    void makeParts();
    void connectControls();
    void startPlayer();
    // The outcome of the engine's start, which runs beside the window after its first paint.
    void engineStarted();
    int skinNumber(const char* key, int defaultValue);
    void applyWindowSize();
    // The TV scale the Display page's text size asks for, as large as the window holds; true
    // when it changed.
    bool updateScale();
    // The scale of the other windows for the main window's state and TV scale, and the
    // application's font with it.
    void publishWindowScale();
    void layoutControls();

    Options options_;
    mdb::MusicLib musicLib_;
    JVConfig settings_;
    Skin skin_;
    WindowCallbacks callbacks_;
    WindowCallbacks genreCallbacks_, artistCallbacks_, albumCallbacks_, songCallbacks_;
    NavRouter navRouter_;
    NavTarget navTarget_;
    TvScale tvScale_;
    WindowScale windowScale_;
    std::unique_ptr<MainWindowControls> controls_;
    std::unique_ptr<MainWindowLook> look_;
    std::unique_ptr<MainPlacement> placement_;
    std::unique_ptr<ListBoxView> genreView_, artistView_, albumView_, songView_;
    std::unique_ptr<MusicLibSource> source_;
    std::unique_ptr<LibraryLists> lists_;
    std::unique_ptr<SearchRow> search_;
    std::unique_ptr<PlaylistCommands> playlist_;
    std::unique_ptr<LibraryCommands> library_;
    std::unique_ptr<ListNavigation> navigation_;
    std::unique_ptr<MainMenus> menus_;
    std::unique_ptr<FramelessFrame> frame_;
    std::unique_ptr<CommandDispatch> commands_;
    std::unique_ptr<MainTimers> timers_;
    std::unique_ptr<WmpPlayer> player_;
    BackgroundStartEngine* engine_ = nullptr;  // player_'s engine
    MusicLibPlaylist playlistModel_;
    JVConfigPlaybackSettings playbackSettings_;
    TagTrackReader trackReader_;
    SecondsClock clock_;
    // Declared before the loop: the loop, whose album art receives its answers, goes first.
    std::unique_ptr<class ThreadPictureFetcher> pictures_;
    std::unique_ptr<class ThreadCommentsFetcher> comments_;
    std::unique_ptr<PlaybackLoop> loop_;
    PlayerEvents::Subscription inhibitorListens_;
    // The playlist and the playing song across a restart; it goes before the loop.
    std::unique_ptr<SessionResume> session_;
    // The place kept while songs play; it goes before the session.
    std::unique_ptr<class RunningPlace> place_;
    PlayerEvents::Subscription placeListens_;
    std::unique_ptr<StartupSound> startupSound_;
    std::unique_ptr<MainStartup> startup_;
    std::unique_ptr<SettingsSheet> settingsSheet_;
    HelpLinks helpLinks_{*this};
    std::function<std::vector<RemoteHelpText::Key>()> remoteKeys_;
    RECT windowRect_{0, 0, 640, 480};
    COLORREF transparentMain_ = 254;
    COLORREF transparentPanel_ = 253;
    CString webAddress_;
    bool layoutReady_ = false;
    // Within resizeEvent's layout.
    bool resizing_ = false;
    bool closing_ = false;
    // The remote's Exit stores the session this long after its first press of a burst.
    static constexpr int kExitStoreMs = 250;
    bool exitStorePending_ = false;
    int layoutCount_ = 0;
};
