/*
 * Builds the main window out of its parts, starts it in a fixed order and passes events on to the
 * part that handles them. The constructor makes the parts, OnInitDialog() loads the skin, the
 * library and the player, and only then does layoutReady_ let skin changes and resizes lay the
 * window out. A skin change runs from Skin::changed through dressFromSkin() to layoutControls(),
 * while a resize goes straight to layoutControls(). Engine, remote and slider news arrives as
 * posted messages in onAppMessage(), so it is handled on the window's thread. The play loop,
 * player and session exist only from startPlayer() on, hence the null checks.
 */
#include "player/mainwindow/CPlayerDlg.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QTimer>
#include <utility>

#include "controls/dialogs/CAboutDlg.h"
#include "controls/dialogs/CCommandMenuDlg.h"
#include "controls/window/AppMessages.h"
#include "controls/window/DesktopFontScale.h"
#include "controls/window/SkinPicturesAhead.h"
#include "controls/window/SkinScale.h"
#include "controls/window/WaitCursor.h"
#include "controls/window/WinMapping.h"
#include "controls/window/WorkBesideEvents.h"
#include "platform/BackgroundStartEngine.h"
#include "player/mainwindow/FrameHitTest.h"
#include "player/mainwindow/HintTable.h"
#include "player/lists/ListBoxView.h"
#include "player/mainwindow/MainControls.h"
#include "player/mainwindow/MainTimers.h"
#include "player/mainwindow/MainWindowSlots.h"
#include "player/playback/RunningPlace.h"
#include "player/playback/SessionResume.h"
#include "player/playback/ThreadCommentsFetcher.h"
#include "player/playback/ThreadPictureFetcher.h"
#include "player/playback/WindowSessionPlayback.h"
#include "remote/CConfigIrman.h"
#include "remote/RemoteReceiver.h"
#include "util/AppMessageBox.h"
#include "util/BaseC.h"
#include "util/Logger.h"
#include "util/SettingsNames.h"

namespace {

// Posted messages that run a command of the user's, as a key or a click would.
bool carriesCommand(UINT message) {
    switch (message) {
        case WM_APP_REMOTE_KEY:
        case WM_APP_DBLCLK_GENRE:
        case WM_APP_DBLCLK_ARTIST:
        case WM_APP_DBLCLK_ALBUM:
        case WM_APP_MOVE_ENTRY_UP:
        case WM_APP_MOVE_ENTRY_DOWN:
            return true;
        default:
            return false;
    }
}

// Set once the constructor has made the parts. The destructor clears it only while it still names
// the window being destroyed, so the entry of another window would survive.
CPlayerDlg* theMainWindow = nullptr;

constexpr const char* kNoPlayer =
    "Jukovant requires the mpv audio library (libmpv) with a working audio output.\r\nSongs "
    "cannot be played in this run.";

}  // namespace

CPlayerDlg* CPlayerDlg::mainWindow() {
    return theMainWindow;
}

// The callback records are filled before makeParts(), which hands their addresses to the controls.
// The skin's signal is connected here already, but dressFromSkin() returns at once until
// OnInitDialog() sets layoutReady_.
CPlayerDlg::CPlayerDlg(Options options)
    : options_(std::move(options)),
      settings_("Configuration"),
      skin_(options_.skinLimits),
      playlistModel_(musicLib_),
      playbackSettings_(settings_) {
    setWindowTitle("Jukovant");
    if (options_.progressDialogs)
        musicLib_.setProgressDialogs(options_.progressDialogs);
    resize(kDefaultWidth, kDefaultHeight);
    fillMainWindowCallbacks(callbacks_, genreCallbacks_, artistCallbacks_, albumCallbacks_,
                            songCallbacks_);
    makeParts();
    QObject::connect(&skin_, &Skin::changed, this, [this] { dressFromSkin(); });
    theMainWindow = this;
    setMainWindowLink(this);
    connectControls();
    // On the application the filter sees the events of every widget, those of other windows too,
    // so eventFilter() has to check whom each event is for.
    qApp->installEventFilter(this);
}

