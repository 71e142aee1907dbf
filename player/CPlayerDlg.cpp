#include "player/CPlayerDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include <QContextMenuEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>
#include <QWindow>

#include "controls/dialogs/CAboutDlg.h"
#include "controls/dialogs/CCommandMenuDlg.h"
#include "controls/dialogs/CExportDlg.h"
#include "controls/dialogs/CFolderChooserDlg.h"
#include "controls/dialogs/CPlaylistDlg.h"
#include "controls/dialogs/CSplashDlg.h"
#include "controls/dialogs/CTagEditDlg.h"
#include "controls/window/AppMessages.h"
#include "controls/window/ManualClock.h"
#include "controls/window/WinMapping.h"
#include "platform/Paths.h"
#include "player/CPlaylistNameDlg.h"
#include "player/ColumnSplitter.h"
#include "player/FrameHitTest.h"
#include "player/HintTable.h"
#include "player/MainControls.h"
#include "player/MenuRules.h"
#include "player/OpenFileFilter.h"
#include "player/PlaylistDelete.h"
#include "remote/CConfigIrman.h"
#include "remote/RemoteReceiver.h"
#include "util/AppMessageBox.h"
#include "util/BaseC.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/NumberText.h"
#include "util/SettingsNames.h"
#include "util/String.h"

namespace {

// The product's web address the logo opens; a setting so that a packager can point it home.
constexpr const char* kWebAddressSetting = "WebAddress";
// Posted by the version check's thread when a newer release is published.
constexpr UINT kVersionNoticeMessage = WM_APP + 0x60;

CPlayerDlg* theMainWindow = nullptr;

constexpr const char* kNoSkins =
    "Jukovant is unable to locate it's skins and cannot proceed.\r\nYou may wish to reinstall "
    "Jukovant.";
constexpr const char* kNoPlayer =
    "Jukovant requires the mpv audio library (libmpv) with a working audio output.\r\nSongs "
    "cannot be played in this run.";
constexpr const char* kAlreadyRunning =
    "It looks like Jukovant is already running.\r\nYou should only run one instance at a "
    "time.\r\nContinue at your own risk.\r\n";
constexpr const char* kPositionSample = "00:00  /  00:00";

// The PlayerCallbacks slots: plain functions that reach the one main window.
void slotRedraw() {
    if (theMainWindow)
        theMainWindow->redraw();
}
CString* slotGetDbLocation(CString* out) {
    if (out && theMainWindow)
        *out = theMainWindow->settings.getDbLocation();
    return out;
}
void slotReinit() {
    if (theMainWindow)
        theMainWindow->init();
}
CString* slotGetStatistics(CString* out) {
    if (out && theMainWindow)
        *out = theMainWindow->musicLib.getStatistics();
    return out;
}
void slotSetStatus(CString text) {
    if (theMainWindow)
        theMainWindow->setStatus(text);
}
void slotShowMessage(CString text) {
    if (theMainWindow)
        theMainWindow->showMessage(text);
}
void slotUpdateWindow() {
    if (theMainWindow)
        theMainWindow->updateWindow();
}
void slotSetDbLocation(CString folder) {
    if (theMainWindow)
        theMainWindow->musicLib.setDbLocation(folder);
}
void slotSetInputFlag(int) {}
JVConfig* slotGetSettings() {
    return theMainWindow ? &theMainWindow->settings : nullptr;
}
mdb::MusicLib* slotGetMusicLib() {
    return theMainWindow ? &theMainWindow->musicLib : nullptr;
}
CPlayerDlg* slotGetMainWindow() {
    return theMainWindow;
}
CWnd* slotGetOwnerWindow() {
    return theMainWindow;
}
int slotRefillArtists() {
    return theMainWindow ? theMainWindow->lists().updateArtists() : 0;
}
int slotRefillAlbums() {
    return theMainWindow ? theMainWindow->lists().updateAlbums() : 0;
}
int slotRefillSongs() {
    return theMainWindow ? theMainWindow->lists().updateSongs() : 0;
}
void slotShowSongHint(CString text, DWORD record) {
    if (theMainWindow)
        theMainWindow->SetSelected(text, record);
}
void wheelMoved(CPlayerDlg* window) {
    if (window)
        window->OnSelChangeFocused();
}

RECT rectOf(const QWidget* widget) {
    const QRect r = widget->geometry();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Windows virtual-key codes of the keys the window's key table knows.
int virtualKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_F5:
            return 116;
        case Qt::Key_F6:
            return 117;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        default:
            return 0;
    }
}

}  // namespace

// One skinned list box as the library cascade sees it.
// Genres and artists are listed in order of their names, as are albums when the settings ask
// for it (sorted: null for a list kept in the library's order).
class CPlayerDlg::ListView : public LibraryListView {
public:
    explicit ListView(CSkinListBox& list, std::function<bool()> sorted = {})
        : list_(list), sorted_(std::move(sorted)) {}
    int count() const override { return list_.GetCount(); }
    int selection() const override { return list_.GetCurSel(); }
    CString text(int row) const override {
        CString text;
        list_.GetText(row, text);
        return text;
    }
    intptr_t data(int row) const override { return static_cast<intptr_t>(list_.GetItemData(row)); }
    void select(int row) override { list_.SetCurSel(row); }
    void fill(const ListRows& given) override {
        ListRows sortedRows;
        const ListRows* rows = &given;
        if (sorted_ && sorted_()) {
            sortedRows = given;
            std::stable_sort(
                sortedRows.begin(), sortedRows.end(), [](const ListRow& a, const ListRow& b) {
                    return QString::fromUtf8(a.text.c_str())
                               .compare(QString::fromUtf8(b.text.c_str()), Qt::CaseInsensitive) < 0;
                });
            rows = &sortedRows;
        }
        list_.ResetContent();
        list_.InitStorage(static_cast<int>(rows->size()));
        for (const ListRow& row : *rows) {
            const int index = list_.AddString(row.text);
            if (index >= 0)
                list_.SetItemData(index, static_cast<DWORD_PTR>(row.data));
        }
    }
    // Queued: a refill runs inside the list's own paint, which would swallow a direct update.
    void repaint() override {
        QPointer<CSkinListBox> list(&list_);
        QMetaObject::invokeMethod(
            &list_,
            [list] {
                if (list)
                    list->refresh();
            },
            Qt::QueuedConnection);
    }

private:
    CSkinListBox& list_;
    std::function<bool()> sorted_;
};

class CPlayerDlg::LibrarySourceAdapter : public LibrarySource {
public:
    LibrarySourceAdapter(mdb::MusicLib& library, JVConfig& settings)
        : library_(library), settings_(settings) {}
    void genres(ListRows& rows) override { library_.getGenres(rows); }
    void artists(const CString& genre, ListRows& rows) override {
        library_.getArtists(genre, rows);
    }
    void albums(const CString& genre, const CString& artist, ListRows& rows) override {
        library_.getAlbums(genre, artist, rows, settings_.getAlbumSortAlpha());
    }
    void songs(const CString& genre, const CString& artist, const CString& album,
               ListRows& rows) override {
        library_.getSongs(genre, artist, album, rows);
    }
    CString statistics() override { return library_.getStatistics(); }
    SongPtr findSong(const CString& genre, const CString& artist, const CString& album,
                     const CString& title) override {
        return library_.findSong(genre, artist, album, title);
    }
    SongPtr songAtRecord(intptr_t record) override {
        return library_.library.getSongAtRecord(static_cast<int>(record));
    }
    void addSong(const SongPtr& song) override { library_.addSongToPlaylist(song); }
    void addAlbum(const CString& genre, const CString& artist, const CString& album) override {
        library_.addAlbumToPlaylist(genre, artist, album);
    }
    void addArtist(const CString& genre, const CString& artist) override {
        library_.addArtistToPlaylist(genre, artist);
    }
    void addGenre(const CString& genre) override { library_.addGenreToPlaylist(genre); }

private:
    mdb::MusicLib& library_;
    JVConfig& settings_;
};

// The play loop's timers and posted messages are the window's own.
class CPlayerDlg::Timers : public TimerHost {
public:
    explicit Timers(CWnd& window) : window_(window) {}
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) override { return window_.SetTimer(id, elapse); }
    BOOL KillTimer(UINT_PTR id) override { return window_.KillTimer(id); }
    BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        return window_.PostMessage(message, wParam, lParam);
    }

private:
    CWnd& window_;
};

CPlayerDlg* CPlayerDlg::mainWindow() {
    return theMainWindow;
}

CPlayerDlg::CPlayerDlg(Options options)
    : settings("Configuration", nullptr, 0),
      options_(std::move(options)),
      playlistModel_(musicLib),
      playbackSettings_(settings) {
    setWindowTitle("Jukovant");
    if (options_.progressDialogs)
        musicLib.setProgressDialogs(options_.progressDialogs);
    resize(kDefaultWidth, kDefaultHeight);
    createControls();
    theMainWindow = this;
    setMainWindowLink(this);
    CSkinListBox::setWheelHandlers(wheelMoved, nullptr);

    callbacks.redraw = slotRedraw;
    callbacks.getDbLocation = slotGetDbLocation;
    callbacks.reinit = slotReinit;
    callbacks.getStatistics = slotGetStatistics;
    callbacks.setStatus = slotSetStatus;
    callbacks.showMessage = slotShowMessage;
    callbacks.updateWindow = slotUpdateWindow;
    callbacks.setDbLocation = slotSetDbLocation;
    callbacks.setInputFlag = slotSetInputFlag;
    callbacks.getSettings = slotGetSettings;
    callbacks.getMusicLib = slotGetMusicLib;
    callbacks.getMainWindow = slotGetMainWindow;
    callbacks.getOwnerWindow = slotGetOwnerWindow;
    genreCallbacks = artistCallbacks = albumCallbacks = songCallbacks = callbacks;
    artistCallbacks.refillList = slotRefillArtists;
    albumCallbacks.refillList = slotRefillAlbums;
    songCallbacks.refillList = slotRefillSongs;
    albumCallbacks.showMessage = songCallbacks.showMessage = nullptr;
    albumCallbacks.showSongHint = songCallbacks.showSongHint = slotShowSongHint;

    genreView_ = std::make_unique<ListView>(*genreList, [] { return true; });
    artistView_ = std::make_unique<ListView>(*artistList, [] { return true; });
    albumView_ = std::make_unique<ListView>(*albumList,
                                            [this] { return settings.getAlbumSortAlpha() != 0; });
    songView_ = std::make_unique<ListView>(*songList);
    source_ = std::make_unique<LibrarySourceAdapter>(musicLib, settings);
    lists_ = std::make_unique<LibraryLists>(*genreView_, *artistView_, *albumView_, *songView_,
                                            *source_, *this);
    timers_ = std::make_unique<Timers>(*this);
    qApp->installEventFilter(this);
}