CPlayerDlg::~CPlayerDlg() {
    // The receiver's thread posts to this window; it stops before the window goes.
    RemoteReceiver::deleteReceiver();
    qApp->removeEventFilter(this);
    // Nothing is stored once the loop and the player it looks at are going.
    place_.reset();
    if (loop_)
        loop_->killTimers();
    // The loop goes before the player, because it holds a reference to it.
    loop_.reset();
    // The player still has the destroyed loop as its event sink. It is taken away first, so that
    // nothing the player does while it is being destroyed can reach the loop.
    if (player_)
        player_->setEventSink(nullptr);
    player_.reset();
    if (mainWindowLink() == this)
        setMainWindowLink(nullptr);
    // The windows that outlive this one are drawn at the desktop's size again.
    DesktopFontScale::apply(1);
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

// The order matters: the parts are handed references to parts made above them, and dereferencing a
// pointer that is not filled yet is undefined. The loop is the exception. It is passed as the
// smart pointer itself, not dereferenced, because startPlayer() fills it only later; the parts
// that take it must expect it to be empty until then.
void CPlayerDlg::makeParts() {
    controls_ = std::make_unique<MainWindowControls>(
        clientArea(), this,
        MainWindowControls::ListRecords{&genreCallbacks_, &artistCallbacks_, &albumCallbacks_,
                                        &songCallbacks_, &callbacks_});
    for (CSkinListBox* list : controls_->allLists()) list->installEventFilter(this);
    look_ = std::make_unique<MainWindowLook>(*controls_, skin_, settings_, *this, tvScale_);
    placement_ = std::make_unique<MainPlacement>(*controls_, skin_, settings_, *this, tvScale_);
    genreView_ = std::make_unique<ListBoxView>(*controls_->genreList(), [] { return true; });
    artistView_ = std::make_unique<ListBoxView>(*controls_->artistList(), [] { return true; });
    // The setting is read each time the view asks, so a changed sort order needs no new view.
    albumView_ = std::make_unique<ListBoxView>(
        *controls_->albumList(), [this] { return settings_.getAlbumSortAlpha() != 0; });
    songView_ = std::make_unique<ListBoxView>(*controls_->songList());
    source_ = std::make_unique<MusicLibSource>(musicLib_, settings_);
    lists_ = std::make_unique<LibraryLists>(*genreView_, *artistView_, *albumView_, *songView_,
                                            *source_, *this);
    search_ = std::make_unique<SearchRow>(*controls_, musicLib_, *lists_, settings_, *this, *this);
    playlist_ = std::make_unique<PlaylistCommands>(
        PlaylistCommands::Parts{*controls_, musicLib_, *lists_, loop_, *this, *this, navRouter_,
                                *this, callbacks_, *this, this, trackReader()});
    // The init() callback lets the library commands run the window's whole reload, with the log
    // file and the lists, and not just the library's own.
    library_ = std::make_unique<LibraryCommands>(
        LibraryCommands::Parts{*controls_, musicLib_, settings_, *lists_, loop_, *this, *this,
                               *search_, *playlist_, [this] { init(); }, this});
    navigation_ = std::make_unique<ListNavigation>(*controls_, navTarget_, *lists_, *playlist_,
                                                   *library_, *this);
    menus_ = std::make_unique<MainMenus>(
        this, *controls_, settings_, *lists_, *playlist_, *library_, *search_, *navigation_,
        MainMenus::WindowActions{[this](MainCommand command) { runCommand(command); },
                                 [this] { OnMenuOptions(); },
                                 [this] {
                                     ScopeTrace trace("HelpInfo");
                                     HelpInfo(0);
                                 },
                                 [this] { OnAbout(); }, [this] { close(); }, [this] { redraw(); }});
    frame_ = std::make_unique<FramelessFrame>(*this, *controls_, *placement_, skin_, settings_,
                                              *this, [this] { layoutControls(); });
    // Commands that belong to the window itself are passed as callbacks, so the dispatcher needs
    // no reference to the window.
    commands_ = std::make_unique<CommandDispatch>(
        loop_, *playlist_, *menus_, *search_, *navigation_, navRouter_,
        CommandDispatch::WindowActions{[this] { OnMenuButton(); }, [this] { OnMenuHelp(); },
                                       [this] { HelpInfo(1); }, [this] { readSkinAgain(); },
                                       [this] { checkDbChanged(); }});
    timers_ = std::make_unique<MainTimers>(*this);
    startup_ = std::make_unique<MainStartup>(settings_, musicLib_, *this, *this);
}

void CPlayerDlg::connectControls() {
    // Ties a button's click to a handler. The window is the connection's context, so Qt drops the
    // connection when the window is destroyed.
    auto command = [this](UINT id, auto handler) {
        QObject::connect(controls_->button(id), &QPushButton::clicked, this, handler);
    };
    const struct {
        UINT id;
        MainCommand command;
    } transport[] = {
        {ctl::kPlayButton, MainCommand::kPlay},
        {ctl::kPauseButton, MainCommand::kPause},
        {ctl::kStopButton, MainCommand::kStop},
        {ctl::kForwardButton, MainCommand::kNextSong},
        {ctl::kReverseButton, MainCommand::kPreviousSong},
        {ctl::kRandomButton, MainCommand::kRandomizePlaylist},
        {ctl::kShuffleButton, MainCommand::kShufflePlaylist},
        {ctl::kClearButton, MainCommand::kClearPlaylist},
        {ctl::kLoadButton, MainCommand::kLoadPlaylist},
        {ctl::kSaveButton, MainCommand::kSavePlaylist},
    };
    for (const auto& entry : transport) {
        // Copied so that the lambda owns its value: it runs long after this loop and its table are
        // gone.
        const MainCommand chosen = entry.command;
        command(entry.id, [this, chosen] { runCommand(chosen); });
    }
    command(ctl::kMenuButton, [this] { menus_->OnButtonMenu(); });
    command(ctl::kLogoButton, [this] { OnLogoButton(); });
    // Maximize and Restore share one handler, which therefore has to tell from the window's state
    // which way to go.
    command(ctl::kMaximizeButton, [this] { frame_->OnButtonMaximize(); });
    command(ctl::kRestoreButton, [this] { frame_->OnButtonMaximize(); });
    command(ctl::kExitButton, [this] { close(); });
    command(ctl::kMinimizeButton, [this] { showMinimized(); });
    command(ctl::kSearchButton, [this] { search_->OnSearchGo(); });
    command(ctl::kSearchClearButton, [this] { search_->OnSearchClear(); });
    command(ctl::kSearchCloseButton, [this] { search_->OnNoSearchDlg(); });

    MainWindowControls& c = *controls_;
    // The handlers below capture this plain pointer. It stays good because lists_ is filled once,
    // in makeParts(), and never replaced; code that made the lists anew would have to connect them
    // again.
    LibraryLists* lists = lists_.get();
    QObject::connect(c.genreList(), &CSkinListBox::selChange, this,
                     [lists] { lists->OnSelchangeGenres(); });
    QObject::connect(c.artistList(), &CSkinListBox::selChange, this,
                     [lists] { lists->OnSelchangeArtists(); });
    QObject::connect(c.albumList(), &CSkinListBox::selChange, this,
                     [lists] { lists->OnSelchangeAlbums(); });
    QObject::connect(c.playlistList(), &CSkinListBox::selChange, this,
                     [this] { playlist_->OnSelchangePlaylist(); });
    QObject::connect(c.genreList(), &CSkinListBox::dblClk, this,
                     [lists] { lists->OnDblclkGenres(); });
    QObject::connect(c.artistList(), &CSkinListBox::dblClk, this,
                     [lists] { lists->OnDblclkArtists(); });
    QObject::connect(c.albumList(), &CSkinListBox::dblClk, this,
                     [lists] { lists->OnDblclkAlbums(); });
    QObject::connect(c.songList(), &CSkinListBox::dblClk, this,
                     [lists] { lists->OnDblclkSongs(); });
    QObject::connect(c.playlistList(), &CSkinListBox::dblClk, this,
                     [this] { playlist_->OnDblclkPlaylist(); });
}

int CPlayerDlg::DoModal() {
    show();
    return exec();
}

// ---------------------------------------------------------------------------------------------
// Start-up.

// Returns -1 when the window is to run, else the exit status of the process.
int CPlayerDlg::OnInitDialog() {
    ScopeTrace trace("OnInitDialog");
    // The order of this method is its contract. The settings pages come before the log level and
    // the skin folder are asked for, the skin before anything is dressed, the instance lock before
    // the library and the player, and the library before the lists and the saved playlist.
    navRouter_.setMainWindow(this);
    musicLib_.readDbLocation();
    settings_.m_callbacks = &callbacks_;
    settings_.m_remoteSettings = &CConfigIrman::dumpSettings;
    settings_.addPages();
    logger.level = settings_.getLogging();
    const WaitCursor wait;
    // The skin's pictures are read on a thread of their own while the splash shows.
    SkinPicturesAhead pictures(settings_.getSkinFolder());
    for (QWidget* widget :
         {control(ctl::kSearchClearButton), control(ctl::kSearchCloseButton),
          control(ctl::kSearchButton), control(ctl::kSearchEdit), control(ctl::kSearchLabel)})
        widget->hide();

    if (!startup_->showSplashAndCheckSkin(options_.showSplash))
        return 0;
    // The window is not dressed by this load, because layoutReady_ is not set yet. That is why the
    // transparent colours are read right below and dressFromSkin() is called by hand further down.
    skin_.load(settings_.getSkinFolder(), settings_.skinDefinition());
    // The folder goes along with the pictures because it was asked for before the splash and the
    // skin check ran; it tells the skin which folder the pictures came from.
    skin_.takeAhead(pictures.folder(), pictures.take());
    transparentMain_ = static_cast<COLORREF>(skinNumber("ColorTransparentMain", 254));
    transparentPanel_ = static_cast<COLORREF>(skinNumber("ColorTransparentPanel", 253));
    webAddress_ = HelpLinks::webAddress();
    if (options_.playStartupSound && options_.engine) {
        // The sound plays on while the window starts; it lives as long as the window. Its
        // engine's events are not needed: the sound is heard out or cut off at the end.
        startupSound_ = std::make_unique<StartupSound>(options_.engine(), [] {});
        startupSound_->play(StartupSound::defaultPath());
    }
    RandomSeed();
    // A refused lock ends the start here, before the playlists are moved, the library is read or
    // the player is made. The process then leaves with status 0.
    if (startup_->takeInstanceLock(options_.sessionLockPath, options_.privateLockPath) == 0)
        return 0;
    MainStartup::logPlatform();
    musicLib_.MovePlaylistsToDir();
    musicLib_.init(0);
    // Makes loop_, session_ and place_; the calls on session_ and loop_ further down need no null
    // check because of it.
    startPlayer();

    for (auto [label, title] : {std::pair{controls_->genreTitle(), "Genres"},
                                {controls_->artistTitle(), "Artists"},
                                {controls_->albumTitle(), "Albums"},
                                {controls_->songTitle(), "Songs"},
                                {controls_->playlistTitle(), "Playlist"}})
        label->setText(title, 0);
    // Restored while layoutReady_ is still unset, so the resize this may cause does not lay out a
    // window that has not been dressed.
    frame_->restoreWindowPos();
    for (UINT id : {ctl::kMusicButton, ctl::kVideoButton, ctl::kPicturesButton})
        control(id)->hide();
    setDragByClient(1);
    setTransparency(transparentMain_, transparentPanel_, 1);

    // From here on resizes and skin changes lay the window out. It has to be set before
    // dressFromSkin(), which would otherwise return without doing anything.
    layoutReady_ = true;
    // The skin the start-up loaded is in force.
    dressFromSkin();
    controls_->genreList()->setFocus();
    navigation_->listFocusIn(controls_->genreList());
    // Fills the lists from the library read above. The session's playlist is restored after it,
    // and the loop's status after the playlist.
    initDb();
    session_->restorePlaylist();
    loop_->restoreStatus();
    startRemoteReceiver();
    setStatus("");
    restoreVolume();
    startup_->closeSplash();
    startup_->leadFirstStart();
    startup_->startVersionCheck();
    return -1;
}

// Makes the player and what hangs on it. With an engine, engineStarted() comes later, by way of
// the first paint, WM_APP_ENGINE_BEGIN and WM_APP_ENGINE_STARTED. Without one the player gets an
// empty pointer and engineStarted() is called at the end of this method, so the session hears the
// outcome either way.
void CPlayerDlg::startPlayer() {
    controls_->volumeSlider()->setRange(0, 100, FALSE);
    controls_->positionSlider()->setRange(0, 100, FALSE);
    std::unique_ptr<BackgroundStartEngine> engine;
    if (options_.engine) {
        // The engine starts once the window has painted (WM_APP_ENGINE_BEGIN). The wake may
        // come on the engine's thread: it only posts to this window.
        engine = std::make_unique<BackgroundStartEngine>(options_.engine());
        // The window's id is taken here, on its own thread, and captured in place of the window,
        // so the wake touches no member from the engine's thread.
        const WindowId self = windowId();
        engine->start([self] { postAppMessage(self, WM_APP_PLAYER_EVENTS); });
    }
    // Borrowed only: the move on the next line gives the engine to the player, and the local
    // pointer is empty afterwards. engine_ is good as long as player_ lives.
    engine_ = engine.get();
    player_ = std::make_unique<WmpPlayer>(std::move(engine));
    TrackReader& tracks = trackReader();
    pictures_ = std::make_unique<ThreadPictureFetcher>(tracks);
    comments_ = std::make_unique<ThreadCommentsFetcher>(tracks);
    loop_ = std::make_unique<PlaybackLoop>(*player_, playlistModel_, *this, *timers_, clock_,
                                           playbackSettings_, tracks, pictures_.get(),
                                           comments_.get());
    // Set once the loop is complete, so no event reaches a half-made one. The destructor undoes it
    // before the player goes.
    player_->setEventSink(loop_.get());
    if (options_.inhibitor)
        inhibitorListens_ = loop_->events().listen(*options_.inhibitor);
    session_ = std::make_unique<SessionResume>(
        playlistModel_,
        std::make_unique<WindowSessionPlayback>(musicLib_, *playlist_, *loop_, *player_));
    // The place keeper works on the session, so it is made after it, and the destructor resets it
    // before the loop and the player.
    place_ = std::make_unique<RunningPlace>(*session_, *timers_);
    placeListens_ = loop_->events().listen(*place_);
    if (!engine_)
        engineStarted();
}

// Runs when the engine's start is over, whether it worked or not. A major version of 0 means there
// is no usable player; the user is told, and the session still hears of it, so that it does not
// wait for an engine that will not come.
void CPlayerDlg::engineStarted() {
    const bool working = player_->majorVersion() != 0;
    if (!working)
        AppMessageBox("Alert", kNoPlayer, TRUE, FALSE, 0);
    session_->engineStarted(working, settings_.getResumePlaying() != 0);
    // The callback is taken out of the options before it is called, so it runs at most once even
    // if this method is entered again.
    if (options_.startOver)
        std::exchange(options_.startOver, nullptr)();
}

// The default passes through an unsigned DWORD and back, which keeps negative values: -1 goes in
// as 4294967295 and comes out as -1 again. The BackgroundMainType lookups rely on this.
int CPlayerDlg::skinNumber(const char* key, int defaultValue) {
    return static_cast<int>(skin_.number(key, static_cast<DWORD>(defaultValue)));
}

// Reads the library anew, from a location that may have changed. The log lies in the library's
// folder, so it is closed and opened again there before anything else is written. The chosen genre
// and artist are emptied because the new library may not hold them.
void CPlayerDlg::init() {
    ScopeTrace trace("init");
    musicLib_.readDbLocation();
    logger.close();
    logger.open(musicLib_.getDbLocation() + "/Jukovant.log", 0);
    logger.write(kVersionLine);
    musicLib_.MovePlaylistsToDir();
    musicLib_.init(0);
    lists_->curGenre = lists_->curArtist = "";
    initDb();
}

void CPlayerDlg::initDb() {
    ScopeTrace trace("initDb");
    lists_->initDb();
}

void CPlayerDlg::checkDbChanged() {
    if (musicLib_.checkReReadDb())
        init();
}

// With ReplayGain on and a loop at hand, the loop's base volume is stored; in all other cases it
// is the slider's position. The condition covers both tests, so a missing loop is never asked.
void CPlayerDlg::saveVolumeAndPosition() {
    const int volume = settings_.getReplayGain() && loop_ ? loop_->baseVolume() : volumeSlider();
    JVConfig::writeDword(settings::kVolume, static_cast<DWORD>(volume));
    frame_->saveWindowPos();
}

// What a close stores and what the remote's Exit stores, kept in one place so the two cannot drift
// apart. The session is missing when the start ended before startPlayer().
void CPlayerDlg::storeSession() {
    ScopeTrace trace("storeSession");
    saveVolumeAndPosition();
    if (session_)
        session_->save();
    playlist_->storeLast();
}

// The counterpart of saveVolumeAndPosition() for the volume; the window's place is restored
// separately. Without a loop there is nothing to apply the volume to, so the settings are not even
// read.
void CPlayerDlg::restoreVolume() {
    if (!loop_)
        return;
    DWORD volume = 0;
    JVConfig::readDword(settings::kVolume, &volume, static_cast<DWORD>(loop_->baseVolume()));
    loop_->restoreVolume(static_cast<int>(volume));
}

// ---------------------------------------------------------------------------------------------
// The skin and the layout.

void CPlayerDlg::resizeEvent(QResizeEvent* event) {
    CSkinDialog::resizeEvent(event);
    // A resize only moves the controls: the skin and the settings were read when they changed.
    if (layoutReady_ && frame_->resizable()) {
        // Tells layoutControls() that a resize is being handled, so it does not put the background
        // off until the window shows. The old value comes back on leaving the block, on whatever
        // path.
        const QScopedValueRollback resizing(resizing_, true);
        layoutControls();
    }
}

// The window dresses itself from the skin when the skin announces the change (dressFromSkin).
void CPlayerDlg::resetControls() {
    if (layoutReady_)
        skin_.load(settings_.getSkinFolder(), settings_.skinDefinition());
}

void CPlayerDlg::readSkinAgain() {
    // The definition is read first because resetControls() hands the settings' copy of it to the
    // skin; the other way round, the skin would be loaded from the old one.
    settings_.readSkinDefinition();
    resetControls();
}

// Takes over everything that depends on the skin, in an order where later steps use earlier ones:
// values and colours, then scale, window size, look and places. It ends with the album art, which
// needs the finished layout. Each change of the skin passes through here, so a new skin-dependent
// value belongs here too.
void CPlayerDlg::dressFromSkin() {
    if (!layoutReady_)
        return;
    ScopeTrace trace("resetControls");
    settings_.logSettings();
    const BOOL hideGenre = settings_.getHideGenre();
    controls_->genreList()->setVisible(!hideGenre);
    controls_->genreTitle()->setVisible(!hideGenre);
    CStringList skins;
    settings_.getSkins(skins);
    // Without a single skin nothing can be drawn, so the user is told and the event loop is asked
    // to end. The rest of the dressing is skipped.
    if (skins.IsEmpty()) {
        AppMessageBox("Alert", MainStartup::noSkinsText(settings_.skinCopyFailures()), TRUE, FALSE,
                      0);
        QApplication::exit(0);
        return;
    }
    settings_.readSkinValues(skin_.definition());
    settings_.checkCurrentSkin();
    placement_->readColumnFractions();
    if (loop_)
        loop_->albumArt().setDefaultAlbumArt(skin_.file("AlbumArtDefault.bmp"));
    // The scale comes before applyWindowSize(), which draws the background picture at this factor
    // to learn the window's size.
    updateScale();
    transparentMain_ = static_cast<COLORREF>(skinNumber("ColorTransparentMain", 254));
    transparentPanel_ = static_cast<COLORREF>(skinNumber("ColorTransparentPanel", 253));
    applyWindowSize();
    clearLayers();
    setTransparency(transparentMain_, transparentPanel_, 1);
    // Applied here explicitly: updateScale() above has already taken the new factor, so the check
    // in layoutControls() finds a change only if the window's new size brought one, and would
    // otherwise leave the old look.
    look_->apply(transparentPanel_);
    CString line;
    line.Format("resetControls %d\r\n", ++layoutCount_);
    logger.log(line);
    layoutControls();
    // The playing song's picture stays; a new skin brings its own default picture.
    if (loop_)
        loop_->albumArt().redraw();
}

// A skin drawn on one picture fixes the window's size to it; any other keeps the minimum.
void CPlayerDlg::applyWindowSize() {
    frame_->setFixedSize(false);
    const int mainMode =
        mainLayerMode(skinNumber("BackgroundMainType", -1), skinNumber("BackgroundType", 1));
    if (mainMode != 2) {
        // Both limits are set again because an earlier skin may have fixed the size, which in Qt
        // sets the minimum and the maximum to the same value.
        setMinimumSize(FrameHitTest::kMinWidth, FrameHitTest::kMinHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    // The picture as the background layer draws it: the skin may draw it at its own size.
    const QImage& main = skin_.scaledPicture("BackgroundMain.bmp", tvScale_.factor(),
                                             transparentPanel_, transparentMain_);
    if (!main.isNull()) {
        // Sizing the window lays it out again from resizeEvent; not twice.
        layoutReady_ = false;
        // The picture fills the area inside the frame, so the frame is added on both sides: a
        // picture 800 wide with a frame of 4 makes a window 808 wide.
        setFixedSize(main.width() + 2 * frameWidth(), main.height() + 2 * frameWidth());
        layoutReady_ = true;
    }
    frame_->setFixedSize(true);
}

// Chooses the factor the skin is drawn at and answers whether it changed, so that callers restyle
// the controls only when needed. If 2.00 is wanted but only 1.50 fits, a resizable window is drawn
// at 1.50, while a skin of fixed size keeps 2.00. The log line is written only on a change, not at
// each layout.
bool CPlayerDlg::updateScale() {
    const double wanted = frame_->wantedScale();
    // A skin drawn on one picture sizes the window to it; any other must fit the window.
    const bool fixed =
        mainLayerMode(skinNumber("BackgroundMainType", -1), skinNumber("BackgroundType", 1)) == 2;
    const double factor = fixed ? wanted : placement_->fittingScale(wanted);
    if (!tvScale_.set(factor))
        return false;
    if (factor != wanted) {
        CString line;
        line.Format("TV scale: %.2f does not fit %dx%d; the skin is drawn at %.2f\r\n", wanted,
                    width(), height(), factor);
        logger.log(line);
    }
    return true;
}

// Only a window that fills the screen and is drawn larger than 1 passes its scale on to dialogs
// and desktop text. In a smaller window the defaults of WindowScale stand, even at a factor of 2.
// A change is logged, but the desktop font is set on every call.
void CPlayerDlg::publishWindowScale() {
    const bool fills = frame_->fillsScreen() ||
                       (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    WindowScale scale;
    if (fills && tvScale_.factor() > 1) {
        scale.skin = tvScale_.factor();
        scale.desktop = scale.skin * kDesktopTextGrowth;
    }
    if (scale.skin != windowScale_.skin || scale.desktop != windowScale_.desktop) {
        CString line;
        line.Format("Window scale: skin %.2f, desktop text %.2f\r\n", scale.skin, scale.desktop);
        logger.log(line);
    }
    windowScale_ = scale;
    DesktopFontScale::apply(scale.desktop);
}

void CPlayerDlg::layoutControls() {
    // Maximizing, full screen, their end and a resize change the TV scale.
    if (updateScale())
        look_->apply(transparentPanel_);
    // A hidden window resized since it last showed is told that size again when it shows
    // (Qt keeps the resize event until then), and a resizable one is laid out again there:
    // its background is composed once, at the size and on the screen it shows on.
    const bool laidOutAgainAtShow = !resizing_ && !isVisible() &&
                                    testAttribute(Qt::WA_PendingResizeEvent) &&
                                    frame_->resizable();
    // False tells the placement that another layout follows when the window shows, so the
    // background need not be composed now.
    placement_->place(!laidOutAgainAtShow);
    placement_->logPlaces();
    publishWindowScale();
    // The search row comes second because it works on the layout just made and moves the columns
    // within it.
    search_->place(placement_->layout());
    const RECT labelPlace = search_->labelRect();
    // The label copies its background from the client bitmap at its own place, so both the bitmap
    // and the row must be finished first.
    controls_->searchLabel()->setBackgroundFrom(&clientBitmap(), &labelPlace, transparentPanel_);
    CSkinSlider* volume = controls_->volumeSlider();
    volume->setPos(volume->getPos(), FALSE);
    const QRect frame = geometry();
    // The right and bottom edges are computed because a RECT ends one past its last pixel: left
    // 100 and width 800 give 900, where QRect::right() would give 899.
    windowRect_ =
        RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    update();
}

// ---------------------------------------------------------------------------------------------
// Events.

bool CPlayerDlg::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends an event here; whatever falls through goes to the base class. The cast
    // gives null for anything but a list, and kindOf() then sorts out lists that are not among
    // this window's own.
    const QEvent::Type type = event->type();
    auto* list = qobject_cast<CSkinListBox*>(watched);
    const bool ours = list && controls_->kindOf(list) != ListKind::kNone;
    if (ours && type == QEvent::FocusIn) {
        navigation_->listFocusIn(list);
    } else if (ours && type == QEvent::FocusOut) {
        navigation_->listFocusOut();
    } else if (ours && type == QEvent::ContextMenu) {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        menus_->OnContextMenu(list, menuEvent->globalPos(),
                              menuEvent->reason() == QContextMenuEvent::Keyboard);
        return true;
    } else if (watched == clientArea() &&
               (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                type == QEvent::MouseButtonRelease)) {
        if (frame_->clientMouse(event))
            return true;
    } else if (watched == this && type == QEvent::ContextMenu &&
               static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The menu key where no list took it: the menu button's menu.
        menus_->OnButtonMenu();
        return true;
    } else if (watched == this && type == QEvent::Paint && engine_ && !engine_->begun()) {
        // After this first paint, not during it: painting may start threads of its own.
        PostMessage(WM_APP_ENGINE_BEGIN, 0, 0);
    } else if (type == QEvent::KeyPress) {
        // A key is offered to the focus widget first and then to its parents; the window's
        // table sees it once, at the first.
        auto* widget = qobject_cast<QWidget*>(watched);
        // With no focus widget the window itself counts as the first receiver, so keys still work
        // then.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        auto* key = static_cast<QKeyEvent*>(event);
        // Lets pass a key that is only travelling up through the parents, and any key typed in
        // another window: isAncestorOf() is false across windows, so text entered in a dialog runs
        // no command here. A watched object that is no widget gives null and is let through too.
        if (widget != first || (widget != this && !isAncestorOf(widget)))
            return CSkinDialog::eventFilter(watched, event);
        // Only the bare key switches to full screen; with a modifier it goes on to the command
        // table like any other.
        if (key->key() == Qt::Key_F11 && key->modifiers() == Qt::NoModifier) {
            frame_->toggleFullScreen();
            return true;
        }
        if (commands_->keyPressed(key))
            return true;
    }
    return CSkinDialog::eventFilter(watched, event);
}

void CPlayerDlg::reject() {
    // Esc reaches the dialog's reject; the main window is closed only by its own commands.
}

void CPlayerDlg::closeEvent(QCloseEvent* event) {
    // Storing and stopping happen once, even if a further close event arrives. The session is
    // stored before Stop(), while the loop still stands where the user left it. The flag also
    // keeps a pending Exit store from running after the close.
    if (!closing_) {
        closing_ = true;
        storeSession();
        if (place_)
            place_->closed();
        if (loop_) {
            loop_->Stop();
            loop_->killTimers();
        }
    }
    event->accept();
    // Ends the exec() that DoModal() waits in, with the result 0.
    done(0);
}

// Moves the focus along the row of lists and, where the controls name no neighbour, along Qt's
// normal focus chain. The hidden-genre setting is passed because it changes which lists make up
// the row. OnNavLeft() mirrors this.
void CPlayerDlg::OnNavRight() {
    if (QWidget* next = controls_->rightOfRowEnd(focusWidget(), settings_.getHideGenre() != 0))
        next->setFocus(Qt::TabFocusReason);
    else
        focusNextChild();
}

void CPlayerDlg::OnNavLeft() {
    if (QWidget* next = controls_->leftOfRowStart(focusWidget(), settings_.getHideGenre() != 0))
        next->setFocus(Qt::BacktabFocusReason);
    else
        focusPreviousChild();
}

// ---------------------------------------------------------------------------------------------
// Commands of the window itself.

void CPlayerDlg::OnMenuButton() {
    ScopeTrace trace("OnMenuButton");
    const int code = runCommandMenu();
    navRouter_.setMainWindow(this);
    // The command runs after the menu has closed and the keys go to the main window again, so a
    // command that opens a window of its own does not meet the menu.
    runCommand(commandMenuCommand(code));
}

// Answers -1 without opening anything while the window is hidden. The router is given the address
// of a local menu, so it must be turned back to the main window before this method returns.
int CPlayerDlg::runCommandMenu() {
    if (!isVisible())
        return -1;
    CCommandMenuDlg menu(this, &callbacks_);
    navRouter_.setButtonMenu(&menu);
    const int code = menu.DoModal();
    navRouter_.setMainWindow(this);
    return code;
}

void CPlayerDlg::OnExit() {
    // The remote's Exit keeps the window open but stores what a close stores. A burst of
    // presses (a held key, a flood from lircd) stores once, a moment after the first.
    if (exitStorePending_)
        return;
    exitStorePending_ = true;
    // The window is the timer's context, so the call is dropped if the window is destroyed first.
    // Ten presses within kExitStoreMs store once; a press after that starts a new wait.
    QTimer::singleShot(kExitStoreMs, this, [this] {
        exitStorePending_ = false;
        if (!closing_)
            storeSession();
    });
}

// The settings sheet; afterwards the window takes over what the sheet may have changed: the
// log level, the skin, the volume under ReplayGain, the remote receiver (which ran on the
// Remote page while that page was shown) and the sort order.
void CPlayerDlg::OnMenuOptions() {
    ScopeTrace trace("OnMenuOptions");
    // Kept for two uses: to see whether the skin changed, and to fall back on when no usable skin
    // is found.
    const CString oldSkin = settings_.getSkinName();
    {
        // The block ends the wait cursor before the sheet is run, so the user does not work in the
        // sheet under it.
        const WaitCursor wait;
        if (settings_.getReplayGain())
            saveVolumeAndPosition();
        // The sheet is made at the first use and kept for later ones, so its key handler is set
        // only once.
        if (!settingsSheet_) {
            settingsSheet_ = std::make_unique<SettingsSheet>(settings_, this);
            settingsSheet_->remoteKey = [this](int function, bool repeat) {
                HandleIRMessage(function, repeat);
            };
        }
    }
    settingsSheet_->run();
    if (settings_.getReplayGain())
        restoreVolume();
    logger.level = settings_.getLogging();
    webAddress_ = HelpLinks::webAddress();
    const WaitCursor wait;
    // Colour and 3-D edits not kept with OK are dropped here, however the sheet closed.
    settings_.reloadSkin();
    CString newSkin = settings_.getSkinName();
    // Settles which skin to go on with. If A was in use and the chosen B fails the check, a
    // fallback C gives a new name and the skin is loaded. Without a fallback the name returns to
    // A, equals the old one, and nothing is loaded.
    if (!settings_.checkSkin(newSkin, FALSE)) {
        if (settings_.useFallbackSkin()) {
            newSkin = settings_.getSkinName();
        } else {
            AppMessageBox("Alert", "No skins folder!", TRUE, FALSE, 0);
            newSkin = oldSkin;
        }
    }
    if (newSkin != oldSkin)
        resetControls();
    setStatus("");
    startRemoteReceiver();
    // A changed order needs the controls dressed again even when the skin is the same, and the
    // album selection handled anew so that the songs follow it.
    if (settings_.getSortOrGenreChanged()) {
        resetControls();
        lists_->OnSelchangeAlbums();
    }
}

// The argument is not looked at: the menu passes 0 and the command table 1, and both open the same
// guide.
int CPlayerDlg::HelpInfo(BOOL) {
    ScopeTrace trace("HelpInfo");
    // The guide is the help's start page; it links the settings page.
    return helpLinks_.openUserGuide();
}

void CPlayerDlg::OnAbout() {
    CAboutDlg dialog(this);
    dialog.exec();
}

void CPlayerDlg::OnLogoButton() {
    helpLinks_.openWebAddress();
}

LRESULT CPlayerDlg::OnHint(UINT message) {
    const CString text =
        HintTable::text(message, controls_->playlistList()->GetCount() > 0, webAddress_);
    // The leave message's empty text lets the saved status come back after its delay.
    if (!text.IsEmpty() || message == WM_APP_HOVER_FIRST)
        showMessage(text);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Messages, timers and the views the play loop shows itself in.

LRESULT CPlayerDlg::onAppMessage(const AppMessage& message) {
    // A command that arrives while the library is read beside the event loop waits for it.
    if (carriesCommand(message.message) &&
        WorkBesideEvents::holdWhileBusy(this, [this, message] { onAppMessage(message); }))
        return 0;
    // Empty until startPlayer() has run and again while the window is destroyed. The loop's
    // messages are then answered with 0.
    PlaybackLoop* loop = loop_.get();
    switch (message.message) {
        case WM_APP_IGNORED:
            return 0;
        case WM_APP_PLAYLOOP:
            return loop ? loop->OnPlayLoopMsg() : 0;
        case WM_APP_RESTORE_STATUS:
            return loop ? loop->OnStatusTimeout() : 0;
        case WM_APP_SLIDER_VERTICAL:
            return loop ? loop->OnVolumeSlider() : 0;
        case WM_APP_SLIDER_HORIZONTAL:
            return loop ? loop->OnPositionSlider() : 0;
        // The wake set in startPlayer() only posts this message; the events themselves are taken
        // out here, on the window's thread.
        case WM_APP_PLAYER_EVENTS:
            if (player_)
                player_->drainEvents();
            return 0;
        // Posted from eventFilter() at a paint, until the engine says it has begun. Its completion
        // callback only posts as well, which brings engineStarted() back to this thread.
        case WM_APP_ENGINE_BEGIN:
            if (engine_)
                engine_->begin(
                    [self = windowId()] { postAppMessage(self, WM_APP_ENGINE_STARTED); });
            return 0;
        case WM_APP_ENGINE_STARTED:
            engineStarted();
            return 0;
        case WM_APP_DBLCLK_GENRE: {
            ScopeTrace trace("OnDblclkGenres");
            lists_->OnDblclkGenresPosted();
            return 0;
        }
        case WM_APP_DBLCLK_ARTIST: {
            ScopeTrace trace("OnDblclkArtists");
            lists_->OnDblclkArtistsPosted();
            return 0;
        }
        case WM_APP_DBLCLK_ALBUM: {
            ScopeTrace trace("OnDblclkAlbums");
            lists_->OnDblclkAlbumsPosted();
            return 0;
        }
        case WM_APP_REMOTE_KEY:
            return OnSerialMsg(message);
        case WM_APP_MOVE_ENTRY_UP: {
            ScopeTrace trace("OnMovePlaylistUp");
            playlist_->movePlaylistUp(static_cast<int>(message.wParam));
            playlist_->updatePlaylistPostEdit();
            return 0;
        }
        case WM_APP_MOVE_ENTRY_DOWN: {
            ScopeTrace trace("OnMovePlaylistDn");
            // Moving an entry down is moving the one below it up: for entry 3 the call is made
            // with 4, and the two change places.
            playlist_->movePlaylistUp(static_cast<int>(message.wParam) + 1);
            playlist_->updatePlaylistPostEdit();
            return 0;
        }
        case MainStartup::kVersionNoticeMessage:
            setStatus(VersionCheck::noticeText(VersionCheck::configuredHost()));
            return 0;
        default:
            // The hover messages form a range, both ends included, so they are tested here and not
            // as cases. A case above would win over the range.
            if (message.message >= WM_APP_HOVER_FIRST && message.message <= WM_APP + 0x33)
                return OnHint(message.message);
            return CSkinDialog::onAppMessage(message);
    }
}

void CPlayerDlg::onTimer(UINT_PTR id) {
    // The place keeper and the loop share timers_, so the id decides who is served. Every id but
    // the keeper's own goes to the loop.
    if (id == kTimerPlace && place_)
        place_->onTimer();
    else if (loop_)
        loop_->onTimer(id);
}

// Answers an empty LOGFONT when the files page or its font is missing, so callers must be ready
// for one. The size follows the window's published skin scale, which grows only while the window
// fills the screen.
LOGFONT CPlayerDlg::fontTitles() {
    const LOGFONT* font = settings_.filesPage() ? settings_.getFontTitles() : nullptr;
    return font ? scaledFont(*font, windowScale_.skin) : LOGFONT{};
}

void CPlayerDlg::navWindowOpened(CWnd* window) {
    // Only windows that can be steered by the navigation keys are made the router's target; for
    // others the cast gives null and the router stays as it was.
    if (auto* nav = dynamic_cast<NavWindow*>(window))
        navRouter_.setMessageBox(nav);
}

void CPlayerDlg::navWindowClosed(CWnd*) {
    navRouter_.messageBoxClosed(this);
}