CPlayerDlg::~CPlayerDlg() {
    // The receiver's thread posts to this window; it stops before the window goes.
    RemoteReceiver::deleteReceiver();
    qApp->removeEventFilter(this);
    if (loop_)
        loop_->killTimers();
    loop_.reset();
    if (player_)
        player_->setEventSink(nullptr);
    player_.reset();
    CSkinListBox::setWheelHandlers(nullptr, nullptr);
    if (mainWindowLink() == this)
        setMainWindowLink(nullptr);
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

void CPlayerDlg::registerControl(UINT id, QWidget* widget, QWidget* companion) {
    controls_[id] = widget;
    if (companion)
        companions_[id] = companion;
}

QWidget* CPlayerDlg::control(UINT id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

CSkinButton* CPlayerDlg::addButton(UINT id, const char* skinName) {
    auto* button = new CSkinButton(TRUE, clientArea());
    button->setFocusPolicy(Qt::NoFocus);
    registerControl(id, button);
    if (skinName) {
        bitmapButtons_[id] = button;
        buttonNames_[id] = skinName;
    }
    return button;
}

void CPlayerDlg::createControls() {
    QWidget* client = clientArea();
    auto makeList = [&](UINT id, const char* name, PlayerCallbacks* records, const char* title,
                        CSkinLabel*& label) {
        auto* list = new CSkinListBox(0, name, TRUE, records, client);
        label = new CSkinLabel(client);
        label->setText(title, 0);
        registerControl(id, list, label);
        list->installEventFilter(this);
        return list;
    };
    // The order of creation is the focus order of Left and Right.
    playlistList = makeList(ctl::kPlaylistList, "Playlist", &callbacks, "Playlist", playlistTitle);
    playlistList->reorderEnabled = 1;
    genreList = makeList(ctl::kGenreList, "Genres", &genreCallbacks, "Genres", genreTitle);
    artistList = makeList(ctl::kArtistList, "Artists", &artistCallbacks, "Artists", artistTitle);
    albumList = makeList(ctl::kAlbumList, "Albums", &albumCallbacks, "Albums", albumTitle);
    songList = makeList(ctl::kSongList, "songs", &songCallbacks, "Songs", songTitle);
    registerControl(ctl::kGenreTitle, genreTitle);
    registerControl(ctl::kArtistTitle, artistTitle);
    registerControl(ctl::kAlbumTitle, albumTitle);
    registerControl(ctl::kSongTitle, songTitle);
    registerControl(ctl::kPlaylistTitle, playlistTitle);

    searchEdit = new QLineEdit(client);
    searchEdit->resize(200, 20);
    registerControl(ctl::kSearchEdit, searchEdit);
    searchButton = addButton(ctl::kSearchButton, nullptr);
    searchButton->setText("Search");
    searchButton->setFocusPolicy(Qt::StrongFocus);
    searchButton->setAutoDefault(true);
    searchButton->setDefault(true);
    searchClearButton = addButton(ctl::kSearchClearButton, nullptr);
    searchClearButton->setText("Clear");
    searchClearButton->setFocusPolicy(Qt::StrongFocus);
    searchCloseButton = addButton(ctl::kSearchCloseButton, nullptr);
    searchCloseButton->setText("Close");
    searchCloseButton->setFocusPolicy(Qt::StrongFocus);
    for (CSkinButton* button : {searchButton, searchClearButton, searchCloseButton})
        button->resize(60, 20);
    searchLabel = new CSkinLabel(client);
    registerControl(ctl::kSearchLabel, searchLabel);
    statusLabel = new CSkinLabel(client);
    registerControl(ctl::kStatusLabel, statusLabel);
    positionLabel = new CSkinLabel(client);
    registerControl(ctl::kPositionLabel, positionLabel);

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

    volumeSlider_ = new CSkinSlider(this, client);
    positionSlider_ = new CSkinSlider(this, client);
    positionSlider_->setHorizontal(TRUE);
    registerControl(ctl::kVolumeSlider, volumeSlider_);
    registerControl(ctl::kPositionSlider, positionSlider_);
    albumArt = new CPictureView(0, client);
    registerControl(ctl::kAlbumArt, albumArt);

    auto command = [this](UINT id, auto handler) {
        QObject::connect(static_cast<CSkinButton*>(control(id)), &QPushButton::clicked, this,
                         handler);
    };
    command(ctl::kPlayButton, [this] { runCommand(MainCommand::kPlay); });
    command(ctl::kPauseButton, [this] { runCommand(MainCommand::kPause); });
    command(ctl::kStopButton, [this] { runCommand(MainCommand::kStop); });
    command(ctl::kForwardButton, [this] { runCommand(MainCommand::kNextSong); });
    command(ctl::kReverseButton, [this] { runCommand(MainCommand::kPreviousSong); });
    command(ctl::kRandomButton, [this] { runCommand(MainCommand::kRandomizePlaylist); });
    command(ctl::kShuffleButton, [this] { runCommand(MainCommand::kShufflePlaylist); });
    command(ctl::kClearButton, [this] { runCommand(MainCommand::kClearPlaylist); });
    command(ctl::kLoadButton, [this] { runCommand(MainCommand::kLoadPlaylist); });
    command(ctl::kSaveButton, [this] { runCommand(MainCommand::kSavePlaylist); });
    command(ctl::kMenuButton, [this] { OnButtonMenu(); });
    command(ctl::kLogoButton, [this] { OnLogoButton(); });
    command(ctl::kMaximizeButton, [this] { OnButtonMaximize(); });
    command(ctl::kRestoreButton, [this] { OnButtonMaximize(); });
    command(ctl::kExitButton, [this] { close(); });
    command(ctl::kMinimizeButton, [this] { showMinimized(); });
    command(ctl::kSearchButton, [this] { OnSearchGo(); });
    command(ctl::kSearchClearButton, [this] { OnSearchClear(); });
    command(ctl::kSearchCloseButton, [this] { OnNoSearchDlg(); });

    QObject::connect(genreList, &CSkinListBox::selChange, this,
                     [this] { lists_->OnSelchangeGenres(); });
    QObject::connect(artistList, &CSkinListBox::selChange, this,
                     [this] { lists_->OnSelchangeArtists(); });
    QObject::connect(albumList, &CSkinListBox::selChange, this,
                     [this] { lists_->OnSelchangeAlbums(); });
    QObject::connect(playlistList, &CSkinListBox::selChange, this,
                     [this] { OnSelchangePlaylist(); });
    QObject::connect(genreList, &CSkinListBox::dblClk, this, [this] { lists_->OnDblclkGenres(); });
    QObject::connect(artistList, &CSkinListBox::dblClk, this,
                     [this] { lists_->OnDblclkArtists(); });
    QObject::connect(albumList, &CSkinListBox::dblClk, this, [this] { lists_->OnDblclkAlbums(); });
    QObject::connect(songList, &CSkinListBox::dblClk, this, [this] { lists_->OnDblclkSongs(); });
    QObject::connect(playlistList, &CSkinListBox::dblClk, this, [this] { OnDblclkPlaylist(); });
}

int CPlayerDlg::DoModal() {
    show();
    return exec();
}

// Returns -1 when the window is to run, else the exit status of the process.
int CPlayerDlg::OnInitDialog() {
    ScopeTrace trace("OnInitDialog");
    navRouter.setMainWindow(this);
    musicLib.readDbLocation();
    settings.m_callbacks = &callbacks;
    settings.m_owner = this;
    settings.m_remoteSettings = &CConfigIrman::dumpSettings;
    settings.addPages();
    logger.level = settings.getLogging();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;
    for (QWidget* widget :
         {control(ctl::kSearchClearButton), control(ctl::kSearchCloseButton),
          control(ctl::kSearchButton), control(ctl::kSearchEdit), control(ctl::kSearchLabel)})
        widget->hide();

    std::unique_ptr<CSplashDlg> splash;
    QElapsedTimer splashShown;
    if (options_.showSplash) {
        splash = std::make_unique<CSplashDlg>(nullptr, RGB(255, 0, 0));
        splash->show();
        splashShown.start();
        QApplication::processEvents();
    }

    if (!settings.checkSkin(settings.getSkinName(), FALSE) && !settings.useFallbackSkin()) {
        splash.reset();
        AppMessageBox("Alert", kNoSkins, TRUE, FALSE, 0);
        return 0;
    }
    skin_.load(settings.getSkinFolder());
    transparentMain = static_cast<COLORREF>(skinNumber("ColorTransparentMain", 254));
    transparentPanel = static_cast<COLORREF>(skinNumber("ColorTransparentPanel", 253));
    webAddress_ = readWebAddress();

    if (options_.playStartupSound && options_.engine) {
        // The sound plays on while the window starts; it lives as long as the window. Its
        // engine's events are not needed: the sound is heard out or cut off at the end.
        startupSound_ = std::make_unique<StartupSound>(options_.engine(), [] {});
        startupSound_->play(StartupSound::kFileName);
    }
    RandomSeed();

    if (takeInstanceLock() == 0)
        return 0;

    musicLib.MovePlaylistsToDir();
    musicLib.init(0);

    volumeSlider_->setRange(0, 100, FALSE);
    positionSlider_->setRange(0, 100, FALSE);
    std::unique_ptr<PlaybackEngine> engine = options_.engine ? options_.engine() : nullptr;
    if (engine) {
        // The wake may come on the engine's thread: it only posts to this window.
        const WindowId self = windowId();
        engine->start([self] { postAppMessage(self, WM_APP_PLAYER_EVENTS); });
    }
    player_ = std::make_unique<WmpPlayer>(std::move(engine));
    loop_ = std::make_unique<PlaybackLoop>(*player_, playlistModel_, *this, *timers_, clock_,
                                           playbackSettings_, trackReader_);
    player_->setEventSink(loop_.get());
    if (player_->majorVersion() == 0)
        AppMessageBox("Alert", kNoPlayer, TRUE, FALSE, 0);

    genreTitle->setText("Genres", 0);
    artistTitle->setText("Artists", 0);
    albumTitle->setText("Albums", 0);
    songTitle->setText("Songs", 0);
    playlistTitle->setText("Playlist", 0);

    BOOL maximized = 0;
    RECT saved{};
    readWindowPos(maximized, saved);
    if (maximized) {
        isMaximized = 1;
        setWindowState(Qt::WindowMaximized);
        control(ctl::kMaximizeButton)->hide();
        control(ctl::kRestoreButton)->show();
    } else if (saved.left != 0) {
        setGeometry(saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top);
        isMaximized = 0;
        control(ctl::kMaximizeButton)->show();
        control(ctl::kRestoreButton)->hide();
    } else {
        control(ctl::kRestoreButton)->hide();
    }
    for (UINT id : {ctl::kMusicButton, ctl::kVideoButton, ctl::kPicturesButton})
        control(id)->hide();
    setDragByClient(1);
    setTransparency(transparentMain, transparentPanel, 1);

    layoutReady_ = true;
    resetControls();
    genreList->setFocus();
    listFocusIn(genreList);
    initDb();
    loop_->restoreStatus();
    startRemoteReceiver();
    setStatus("");
    restoreVolume();
    if (splash) {
        // The splash stays up a moment at least, so that a person sees it on a quick start;
        // the moment is measured on the window timers' clock, which a check may step.
        const ManualClock* stepped = ManualClock::current();
        const int64_t start = stepped ? stepped->now() : 0;
        const auto shownFor = [&] {
            return stepped ? stepped->now() - start : splashShown.elapsed();
        };
        while (shownFor() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 50);
        splash.reset();
    }
    leadFirstStart();
    startVersionCheck();
    return -1;
}

BOOL CPlayerDlg::leadFirstStart() {
    CStringArray folders, exclusions;
    settings.getFolders(folders, exclusions, musicLib.getDbLocation());
    if (folders.GetSize() > 0)
        return FALSE;
    setStatus(kFirstStartLead);
    return TRUE;
}

BOOL CPlayerDlg::startVersionCheck() {
    const CString host = VersionCheck::configuredHost();
    if (host.IsEmpty())
        return FALSE;
    // The settings are read here, on the user-interface thread; the request's thread only
    // copies the two values it sends.
    KVMap dump;
    settings.getSettings(dump);
    const CString remoteType = dump.get("RemoteType");
    const CString skin = dump.get("Skin");
    auto check = std::make_unique<VersionCheck>(
        [remoteType, skin](KVMap& out) {
            out.set("RemoteType", remoteType);
            out.set("Skin", skin);
        },
        host);
    versionCheck_ = std::make_unique<AsyncVersionCheck>();
    return versionCheck_->start(std::move(check), [this](BOOL newer) {
        if (newer)
            PostMessage(kVersionNoticeMessage);
    });
}

int CPlayerDlg::takeInstanceLock() {
    CString log;
    const bool alone = instanceLock_.acquire(options_.machineLockPath, options_.userLockPath, log);
    if (!log.IsEmpty())
        logger.write(log);
    if (alone)
        return 1;
    instanceWarned = true;
    const int answer = AppMessageBox("Jukovant", kAlreadyRunning, TRUE, TRUE, 0);
    logger.write(answer == 1 ? "user continued" : "user aborted");
    return answer == 1 ? 1 : 0;
}

int CPlayerDlg::skinNumber(const char* key, int defaultValue) {
    return static_cast<int>(skin_.number(key, static_cast<DWORD>(defaultValue)));
}

void CPlayerDlg::readColumnFractions() {
    const char* names[3] = {"LibGenresWidth", "LibArtistsWidth", "LibAlbumsWidth"};
    for (int i = 0; i < 3; ++i) {
        CString text;
        JVConfig::readString(names[i], text, ".25");
        columnFractions_[i] = std::atof(text.c_str());
    }
}

void CPlayerDlg::init() {
    ScopeTrace trace("init");
    musicLib.readDbLocation();
    logger.close();
    logger.open(musicLib.getDbLocation() + "/Jukovant.log", 0);
    logger.write(kVersionLine);
    musicLib.MovePlaylistsToDir();
    musicLib.init(0);
    lists_->curGenre = lists_->curArtist = "";
    initDb();
}

void CPlayerDlg::initDb() {
    ScopeTrace trace("initDb");
    lists_->initDb();
}

void CPlayerDlg::checkDbChanged() {
    if (musicLib.checkReReadDb())
        init();
}

void CPlayerDlg::saveVolumeAndPosition() {
    const int volume = settings.getReplayGain() && loop_ ? loop_->baseVolume() : volumeSlider();
    JVConfig::writeDword("Volume", static_cast<DWORD>(volume));
    saveWindowPos();
}

void CPlayerDlg::restoreVolume() {
    if (!loop_)
        return;
    DWORD volume = 0;
    JVConfig::readDword("Volume", &volume, static_cast<DWORD>(loop_->baseVolume()));
    loop_->restoreVolume(static_cast<int>(volume));
}

void CPlayerDlg::readWindowPos(BOOL& maximized, RECT& rect) {
    DWORD value = 0;
    JVConfig::readDword("Maximized", &value, 0);
    maximized = value != 0;
    DWORD left = 0, top = 0, right = 0, bottom = 0;
    JVConfig::readDword("TopLeftx", &left, 0);
    JVConfig::readDword("TopLefty", &top, 0);
    JVConfig::readDword("BottomRightx", &right, 0);
    JVConfig::readDword("BottomRighty", &bottom, 0);
    rect = RECT{static_cast<LONG>(static_cast<int32_t>(left)),
                static_cast<LONG>(static_cast<int32_t>(top)),
                static_cast<LONG>(static_cast<int32_t>(right)),
                static_cast<LONG>(static_cast<int32_t>(bottom))};
    // A rectangle without room is no placement.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        rect = RECT{};
}

void CPlayerDlg::saveWindowPos() {
    JVConfig::writeDword("Maximized", isMaximized ? 1 : 0);
    if (isMaximized)
        return;
    const QRect place = geometry();
    JVConfig::writeDword("TopLeftx", static_cast<DWORD>(place.left()));
    JVConfig::writeDword("TopLefty", static_cast<DWORD>(place.top()));
    JVConfig::writeDword("BottomRightx", static_cast<DWORD>(place.left() + place.width()));
    JVConfig::writeDword("BottomRighty", static_cast<DWORD>(place.top() + place.height()));
}

// ---------------------------------------------------------------------------------------------
// Layout from the skin.

void CPlayerDlg::resizeEvent(QResizeEvent* event) {
    CSkinDialog::resizeEvent(event);
    // A resize only moves the controls: the skin and the settings were read when they changed.
    if (layoutReady_ && !notResizeable)
        layoutControls();
}

void CPlayerDlg::resetControls() {
    if (!layoutReady_)
        return;
    ScopeTrace trace("resetControls");
    settings.logSettings();
    const BOOL hideGenre = settings.getHideGenre();
    genreList->setVisible(!hideGenre);
    genreTitle->setVisible(!hideGenre);

    CStringList skins;
    settings.getSkins(skins);
    if (skins.IsEmpty()) {
        AppMessageBox("Alert", kNoSkins, TRUE, FALSE, 0);
        QApplication::exit(0);
        return;
    }
    skin_.load(settings.getSkinFolder());
    settings.readSkinValues(skin_.definition());
    settings.checkCurrentSkin();
    readColumnFractions();
    defaultAlbumArt = skin_.file("AlbumArtDefault.bmp");
    if (loop_)
        loop_->albumArt().setDefaultAlbumArt(defaultAlbumArt);

    notResizeable = 0;
    const int mainMode =
        mainLayerMode(skinNumber("BackgroundMainType", -1), skinNumber("BackgroundType", 1));
    if (mainMode == 2) {
        const QImage& main = skin_.picture("BackgroundMain.bmp");
        if (!main.isNull()) {
            // Moving and sizing the window lays it out again from resizeEvent; not twice.
            layoutReady_ = false;
            setFixedSize(main.width() + 2 * frameWidth(), main.height() + 2 * frameWidth());
            layoutReady_ = true;
        }
        notResizeable = 1;
    } else {
        setMinimumSize(FrameHitTest::kMinWidth, FrameHitTest::kMinHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    transparentMain = static_cast<COLORREF>(skinNumber("ColorTransparentMain", 254));
    transparentPanel = static_cast<COLORREF>(skinNumber("ColorTransparentPanel", 253));
    clearLayers();
    setTransparency(transparentMain, transparentPanel, 1);
    setFont();
    setColors();
    const char* scrollNames[4] = {"ScrollUpArrow.bmp", "ScrollDownArrow.bmp", "ScrollButton.bmp",
                                  "ScrollBackground.bmp"};
    const QImage scrollPictures[4] = {skin_.picture(scrollNames[0]), skin_.picture(scrollNames[1]),
                                      skin_.picture(scrollNames[2]), skin_.picture(scrollNames[3])};
    for (CSkinListBox* list : {genreList, artistList, albumList, songList, playlistList})
        list->useScrollPictures(true, scrollPictures, scrollNames);
    layoutCount_++;
    CString line;
    line.Format("resetControls %d\r\n", layoutCount_);
    logger.log(line);
    layoutControls();
    // A new skin brings its own default picture.
    if (loop_)
        loop_->showAlbumArt("", "");
}

void CPlayerDlg::layoutControls() {
    placeControls();
    composeLayers();
    for (CSkinListBox* list : {genreList, artistList, albumList, songList, playlistList})
        list->refresh();
    volumeSlider_->layout(this);
    positionSlider_->layout(this);
    static_cast<CSkinButton*>(control(ctl::kLogoButton))->setBackgroundFrom(&clientBitmap());
    static_cast<CSkinButton*>(control(ctl::kMenuButton))->setBackgroundFrom(&clientBitmap());
    for (const auto& [id, button] : bitmapButtons_) button->setBackgroundFrom(&clientBitmap());
    logPlaces();
    updateRects();
    ShowSearchDlg();
    const RECT labelPlace = searchRow_.label;
    searchLabel->setBackgroundFrom(&clientBitmap(), &labelPlace, transparentPanel);
    volumeSlider_->setPos(volumeSlider_->getPos(), FALSE);
    const QRect frame = geometry();
    windowRect_ =
        RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    update();
}

// Where the lists went, in window coordinates: for a person reading the log, and for scripts
// that drive the window from outside.
void CPlayerDlg::logPlaces() {
    CString places = "places:";
    const int border = frameWidth();
    for (const auto& [id, name] :
         std::initializer_list<std::pair<UINT, const char*>>{{ctl::kGenreList, "genres"},
                                                             {ctl::kArtistList, "artists"},
                                                             {ctl::kAlbumList, "albums"},
                                                             {ctl::kSongList, "songs"},
                                                             {ctl::kPlaylistList, "playlist"},
                                                             {ctl::kExitButton, "exit"},
                                                             {ctl::kMenuButton, "menu"},
                                                             {ctl::kPositionLabel, "position"},
                                                             {ctl::kStatusLabel, "status"},
                                                             {ctl::kVolumeSlider, "volume"}}) {
        const QRect r = control(id)->geometry();
        places.AppendFormat(" %s=%d,%d,%d,%d", name, r.left() + border, r.top() + border, r.width(),
                            r.height());
    }
    places.AppendFormat(" row=%d window=%d,%d", genreList->GetItemHeight(), width(), height());
    logger.log(places);
}

void CPlayerDlg::setFont() {
    ScopeTrace trace("setFont");
    for (CSkinListBox* list : {genreList, artistList, albumList, songList, playlistList}) {
        list->useParentFont();
        list->setFont(settings.getFontTitles());
    }
    for (CSkinLabel* label : {genreTitle, artistTitle, albumTitle, songTitle, playlistTitle}) {
        label->useParentFont();
        label->setFont(settings.getFontColHdr());
    }
    searchEdit->setFont(fontFromLogFont(*settings.getFontColHdr()));
    for (CSkinLabel* label : {positionLabel, statusLabel, searchLabel}) {
        label->useParentFont();
        label->setFont(settings.getFontPanel());
    }
}

void CPlayerDlg::setColors() {
    ScopeTrace trace("setColors");
    auto colour = [this](const char* key, COLORREF defaultValue = 0) {
        return static_cast<COLORREF>(skin_.number(key, defaultValue));
    };
    auto flag = [this](const char* key) { return skin_.number(key, 0) != 0 ? 1 : 0; };
    for (CSkinLabel* label : {genreTitle, artistTitle, albumTitle, songTitle, playlistTitle})
        label->setColors(settings.getColorFgColHdr(), settings.getColorBgColHdr(),
                         colour("Color3dColHdrInUL"), colour("Color3dColHdrInLR"),
                         colour("Color3dColHdrOutUL"), colour("Color3dColHdrOutLR"),
                         flag("3dColHdrs"));
    for (CSkinListBox* list : {genreList, artistList, albumList, songList, playlistList})
        list->setColors(settings.getColorBgNormal(), settings.getColorBgHigh(),
                        settings.getColorBgSel(), settings.getColorFgNormal(),
                        settings.getColorFgHigh(), settings.getColorFgSel(), flag("3dDataWindows"),
                        colour("Color3dDataInUL"), colour("Color3dDataInLR"),
                        colour("Color3dDataOutUL"), colour("Color3dDataOutLR"));
    for (CSkinLabel* label : {positionLabel, statusLabel, searchLabel})
        label->setColors(settings.getColorFgPanel(), settings.getColorBgPanel(),
                         colour("Color3dStatusInUL"), colour("Color3dStatusInLR"),
                         colour("Color3dStatusOutUL"), colour("Color3dStatusOutLR"),
                         flag("3dStatus"));
    statusLabel->scrollEnabled = TRUE;
    searchLabel->scrollEnabled = TRUE;

    const COLORREF bgHover = colour("OtherColorBtnBgHover", RGB(150, 150, 150));
    const COLORREF fgHover = colour("OtherColorBtnFgHover");
    for (CSkinButton* button : {searchButton, searchCloseButton, searchClearButton}) {
        button->setHoverTracking(flag("OtherBtnHover"), TRUE);
        button->setBorder(flag("OtherBtn3d"), TRUE);
        button->setColors(fgHover, bgHover, colour("OtherColorBtnFgOut"),
                          colour("OtherColorBtnBgOut", RGB(150, 150, 150)),
                          colour("OtherColorBtnFgIn", fgHover),
                          colour("OtherColorBtnBgIn", bgHover));
    }
    for (const auto& [id, button] : bitmapButtons_) {
        const CString name = "Button" + buttonNames_[id];
        button->usePictures(skin_.picture(name + "In.bmp"), transparentPanel,
                            skin_.picture(name + "Hover.bmp"), transparentPanel,
                            skin_.picture(name + "Out.bmp"), transparentPanel, name);
        button->useParentBackground(TRUE);
        button->setFocusAsHover(0);
    }
    for (UINT id : {ctl::kMinimizeButton, ctl::kMaximizeButton, ctl::kExitButton,
                    ctl::kRestoreButton, ctl::kStopButton, ctl::kPlayButton, ctl::kPauseButton})
        static_cast<CSkinButton*>(control(id))->setAlign(3, TRUE);
    volumeSlider_->setBitmaps(skin_.picture("ButtonVolumeBackground.bmp"), transparentPanel,
                              skin_.picture("ButtonVolumeKnob.bmp"), transparentPanel);
    positionSlider_->setBitmaps(skin_.picture("ButtonProgressBackground.bmp"), transparentPanel,
                                skin_.picture("ButtonProgressKnob.bmp"), transparentPanel);
    positionSlider_->setHorizontal(TRUE);
    const struct {
        UINT id;
        UINT n;
    } hovers[] = {
        {ctl::kLogoButton, 0x1F},        {ctl::kShuffleButton, 0x20},
        {ctl::kLoadButton, 0x21},        {ctl::kClearButton, 0x22},
        {ctl::kSaveButton, 0x23},        {ctl::kRandomButton, 0x24},
        {ctl::kPlayButton, 0x25},        {ctl::kStopButton, 0x26},
        {ctl::kPauseButton, 0x27},       {ctl::kReverseButton, 0x28},
        {ctl::kForwardButton, 0x29},     {ctl::kMenuButton, 0x2C},
        {ctl::kMinimizeButton, 0x2D},    {ctl::kMaximizeButton, 0x2E},
        {ctl::kRestoreButton, 0x2F},     {ctl::kExitButton, 0x30},
        {ctl::kSearchButton, 0x31},      {ctl::kSearchClearButton, 0x32},
        {ctl::kSearchCloseButton, 0x33},
    };
    for (const auto& hover : hovers)
        static_cast<CSkinButton*>(control(hover.id))->setHoverNotify(this, WM_APP + hover.n);
    volumeSlider_->setHoverNotify(this, WM_APP + 0x2A);
    positionSlider_->setHoverNotify(this, WM_APP + 0x2B);
}

void CPlayerDlg::moveControl(UINT id, const RECT& rect, int labelHeight) {
    QWidget* widget = control(id);
    if (!widget)
        return;
    const auto companion = companions_.find(id);
    if (companion != companions_.end())
        companion->second->setGeometry(rect.left, rect.top - labelHeight, rect.right - rect.left,
                                       labelHeight);
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CPlayerDlg::placeControls() {
    LayoutInput in;
    const QWidget* client = clientArea();
    in.clientWidth = client->width();
    in.clientHeight = client->height();
    in.borderWidth = settings.getBorderWidth();
    in.borderHorz = settings.getBorderHorz();
    in.borderVert = settings.getBorderVert();
    in.borderPanel = skinNumber("BorderPanel", 5);
    in.controlBoxWidth = skinNumber("ControlBoxWidth", 0);
    in.controlBoxHeight = skinNumber("ControlBoxHeight", 0);
    in.titleHeight = QFontMetrics(fontFromLogFont(*settings.getFontColHdr())).height() + 4;
    in.rowHeight = QFontMetrics(fontFromLogFont(*settings.getFontPanel())).height() + 6;
    in.positionTextWidth = positionLabel->textExtent(kPositionSample).cx;
    const QImage& logo = skin_.picture("ButtonLogoOut.bmp");
    in.logoBitmap = SIZE{logo.width(), logo.height()};
    in.hideGenre = settings.getHideGenre() != 0;
    in.genreFraction = columnFractions_[0];
    in.artistFraction = columnFractions_[1];
    in.albumFraction = columnFractions_[2];
    const struct {
        UINT id;
        const char* key;
    } box[] = {
        {ctl::kStopButton, "Stop"},       {ctl::kPlayButton, "Play"},
        {ctl::kPauseButton, "Pause"},     {ctl::kReverseButton, "Reverse"},
        {ctl::kForwardButton, "Forward"}, {ctl::kRandomButton, "Random"},
        {ctl::kShuffleButton, "Shuffle"}, {ctl::kClearButton, "Clear"},
        {ctl::kLoadButton, "Load"},       {ctl::kSaveButton, "Save"},
        {ctl::kVolumeSlider, "Volume"},   {ctl::kPositionSlider, "Progress"},
    };
    for (const auto& entry : box)
        in.boxOffsets[entry.id] = POINT{skinNumber((CString(entry.key) + "X").c_str(), 0),
                                        skinNumber((CString(entry.key) + "Y").c_str(), 0)};
    for (const auto& [id, widget] : controls_) {
        const QSize size = widget->size();
        in.sizes[id] = SIZE{size.width(), size.height()};
    }
    layout_ = ::placeControls(in);
    for (const auto& [id, place] : layout_.places) moveControl(id, place.rect, place.labelHeight);
}

void CPlayerDlg::composeLayers() {
    dropLayers();
    const int mainMode =
        mainLayerMode(skinNumber("BackgroundMainType", -1), skinNumber("BackgroundType", 1));
    const int panelMode = panelLayerMode(skinNumber("BackgroundPanelType", 0));
    const int frame = frameWidth();
    const RECT window{-frame, -frame, clientArea()->width() + frame,
                      clientArea()->height() + frame};
    for (const LayerPlan& plan : backgroundLayers(layout_, window, mainMode, panelMode)) {
        const QImage& picture = skin_.picture(plan.bitmap);
        if (!picture.isNull())
            addLayerPicture(picture, &plan.rect, plan.mode, plan.bitmap);
    }
    composeBackground();
}

void CPlayerDlg::updateRects() {
    const QFontMetrics metrics(searchLabel->labelFont());
    const int textHeight = metrics.boundingRect("A").height();
    RECT edit = rectOf(searchEdit);
    if (!search.searchShown) {
        const RECT title =
            rectOf(genreList->isVisible() || !settings.getHideGenre() ? genreTitle : artistTitle);
        edit = RECT{title.left, title.top, title.left + (edit.right - edit.left),
                    title.top + (edit.bottom - edit.top)};
    }
    const int widths[3] = {searchButton->width(), searchClearButton->width(),
                           searchCloseButton->width()};
    searchRow_ = SearchPanel::rowFrom(POINT{edit.left, edit.top}, edit.right - edit.left,
                                      textHeight, widths, rectOf(songTitle).right);
    searchEditRect_ = searchRow_.edit;
}

// ---------------------------------------------------------------------------------------------
// Search row.

void CPlayerDlg::OnSearchDlg() {
    ScopeTrace trace("OnSearchDlg");
    if (search.searchShown) {
        OnNoSearchDlg();
        return;
    }
    searchEdit->clear();
    searchButton->setText("Search");
    search.open();
    musicLib.SearchSetup();
    paintBorder();
    ShowSearchDlg();
    setStatus("");
    update();
}

void CPlayerDlg::OnNoSearchDlg() {
    ScopeTrace trace("OnNoSearchDlg");
    search.close();
    musicLib.SearchCancel();
    genreList->SetCurSel(0);
    ShowSearchDlg();
    lists_->forceRefill();
    lists_->curAlbum = lists_->curSong = "";
    initDb();
    setStatus("");
    searchLabel->setText("", 2);
    genreList->setFocus();
}

void CPlayerDlg::OnSearchGo() {
    ScopeTrace trace("OnSearchGo");
    if (!search.searchShown)
        return;
    const CString text = searchEdit->text().toStdString().c_str();
    searchButton->setText("Searching");
    searchButton->repaint();
    const int found = musicLib.Search(text);
    if (search.searched(found)) {
        genreList->SetCurSel(0);
        lists_->forceRefill();
        initDb();
    }
    searchButton->setText("Search");
    if (!text.IsEmpty()) {
        setStatus("");
        const CString result = SearchPanel::resultText(found, text);
        searchLabel->setText(result, 2);
        logger.log("search:", result);
    }
    searchEdit->setFocus();
}

void CPlayerDlg::OnSearchClear() {
    ScopeTrace trace("OnSearchClear");
    searchLabel->setText("", 2);
    searchEdit->clear();
    if (!search.clear())
        return;
    musicLib.SearchClear();
    genreList->SetCurSel(0);
    ShowSearchDlg();
    lists_->forceRefill();
    initDb();
    searchEdit->setFocus();
}

void CPlayerDlg::ShowSearchDlg() {
    ScopeTrace trace("ShowSearchDlg");
    const SearchPanel::Columns columns = search.columns(searchEditRect_, layout_.listHeight);
    QWidget* searchControls[] = {searchCloseButton, searchEdit, searchButton, searchClearButton,
                                 searchLabel};
    if (!search.searchShown)
        for (QWidget* widget : searchControls) widget->hide();
    const UINT columnIds[] = {ctl::kGenreList, ctl::kArtistList, ctl::kAlbumList, ctl::kSongList};
    const bool changed = search.stateChanged();
    for (UINT id : columnIds) {
        auto place = layout_.places.find(id);
        if (place == layout_.places.end())
            continue;
        Placement& p = place->second;
        const int width = p.rect.right - p.rect.left;
        p.rect = RECT{p.rect.left, columns.top + p.labelHeight, p.rect.left + width,
                      columns.top + p.labelHeight + columns.height};
        moveControl(id, p.rect, p.labelHeight);
    }
    auto moveTo = [](QWidget* widget, const RECT& rect) {
        widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    };
    moveTo(searchCloseButton, searchRow_.close);
    moveTo(searchEdit, searchRow_.edit);
    moveTo(searchButton, searchRow_.go);
    moveTo(searchClearButton, searchRow_.clear);
    moveTo(searchLabel, searchRow_.label);
    if (search.searchShown && changed) {
        for (QWidget* widget : searchControls) widget->show();
        searchEdit->setFocus();
    }
    search.searchWasShown = search.searchShown;
}

// ---------------------------------------------------------------------------------------------
// Lists, focus and keys.

void CPlayerDlg::listFocusIn(CSkinListBox* list) {
    navTarget_.setList(list);
    if (list == playlistList) {
        const int row = playlistList->GetCurSel();
        if (row >= 0)
            playlistList->GetText(row, curPlaylistEntry);
        showMessage(curPlaylistEntry);
        OnSelchangePlaylist();
        if (playlistList->GetCount() == 0)
            playlistList->refresh();
        return;
    }
    const LibraryLists& l = *lists_;
    const CString& current = list == genreList    ? l.curGenre
                             : list == artistList ? l.curArtist
                             : list == albumList  ? l.curAlbum
                                                  : l.curSong;
    // An empty list has nothing to say; an empty message would only hide the lasting status
    // (on a first start, where music is added) for a few seconds.
    if (!current.IsEmpty())
        showMessage(current);
    list->refresh();
}

void CPlayerDlg::listFocusOut() {
    if (QWidget* current = navTarget_.currentControl())
        current->update();
    navTarget_.clear();
}

bool CPlayerDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (CSkinListBox* list : {genreList, artistList, albumList, songList, playlistList}) {
            if (watched != list)
                continue;
            if (event->type() == QEvent::FocusIn)
                listFocusIn(list);
            else
                listFocusOut();
        }
    } else if (watched == clientArea() &&
               (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                event->type() == QEvent::MouseButtonRelease)) {
        if (clientMouse(event))
            return true;
    } else if (event->type() == QEvent::ContextMenu) {
        for (CSkinListBox* list : {genreList, artistList, albumList, songList, playlistList}) {
            if (watched == list) {
                OnContextMenu(list, static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyPress) {
        // A key is offered to the focus widget first and then to its parents; the window's
        // table sees it once, at the first.
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (widget == first && (widget == this || isAncestorOf(widget)) &&
            keyPressed(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return CSkinDialog::eventFilter(watched, event);
}

bool CPlayerDlg::keyPressed(QKeyEvent* event) {
    if (event->modifiers() & Qt::AltModifier) {
        const int key = event->key();
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            const MainCommand command = altKeyCommand('A' + (key - Qt::Key_A));
            if (command != MainCommand::kNone)
                runCommand(command);
            return true;
        }
        return false;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ScopeTrace trace("OnHelpInfo");
        OnHelpInfo();
        return true;
    }
    // The search row's stand-in key until the window's menus carry "S&earch".
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_F) {
        OnSearchDlg();
        return true;
    }
    const int key = virtualKey(event->key());
    const KeyDecision decision = keyDownDecision(key);
    switch (decision.action) {
        case KeyAction::kPassOn:
            return false;
        case KeyAction::kSelectFocused:
            return OnSelectFocused() != 0;
        case KeyAction::kSwallow:
            return true;
        case KeyAction::kDelete:
            OnDelete();
            return true;
        case KeyAction::kRelayout:
            resetControls();
            return true;
        case KeyAction::kCheckDatabase:
            checkDbChanged();
            return false;
    }
    return false;
}

void CPlayerDlg::reject() {
    // Esc reaches the dialog's reject; the main window is closed only by its own commands.
}

void CPlayerDlg::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        saveVolumeAndPosition();
        SavePlaylist("Last");
        if (loop_) {
            loop_->Stop();
            loop_->killTimers();
        }
    }
    event->accept();
    done(0);
}

void CPlayerDlg::OnSelChangeFocused() {
    CSkinListBox* list = navTarget_.list();
    if (list == genreList)
        lists_->OnSelchangeGenres();
    else if (list == artistList)
        lists_->OnSelchangeArtists();
    else if (list == albumList)
        lists_->OnSelchangeAlbums();
    else if (list == playlistList)
        OnSelchangePlaylist();
    else if (list != songList)
        return;
    list->refresh();
}

BOOL CPlayerDlg::OnSelectFocused() {
    CSkinListBox* list = navTarget_.list();
    if (list == genreList)
        lists_->OnDblclkGenres();
    else if (list == artistList)
        lists_->OnDblclkArtists();
    else if (list == albumList)
        lists_->OnDblclkAlbums();
    else if (list == songList)
        lists_->OnDblclkSongs();
    else if (list == playlistList)
        OnDblclkPlaylist();
    else
        return 0;
    return 1;
}

void CPlayerDlg::OnSelchangePlaylist() {
    if (lists_->listsLocked)
        return;
    const int row = playlistList->GetCurSel();
    if (row < 0)
        return;
    playlistList->GetText(row, curPlaylistEntry);
    playlistList->refresh();
    if (const SongPtr entry = musicLib.playlist.songAt(row))
        showAlbumArt(entry->get("FILE", FALSE), entry->get("TALB", FALSE));
}

void CPlayerDlg::OnDblclkPlaylist() {
    ScopeTrace trace("OnDblclkPlaylist");
    if (loop_)
        loop_->playRow(playlistList->GetCurSel());
}

void CPlayerDlg::updatePlaylist(BOOL save) {
    ScopeTrace trace("void CPlayerDlg::updatePlaylist");
    ListRows rows;
    musicLib.displayPlaylist(rows);
    ListView(*playlistList).fill(rows);
    playlistList->SetCurSel(playlistList->GetCount() - 1);
    if (loop_)
        loop_->playlistChanged();
    playlistList->refresh();
    if (save)
        SavePlaylist("Last");
}

void CPlayerDlg::updatePlaylistPostEdit() {
    ScopeTrace trace("void CPlayerDlg::updatePlaylistPostEdit");
    const int row = playlistList->GetCurSel();
    ListRows rows;
    musicLib.displayPlaylist(rows);
    ListView(*playlistList).fill(rows);
    playlistList->SetCurSel(row);
    playlistList->refresh();
}

void CPlayerDlg::SavePlaylist(const CString& name) {
    ScopeTrace trace("SavePlaylist");
    // An empty playlist is never saved, so "Last" keeps the last playlist that had songs.
    if (playlistList && playlistList->GetCount() > 0)
        musicLib.savePlaylist(name);
}

void CPlayerDlg::SetSelected(const CString& text, DWORD record) {
    ScopeTrace trace("SetSelected");
    CString hint = text;
    if (record != 0 && lists_->curArtist == LibraryLists::kAll) {
        if (const SongPtr song = musicLib.library.getSongAtRecord(static_cast<int>(record)))
            hint += " by " + song->get("TPE1", TRUE) + " in " + song->get("TCON", TRUE);
    }
    showMessage(hint);
}

void CPlayerDlg::OnPageUp() {
    CSkinListBox* list = navTarget_.list();
    if (!list || list->GetItemHeight() <= 0)
        return;
    navTarget_.up(list->height() / list->GetItemHeight() - 1);
    OnSelChangeFocused();
}

void CPlayerDlg::OnPageDown() {
    CSkinListBox* list = navTarget_.list();
    if (!list || list->GetItemHeight() <= 0)
        return;
    navTarget_.down(list->height() / list->GetItemHeight() - 1);
    OnSelChangeFocused();
}

void CPlayerDlg::OnNavRight() {
    QWidget* focus = focusWidget();
    const bool fromRowEnd = focus == playlistList || focus == searchEdit || focus == searchButton ||
                            focus == searchClearButton || focus == searchCloseButton;
    if (fromRowEnd)
        (settings.getHideGenre() ? artistList : genreList)->setFocus(Qt::TabFocusReason);
    else
        focusNextChild();
}

void CPlayerDlg::OnNavLeft() {
    QWidget* focus = focusWidget();
    const bool fromRowStart = focus == genreList || focus == searchEdit || focus == searchButton ||
                              focus == searchClearButton || focus == searchCloseButton ||
                              (settings.getHideGenre() && focus == artistList);
    if (fromRowStart)
        playlistList->setFocus(Qt::BacktabFocusReason);
    else
        focusPreviousChild();
}

void CPlayerDlg::OnDelete() {
    ScopeTrace trace("OnDelete");
    contextList = 0;
    CSkinListBox* list = navTarget_.list();
    if (list == playlistList) {
        const int row = playlistList->GetCurSel();
        if (row < 0 || !loop_)
            return;
        const PlaylistDelete change = loop_->entryDeleted(row, playlistList->GetCount());
        if (change.restart)
            PostMessage(WM_APP_PLAYLOOP, 0, 0);
        auto* node = reinterpret_cast<SongListNode*>(playlistList->GetItemData(row));
        playlistList->DeleteString(row);
        musicLib.deleteSongFromPlaylist(node);
        if (change.selection >= 0) {
            playlistList->SetCurSel(change.selection);
            playlistList->GetText(change.selection, curPlaylistEntry);
            showMessage(curPlaylistEntry);
        } else {
            loop_->playlistEmptied();
            curPlaylistEntry = "";
        }
        loop_->calcDuration();
        lists_->lastAddedKey = "";
        OnSelchangePlaylist();
        return;
    }
    if ((list == genreList || list == artistList || list == albumList || list == songList) &&
        !inRemoteCommand) {
        contextList = list == genreList ? 1 : list == artistList ? 2 : list == albumList ? 3 : 4;
        deleting = 1;
        OnUserEditSong();
    }
}

void CPlayerDlg::OnMenuButton() {
    ScopeTrace trace("OnMenuButton");
    const int code = runCommandMenu();
    navRouter.setMainWindow(this);
    runCommand(commandMenuCommand(code));
}

int CPlayerDlg::runCommandMenu() {
    if (!isVisible())
        return -1;
    CCommandMenuDlg menu(this, &callbacks);
    navRouter.setButtonMenu(&menu);
    const int code = menu.DoModal();
    navRouter.setMainWindow(this);
    return code;
}

void CPlayerDlg::OnExit() {
    // The remote's Exit keeps the window open but remembers where it stands.
    saveVolumeAndPosition();
}

// The receiver posted a key: it names the function (-1: nothing it knows, which dispatches
// nothing). A read that leaves the index alone dispatches function 0.
LRESULT CPlayerDlg::OnSerialMsg(WPARAM wParam, LPARAM lParam) {
    ScopeTrace trace("OnSerialMsg ");
    int function = 0;
    if (RemoteReceiver* receiver = RemoteReceiver::getReceiver())
        receiver->read(wParam, lParam, &function);
    HandleIRMessage(function);
    return 0;
}

// A receiver that will not open says why itself; the window goes on without it.
void CPlayerDlg::startRemoteReceiver() {
    RemoteReceiver::startReceiver(this);
}

int CPlayerDlg::stopScreenSaver() {
    if (options_.screenSaver)
        options_.screenSaver->reset();
    return 1;
}

int CPlayerDlg::HandleIRMessage(int function) {
    ScopeTrace trace("HandleIRMessage");
    const MainCommand command = remoteCommand(function);
    if (command == MainCommand::kNone)
        return 0;
    inRemoteCommand = 1;
    runCommand(command);
    inRemoteCommand = 0;
    stopScreenSaver();
    if (isMinimized())
        showNormal();
    return 0;
}

void CPlayerDlg::runCommand(MainCommand command) {
    PlaybackLoop* loop = loop_.get();
    switch (command) {
        case MainCommand::kNone:
            return;
        case MainCommand::kPlay:
            if (loop)
                loop->OnMenuPlay();
            return;
        case MainCommand::kPause:
            if (loop)
                loop->OnMenuPause();
            return;
        case MainCommand::kStop:
            if (loop)
                loop->OnMenuStop();
            return;
        case MainCommand::kNextSong:
            if (loop)
                loop->OnNextSong();
            return;
        case MainCommand::kPreviousSong:
            if (loop)
                loop->OnPreviousSong();
            return;
        case MainCommand::kSeekForward:
            if (loop)
                loop->OnFastForward();
            return;
        case MainCommand::kSeekBack:
            if (loop)
                loop->OnReverse();
            return;
        case MainCommand::kVolumeUp:
            if (loop)
                loop->OnVolumeUp();
            return;
        case MainCommand::kVolumeDown:
            if (loop)
                loop->OnVolumeDown();
            return;
        case MainCommand::kClearPlaylist:
            OnMenuClearplaylist();
            return;
        case MainCommand::kRandomizePlaylist:
            OnMenuRandomizePlaylist();
            return;
        case MainCommand::kShufflePlaylist:
            OnMenuShuffleplaylist();
            return;
        case MainCommand::kLoadPlaylist:
            OnMenuLoadplaylist();
            return;
        case MainCommand::kSavePlaylist:
            OnMenuSaveplaylist();
            return;
        case MainCommand::kSavePlaylistUnasked:
            askPlaylistName = 0;
            OnMenuSaveplaylist();
            return;
        case MainCommand::kSkinMenu:
            OnButtonMenu();
            return;
        case MainCommand::kCommandMenu:
            OnMenuButton();
            return;
        case MainCommand::kRemoteHelp:
            OnMenuHelp();
            return;
        case MainCommand::kNavUp:
            navRouter.currentTarget().up(1);
            navRouter.selectionMoved();
            return;
        case MainCommand::kNavDown:
            navRouter.currentTarget().down(1);
            navRouter.selectionMoved();
            return;
        case MainCommand::kNavLeft:
            navRouter.left();
            return;
        case MainCommand::kNavRight:
            navRouter.right();
            return;
        case MainCommand::kNavSelect:
            navRouter.select();
            return;
        case MainCommand::kNavMenu:
            navRouter.menu();
            return;
        case MainCommand::kNavExit:
            navRouter.exit();
            return;
        case MainCommand::kNavDelete:
            navRouter.deleteItem();
            return;
        case MainCommand::kNavPageUp:
            navRouter.pageUp();
            return;
        case MainCommand::kNavPageDown:
            navRouter.pageDown();
            return;
        case MainCommand::kAlphaUp:
            navRouter.currentTarget().alphaUp();
            navRouter.selectionMoved();
            return;
        case MainCommand::kAlphaDown:
            navRouter.currentTarget().alphaDown();
            navRouter.selectionMoved();
            return;
    }
}

void CPlayerDlg::OnMenuClearplaylist() {
    ScopeTrace trace("OnMenuClearplaylist");
    musicLib.playlist.removeAll();
    if (loop_)
        loop_->playlistCleared();
    updatePlaylist(0);
    setPlaylistTitle("Playlist");
    curPlaylistEntry = "";
    lists_->lastAddedKey = "";
}

void CPlayerDlg::refillAfterReorder() {
    ListRows rows;
    musicLib.displayPlaylist(rows);
    ListView(*playlistList).fill(rows);
    playlistList->SetCurSel(0);
    playlistList->refresh();
    updateWindow();
}

void CPlayerDlg::OnMenuShuffleplaylist() {
    ScopeTrace trace("OnMenuShuffleplaylist");
    musicLib.shufflePlaylist();
    refillAfterReorder();
    SavePlaylist("Last");
    if (loop_)
        loop_->restartFromTop();
}

void CPlayerDlg::OnMenuRandomizePlaylist() {
    ScopeTrace trace("OnMenuRandomizePlaylist");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (musicLib.playlist.count > 0)
        musicLib.RandomizePlaylist();
    else
        musicLib.getRandomPlaylist(lists_->curGenre);
    refillAfterReorder();
    SavePlaylist("Last");
    if (loop_) {
        loop_->restartFromTop();
        loop_->calcDuration();
    }
    QApplication::restoreOverrideCursor();
}

void CPlayerDlg::openPlaylistDialog(BOOL editMode) {
    if (playlistDialog)
        return;
    CPlaylistDlg dialog(&callbacks, this, editMode);
    dialog.setLoadHandler([this](const CString& name) { LoadPlaylist(name); });
    playlistDialog = &dialog;
    navRouter.setPlaylistDialog(dialog.navWindow());
    CSkinListBox::setWheelHandlers(wheelMoved, CPlaylistDlg::wheelStep);
    if (runPlaylistDialog)
        runPlaylistDialog(dialog);
    else
        dialog.DoModal();
    CSkinListBox::setWheelHandlers(wheelMoved, nullptr);
    playlistDialog = nullptr;
    navRouter.setMainWindow(this);
}

void CPlayerDlg::OnMenuLoadplaylist() {
    ScopeTrace trace("OnMenuLoadplaylist");
    openPlaylistDialog(0);
}

void CPlayerDlg::OnMenuEditPlaylist() {
    ScopeTrace trace("OnMenuEditPlaylist");
    openPlaylistDialog(1);
}

void CPlayerDlg::LoadPlaylist(const CString& name) {
    ScopeTrace trace("LoadPlaylist");
    playlistList->ResetContent();
    CString problems;
    const int result = musicLib.loadPlaylist(name, problems);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ListRows rows;
    musicLib.displayPlaylist(rows);
    ListView(*playlistList).fill(rows);
    QApplication::restoreOverrideCursor();
    playlistList->SetCurSel(playlistList->GetCount() - 1);
    playlistList->refresh();
    updateWindow();
    if (result != 0)
        AppMessageBox("alert",
                      "Jukovant encountered problems with your playlist\r\n\r\n" + problems, TRUE,
                      FALSE, 0);
    if (loop_) {
        loop_->PlayLoop();
        loop_->calcDuration();
    }
}

CString CPlayerDlg::timeStampName(const QDateTime& when) {
    return CString(when.toString("yyMMdd-HHmmss").toStdString().c_str());
}

void CPlayerDlg::OnMenuSaveplaylist() {
    ScopeTrace trace("OnMenuSaveplaylist");
    if (playlistList->GetCount() == 0) {
        showMessage("No Playlist to save!");
        askPlaylistName = 1;
        return;
    }
    if (askPlaylistName) {
        CPlaylistNameDlg dialog([this](const CString& name) { SavePlaylist(name); }, this);
        if (runNameDialog)
            runNameDialog(dialog);
        else
            dialog.exec();
    } else {
        SavePlaylist(timeStampName(QDateTime::currentDateTime()));
    }
    askPlaylistName = 1;
}

void CPlayerDlg::movePlaylistUp(int row) {
    ScopeTrace trace("movePlaylistUp");
    if (row <= 0 || row >= musicLib.playlist.count)
        return;
    musicLib.movePlaylistUp(row);
    if (loop_)
        loop_->entriesSwapped(row);
}

void CPlayerDlg::OnAddToPlaylist() {
    ScopeTrace trace("OnAddToPlaylist");
    switch (contextList) {
        case 1:
            lists_->OnDblclkGenres();
            return;
        case 2:
            lists_->OnDblclkArtists();
            return;
        case 3:
            lists_->OnDblclkAlbums();
            return;
        case 4:
            lists_->OnDblclkSongs();
            return;
        default:
            return;
    }
}

void CPlayerDlg::OnQuickPlay() {
    ScopeTrace trace("OnQuickPlay");
    if (!loop_ || !player_)
        return;
    SongPtr song;
    CString file;
    if (contextList == 4) {
        const int row = songList->GetCurSel();
        if (row < 0)
            return;
        song = musicLib.library.getSongAtRecord(static_cast<int>(songList->GetItemData(row)));
        if (song)
            file = song->get("FILE", FALSE);
    } else if (contextList == 5) {
        const int row = playlistList->GetCurSel();
        if (row < 0)
            return;
        if (const SongPtr entry = musicLib.playlist.songAt(row)) {
            file = entry->get("FILE", FALSE);
            song = mdb::MusicLib::createSongFromFile(file);
        }
    }
    if (file.IsEmpty() || !song || !FileUtil::Exists(file))
        return;
    loop_->quickPlay(file, song->get("TIT2", TRUE) + " by " + song->get("TPE1", TRUE) + " on " +
                               song->get("TALB", TRUE) + " in " + song->get("TCON", TRUE));
}

void CPlayerDlg::OnUserEditSong() {
    ScopeTrace trace("OnUserEditSong");
    CStringArray genres;
    musicLib.getGenresForEdit(genres);
    if (contextList >= 5) {
        showMessage("not allowed");
        deleting = 0;
        return;
    }
    SongPtr song(new CSong());
    if (contextList == 4) {
        const int row = songList->GetCurSel();
        SongPtr found;
        if (row >= 0)
            found = musicLib.library.getSongAtRecord(static_cast<int>(songList->GetItemData(row)));
        if (!found) {
            deleting = 0;
            return;
        }
        song = found;
        const CString file = song->get("FILE", FALSE);
        if (!FileUtil::Exists(file)) {
            AppMessageBox("Error", "unable to open " + file, TRUE, FALSE, 0);
            deleting = 0;
            return;
        }
    }
    if (contextList == 3) {
        song->set("TALB", lists_->curAlbum);
        CString title;
        if (songList->GetCurSel() >= 0)
            songList->GetText(songList->GetCurSel(), title);
        if (const SongPtr found =
                musicLib.findSong(lists_->curGenre, lists_->curArtist, lists_->curAlbum, title))
            song->set("TYER", found->get("TYER", FALSE));
    }
    if (contextList == 2 || contextList == 3)
        song->set("TPE1", lists_->curArtist);
    if (contextList >= 0 && contextList <= 3)
        song->set("TCON", lists_->curGenre);

    std::unique_ptr<CTagEditDlg> dialog;
    const BOOL wasDeleting = deleting;
    deleting = 0;
    if (!wasDeleting) {
        if (contextList < 3 && lists_->curGenre == LibraryLists::kAll &&
            lists_->curArtist == LibraryLists::kAll) {
            showMessage("not allowed");
            return;
        }
        dialog = std::make_unique<CTagEditDlg>(&genres, song, contextList);
        const int answer = runTagEditDialog ? runTagEditDialog(*dialog) : dialog->DoModal();
        if (answer != IDOK)
            return;
    }
    lists_->listsLocked = 1;
    OnSearchClear();
    CStringArray files;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BOOL ok = wasDeleting ? musicLib.preDeleteSong(song, &files)
                                : musicLib.preModifyID3(song, dialog->edits);
    if (ok) {
        initDb();
        lists_->OnSelchangeGenres();
        updatePlaylistPostEdit();
        if (wasDeleting)
            settings.addExcludes(files);
    }
    lists_->listsLocked = 0;
    QApplication::restoreOverrideCursor();
}

void CPlayerDlg::OnMenuExportLibrary() {
    ScopeTrace trace("OnMenuExportLibrary");
    CExportDlg dialog(this);
    int answer;
    do {
        dialog.showAgain = FALSE;
        answer = runExportDialog ? runExportDialog(dialog) : dialog.DoModal();
    } while (dialog.showAgain);
    if (answer != IDOK || !dialog.exportWanted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    musicLib.preExport(dialog.options());
    QApplication::restoreOverrideCursor();
}

// The settings sheet; afterwards the window takes over what the sheet may have changed: the
// log level, the skin, the volume under ReplayGain, the remote receiver (which ran on the
// Remote page while that page was shown) and the sort order.
void CPlayerDlg::OnMenuOptions() {
    ScopeTrace trace("OnMenuOptions");
    const CString oldSkin = settings.getSkinName();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (settings.getReplayGain())
        saveVolumeAndPosition();
    if (!settingsSheet_)
        settingsSheet_ = std::make_unique<SettingsSheet>(settings, this);
    QApplication::restoreOverrideCursor();
    settingsSheet_->run();
    if (settings.getReplayGain())
        restoreVolume();
    logger.level = settings.getLogging();
    webAddress_ = readWebAddress();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Colour and 3-D edits not kept with OK are dropped here, however the sheet closed.
    settings.reloadSkin();
    CString newSkin = settings.getSkinName();
    if (!settings.checkSkin(newSkin, FALSE)) {
        if (settings.useFallbackSkin())
            newSkin = settings.getSkinName();
        else {
            AppMessageBox("Alert", "No skins folder!", TRUE, FALSE, 0);
            newSkin = oldSkin;
        }
    }
    if (newSkin != oldSkin)
        resetControls();
    if (loop_)
        loop_->clearStatus();
    defaultAlbumArt = skin_.file("AlbumArtDefault.bmp");
    startRemoteReceiver();
    if (settings.getSortOrGenreChanged()) {
        resetControls();
        lists_->OnSelchangeAlbums();
    }
    QApplication::restoreOverrideCursor();
}

void CPlayerDlg::OnMenuHelp() {
    ScopeTrace trace("OnMenuHelp");
    std::vector<RemoteHelpText::Key> keys;
    if (remoteKeys) {
        keys = remoteKeys();
    } else if (const RemoteReceiver* receiver = RemoteReceiver::getReceiver()) {
        for (int key = 0; key < receiver->keyCount(); ++key) {
            RemoteHelpText::Key texts;
            receiver->getKeyText(key, texts.description, texts.onRemote);
            keys.push_back(texts);
        }
    }
    AppMessageBox("Remote Control Help", RemoteHelpText::build(keys), FALSE, FALSE, 60);
}

int CPlayerDlg::HelpInfo(BOOL userGuide) {
    ScopeTrace trace("HelpInfo");
    // The guide is the help's start page; it links the settings page.
    (void)userGuide;
    const CString folder = platform::resourceDir();
    const CString path = folder + "/Html/UserGuide.htm";
    if (folder.IsEmpty() || !FileUtil::Exists(path)) {
        logger.log("HelpInfo: the help file " + path + " is missing");
        showMessage("The help file is missing");
        return 0;
    }
    const QUrl url = QUrl::fromLocalFile(QString::fromUtf8(path.c_str()));
    const bool opened = openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        logger.log("Opening the help failed on " + path);
        return 0;
    }
    return 1;
}

void CPlayerDlg::OnAbout() {
    CAboutDlg dialog(this);
    dialog.exec();
}

void CPlayerDlg::OnLogoButton() {
    CString address;
    JVConfig::readString(kWebAddressSetting, address, CAboutDlg::kWebAddress);
    const QUrl url(QString::fromUtf8(address.c_str()));
    if (!(openUrl ? openUrl(url) : QDesktopServices::openUrl(url)))
        logger.log("Opening the web address failed: " + address);
}

QAction* CPlayerDlg::popUp(QMenu& menu, const QPoint& screen) {
    return execMenu ? execMenu(menu, screen) : menu.exec(screen);
}

void CPlayerDlg::OnContextMenu(CSkinListBox* list, const QPoint& screen) {
    contextList = 0;
    const CSkinListBox* lists[] = {genreList, artistList, albumList, songList, playlistList};
    const int which =
        static_cast<int>(std::find(std::begin(lists), std::end(lists), list) - std::begin(lists)) +
        1;
    if (which > 5)
        return;
    list->setFocus(Qt::MouseFocusReason);
    listFocusIn(list);
    const POINT point{screen.x(), screen.y()};
    // The list answers for any point of its client area, below its last row too.
    int row = list->itemFromScreenPoint(&point);
    if (row >= list->GetCount())
        row = -1;
    if (which < 5 && row < 0)
        return;
    if (row >= 0) {
        list->SetCurSel(row);
        OnSelChangeFocused();
    }
    contextList = which;

    const MenuRules::ContextItems items = MenuRules::contextItems(contextList);
    QMenu menu(this);
    auto add = [&](UINT id, const char* text, bool enabled) {
        QAction* action = menu.addAction(QString::fromUtf8(text));
        action->setData(id);
        action->setEnabled(enabled);
        return action;
    };
    add(MenuRules::kEditAudioTag, "Edit Audio Tag", items.editAudioTag);
    menu.addSeparator();
    add(MenuRules::kAddToPlaylist, "Add to Playlist", items.addToPlaylist);
    add(MenuRules::kQuickPlay, "Quick Play", items.quickPlay);
    menu.addSeparator();
    add(MenuRules::kDeleteFromLibrary, "Delete from Library", items.deleteFromLibrary);
    add(MenuRules::kDeleteFromPlaylist, "Delete from Playlist", items.deleteFromPlaylist);
    QAction* chosen = popUp(menu, screen);
    if (!chosen || !chosen->isEnabled())
        return;
    switch (chosen->data().toUInt()) {
        case MenuRules::kEditAudioTag:
            OnUserEditSong();
            return;
        case MenuRules::kAddToPlaylist:
            OnAddToPlaylist();
            return;
        case MenuRules::kQuickPlay:
            OnQuickPlay();
            return;
        case MenuRules::kDeleteFromLibrary:
            deleting = 1;
            OnUserEditSong();
            return;
        case MenuRules::kDeleteFromPlaylist:
            OnDelete();
            return;
        default:
            return;
    }
}

void CPlayerDlg::OnButtonMenu() {
    QMenu menu(this);
    auto item = [](QMenu& into, const char* text, auto handler) {
        QAction* action = into.addAction(QString::fromUtf8(text));
        QObject::connect(action, &QAction::triggered, handler);
        return action;
    };
    item(menu, "Open...", [this] { OnOpenFileButton(); })->setData(32857);
    menu.addSeparator();
    QMenu* library = menu.addMenu("Music Library");
    item(*library, "Add music to Library", [this] { OnMenuAddMusic(); })->setData(32821);
    item(*library, "Search for new/modified files", [this] { OnMenuSearchNew(); })->setData(32823);
    item(*library, "Complete Rebuild", [this] { OnMenuCompleteRebuild(); })->setData(32822);
    library->addSeparator();
    item(*library, "Export tags", [this] { OnMenuExportLibrary(); })->setData(32856);

    QMenu* skins = menu.addMenu("S&kin");
    CStringList skinNames;
    settings.getSkins(skinNames);
    for (const MenuRules::SkinItem& skin :
         MenuRules::skinItems(skinNames, settings.getSkinName())) {
        const UINT id = skin.id;
        QAction* action = item(*skins, skin.name.c_str(), [this, id] { OnSkinPic(id); });
        action->setData(id);
        action->setCheckable(true);
        action->setChecked(skin.checked);
    }

    struct PlayerItem {
        UINT id;
        const char* text;
        const char* keys;
        MainCommand command;
    };
    static constexpr PlayerItem kPlayerItems[] = {
        {32860, "Alpha Down", "Alt+K", MainCommand::kAlphaDown},
        {32859, "Alpha Up", "Alt+J", MainCommand::kAlphaUp},
        {32849, "Clear", "Alt+C", MainCommand::kClearPlaylist},
        {32854, "Fast Forward", "Alt+F", MainCommand::kSeekForward},
        {32850, "Load", "Alt+L", MainCommand::kLoadPlaylist},
        {32846, "Next Song", "Alt+N", MainCommand::kNextSong},
        {32844, "Pause", "Alt+A", MainCommand::kPause},
        {32843, "Play", "Alt+P", MainCommand::kPlay},
        {32845, "Previous Song", "Alt+I", MainCommand::kPreviousSong},
        {32847, "Randomize", "Alt+D", MainCommand::kRandomizePlaylist},
        {32851, "Save", "Alt+V", MainCommand::kSavePlaylist},
        {32848, "Shuffle", "Alt+H", MainCommand::kShufflePlaylist},
        {32842, "Stop", "Alt+S", MainCommand::kStop},
        {32855, "Reverse", "Alt+E", MainCommand::kSeekBack},
        {32853, "Volume Down", "Alt+O", MainCommand::kVolumeDown},
        {32852, "Volume Up", "Alt+U", MainCommand::kVolumeUp},
    };
    QMenu* player = menu.addMenu("Player");
    for (const PlayerItem& entry : kPlayerItems) {
        const MainCommand command = entry.command;
        const CString text = CString(entry.text) + "\t" + entry.keys;
        item(*player, text.c_str(), [this, command] { runCommand(command); })->setData(entry.id);
    }
    item(menu, "&Playlist editor", [this] { OnMenuEditPlaylist(); })->setData(32824);
    item(menu, "&Settings", [this] { OnMenuOptions(); })->setData(32799);
    menu.addSeparator();
    QAction* searchItem = item(menu, "S&earch", [this] {
        if (search.searchShown)
            OnNoSearchDlg();
        else
            OnSearchDlg();
    });
    searchItem->setData(32829);
    searchItem->setCheckable(true);
    searchItem->setChecked(search.searchShown);
    item(menu, "&Help", [this] {
        ScopeTrace trace("HelpInfo");
        HelpInfo(0);
    })->setData(32805);
    item(menu, "&About", [this] { OnAbout(); })->setData(25);
    item(menu, "E&xit", [this] { close(); })->setData(32793);

    const QWidget* button = control(ctl::kMenuButton);
    const QPoint corner =
        button ? button->mapToGlobal(QPoint(0, button->height())) : mapToGlobal(QPoint(0, 0));
    if (QAction* chosen = popUp(menu, corner); chosen && execMenu)
        chosen->trigger();
}

CString CPlayerDlg::readWebAddress() {
    CString address;
    JVConfig::readString(kWebAddressSetting, address, CAboutDlg::kWebAddress);
    return address;
}

LRESULT CPlayerDlg::OnHint(UINT message) {
    const CString text = HintTable::text(message, playlistList->GetCount() > 0, webAddress_);
    // The leave message's empty text lets the saved status come back after its delay.
    if (!text.IsEmpty() || message == WM_APP_HOVER_FIRST)
        showMessage(text);
    return 0;
}

void CPlayerDlg::OnButtonMaximize() {
    ScopeTrace trace("OnButtonMaximize");
    if (notResizeable) {
        showMessage("This skin is not resizeable");
        return;
    }
    const bool maximize = !isMaximized;
    isMaximized = maximize ? 1 : 0;
    control(ctl::kMaximizeButton)->setVisible(!maximize);
    control(ctl::kRestoreButton)->setVisible(maximize);
    if (maximize)
        showMaximized();
    else
        showNormal();
}

namespace {
RECT rectIn(const QWidget* widget, const QWidget* client) {
    const QRect r(widget->mapTo(client, QPoint(0, 0)), widget->size());
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
}  // namespace

void CPlayerDlg::columnGaps(RECT (&gaps)[3]) const {
    const QWidget* client = clientArea();
    const CSkinLabel* titles[4] = {genreTitle, artistTitle, albumTitle, songTitle};
    for (int i = 0; i < 3; ++i) {
        gaps[i] = RECT{};
        if (!titles[i]->isVisible() || !titles[i + 1]->isVisible())
            continue;
        const RECT left = rectIn(titles[i], client);
        const RECT right = rectIn(titles[i + 1], client);
        if (right.left > left.right)
            gaps[i] = RECT{left.right, left.top, right.left, left.bottom};
    }
}

void CPlayerDlg::columnRects(RECT (&columns)[4]) const {
    const CSkinListBox* lists[4] = {genreList, artistList, albumList, songList};
    for (int i = 0; i < 4; ++i) columns[i] = rectIn(lists[i], clientArea());
}

bool CPlayerDlg::clientMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint point = mouse->position().toPoint();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            return mouse->button() == Qt::LeftButton && clientPressed(point);
        case QEvent::MouseMove:
            if (!splitterActive)
                return false;
            splitterMoved(point.x());
            return true;
        case QEvent::MouseButtonRelease:
            if (!splitterActive)
                return false;
            splitterMoved(point.x());
            splitterDropped();
            return true;
        default:
            return false;
    }
}

bool CPlayerDlg::clientPressed(const QPoint& client) {
    RECT gaps[3];
    columnGaps(gaps);
    const QWidget* area = clientArea();
    const POINT point{client.x(), client.y()};
    switch (FrameHitTest::hitTest(area->width(), area->height(), point, gaps)) {
        case FrameHitTest::Hit::Outside:
        case FrameHitTest::Hit::Caption:
            // The skinned dialog moves the window (itself where no window manager does).
            return false;
        case FrameHitTest::Hit::ResizeGrip:
            if (notResizeable)
                showMessage("This skin is not resizeable");
            else if (windowHandle())
                windowHandle()->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
            return true;
        case FrameHitTest::Hit::ColumnGap:
            splitterDrag = ColumnSplitter::splitterAt(point, gaps);
            splitterActive = splitterDrag != 0;
            return true;
    }
    return false;
}

void CPlayerDlg::splitterMoved(int x) {
    if (!splitterActive)
        return;
    RECT columns[4];
    columnRects(columns);
    const int first = settings.getHideGenre() ? 1 : 0;
    const std::optional<int> bar =
        ColumnSplitter::dragX(x, splitterDrag, columns, columns[first].left, columns[3].right);
    if (!bar)
        return;
    if (!dragBar_) {
        dragBar_ = new QWidget(clientArea());
        dragBar_->setAutoFillBackground(true);
        QPalette palette = dragBar_->palette();
        palette.setColor(QPalette::Window, Qt::gray);
        dragBar_->setPalette(palette);
    }
    const RECT& left = columns[splitterDrag - 1];
    dragBar_->setGeometry(*bar - 1, left.top, 3, left.bottom - left.top);
    dragBar_->show();
    dragBar_->raise();
    dropPoint = POINT{*bar, left.top};
    showMessage(ColumnSplitter::percentText(*bar, left.left, layout_.libraryWidth));
}

void CPlayerDlg::splitterDropped() {
    if (!splitterActive)
        return;
    splitterActive = 0;
    if (dragBar_)
        dragBar_->hide();
    RECT columns[4];
    columnRects(columns);
    const int width = clientArea()->width() - 2 * skinNumber("BorderPanel", 5) -
                      2 * settings.getBorderWidth() - 3 * settings.getBorderHorz();
    const ColumnSplitter::Drop drop =
        ColumnSplitter::drop(splitterDrag, dropPoint.x, columns, width);
    splitterDrag = 0;
    for (const ColumnSplitter::Fraction& fraction : drop.fractions)
        JVConfig::writeString(fraction.name, fraction.value);
    readColumnFractions();
    layoutControls();
    JVConfig::writeString("LibSongsWidth", DoubleToString(layout_.songsFraction));
}

void CPlayerDlg::OnSkinPic(UINT id) {
    CStringList skinNames;
    settings.getSkins(skinNames);
    const CString name = MenuRules::skinForId(skinNames, id);
    if (!name.IsEmpty() && settings.setSkin(name))
        redraw();
}

CStringArray CPlayerDlg::foldersAddedBy(const CStringArray& before, const CStringArray& chosen) {
    CStringArray added;
    for (int i = 0; i < chosen.GetSize(); ++i) {
        bool known = false;
        for (int j = 0; j < before.GetSize() && !known; ++j) known = before[j] == chosen[i];
        for (int j = 0; j < added.GetSize() && !known; ++j) known = added[j] == chosen[i];
        if (!known)
            added.Add(chosen[i]);
    }
    return added;
}

void CPlayerDlg::OnMenuAddMusic() {
    OnSearchClear();
    CStringArray folders, exclusions;
    settings.getFolders(folders, exclusions, musicLib.getDbLocation());
    const CString start =
        folders.GetSize() > 0 ? String::UpDir(folders[folders.GetSize() - 1]) : CString();
    std::unique_ptr<FolderChooser> chooser =
        folderChooser ? folderChooser(start)
                      : std::make_unique<CFolderChooserDlg>(this, start, musicLib.getDbLocation());
    chooser->setTitle("Add music to Jukovant library");
    chooser->setPrompt("Select file(s)/folder(s) to be added.");
    if (chooser->DoModal() != IDOK)
        return;
    CStringList selection;
    chooser->getSelection(selection);
    CStringArray chosen;
    String::list2Array(chosen, selection);
    if (chosen.GetSize() == 0)
        return;
    // A failed add takes back only what it added: a folder configured before stays.
    const CStringArray added = foldersAddedBy(folders, chosen);
    settings.addFolders(chosen);
    if (musicLib.Scan(chosen, exclusions, 0, 1)) {
        initDb();
    } else {
        init();
        settings.removeFolder(added);
    }
    if (loop_)
        loop_->clearStatus();
    setStatus(musicLib.getStatistics());
    updateWindow();
}

void CPlayerDlg::rescan(int newOnly) {
    OnSearchClear();
    CStringArray folders, exclusions;
    settings.getFolders(folders, exclusions, musicLib.getDbLocation());
    if (musicLib.Scan(folders, exclusions, newOnly, 0))
        initDb();
    else
        init();
    if (loop_)
        loop_->clearStatus();
    setStatus(musicLib.getStatistics());
    updateWindow();
}

void CPlayerDlg::OnMenuSearchNew() {
    rescan(1);
}

void CPlayerDlg::OnMenuCompleteRebuild() {
    rescan(0);
}

void CPlayerDlg::OnOpenFileButton() {
    ScopeTrace trace("OnOpenFileButton");
    std::vector<CString> extensions;
    for (POSITION pos = musicLib.extensions.GetHeadPosition(); pos;)
        extensions.push_back(musicLib.extensions.GetNext(pos));
    const QString path = QFileDialog::getOpenFileName(nullptr, "Open", QString(),
                                                      qtFileFilter(openFileFilter(extensions)));
    if (path.isEmpty())
        return;
    musicLib.addFileToPlaylist(path.toStdString().c_str());
    updatePlaylist(1);
}

// ---------------------------------------------------------------------------------------------
// Messages, timers and the views the play loop shows itself in.

LRESULT CPlayerDlg::onAppMessage(const AppMessage& message) {
    switch (message.message) {
        case WM_APP_IGNORED:
            return 0;
        case WM_APP_PLAYLOOP:
            return loop_ ? loop_->OnPlayLoopMsg() : 0;
        case WM_APP_RESTORE_STATUS:
            return loop_ ? loop_->OnStatusTimeout() : 0;
        case WM_APP_SLIDER_VERTICAL:
            return loop_ ? loop_->OnVolumeSlider() : 0;
        case WM_APP_SLIDER_HORIZONTAL:
            return loop_ ? loop_->OnPositionSlider() : 0;
        case WM_APP_PLAYER_EVENTS:
            if (player_)
                player_->drainEvents();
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
            return OnSerialMsg(message.wParam, message.lParam);
        case WM_APP_MOVE_ENTRY_UP: {
            ScopeTrace trace("OnMovePlaylistUp");
            movePlaylistUp(static_cast<int>(message.wParam));
            updatePlaylistPostEdit();
            return 0;
        }
        case WM_APP_MOVE_ENTRY_DOWN: {
            ScopeTrace trace("OnMovePlaylistDn");
            movePlaylistUp(static_cast<int>(message.wParam) + 1);
            updatePlaylistPostEdit();
            return 0;
        }
        case kVersionNoticeMessage:
            setStatus(VersionCheck::noticeText(VersionCheck::configuredHost()));
            return 0;
        default:
            if (message.message >= WM_APP_HOVER_FIRST && message.message <= WM_APP + 0x33)
                return OnHint(message.message);
            return CSkinDialog::onAppMessage(message);
    }
}

void CPlayerDlg::onTimer(UINT_PTR id) {
    if (loop_)
        loop_->onTimer(id);
}

void CPlayerDlg::setStatusText(const CString& text) {
    statusLabel->setText(text, 0);
}

CString CPlayerDlg::statusText() const {
    CString text;
    statusLabel->getText(text);
    return text;
}

void CPlayerDlg::setPositionText(const CString& text, Align align) {
    positionLabel->setText(text, align == kCentre ? 1 : 0);
}

void CPlayerDlg::selectPlaylistRow(int row) {
    playlistList->SetCurSel(row);
    playlistList->centerSelection();
    playlistList->refresh();
}

void CPlayerDlg::setPlaylistTitle(const CString& text) {
    playlistTitle->setText(text, 0);
}

void CPlayerDlg::updateWindow() {
    if (isVisible())
        repaint();
}

void CPlayerDlg::loadAlbumArtMemory(const std::vector<BYTE>& picture) {
    albumArt->loadMemory(picture.data(), static_cast<int>(picture.size()));
}

void CPlayerDlg::setStatus(const CString& text) {
    if (loop_)
        loop_->setStatus(text);
    else
        setStatusText(text);
}

void CPlayerDlg::showMessage(const CString& text) {
    if (loop_)
        loop_->showMessage(text);
    else
        setStatusText(text);
}

void CPlayerDlg::showAlbumArt(const CString& file, const CString& album) {
    if (!loop_)
        return;
    loop_->albumArt().setLibrarySelection(lists_->curGenre, lists_->curArtist, lists_->curAlbum);
    loop_->showAlbumArt(file, album);
}

LOGFONT CPlayerDlg::fontTitles() {
    const LOGFONT* font = settings.filesPage() ? settings.getFontTitles() : nullptr;
    return font ? *font : LOGFONT{};
}

void CPlayerDlg::navWindowOpened(CWnd* window) {
    if (auto* nav = dynamic_cast<NavWindow*>(window))
        navRouter.setMessageBox(nav);
}

void CPlayerDlg::navWindowClosed(CWnd*) {
    navRouter.messageBoxClosed(this);
}
