/*
 * Builds the page's controls and carries values between them and the CConfigFiles store.
 * createWindow makes the widgets first, then attaches the page to the store and lets the store
 * initialise it; valuesToControls and controlsToValues do the copying in each direction. The list
 * commands and most switches write to the store at once, while Hide Genre, Run at Startup and the
 * multiplier only report a change and reach the store through controlsToValues. window_ is null
 * while no window exists, and the methods that may run then test it first. filling_ is set while
 * code refills a list, so that this does not count as an edit by the user.
 */
#include "controls/settings/CConfigFilesPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "config/CConfigFiles.h"
#include "controls/dialogs/CFolderChooserDlg.h"
#include "controls/window/WinMapping.h"
#include "platform/CStringList.h"
#include "platform/FileOpen.h"
#include "util/FileUtil.h"

namespace {

// With auto-default off, Enter pressed elsewhere in a dialog does not trigger one of these
// buttons.
QPushButton* button(const char* text, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setAutoDefault(false);
    return made;
}

// The page's lists have sorting on, so the rows may stand in another order than the entries; a row
// number is not an index into the array.
void fillList(QListWidget* list, const CStringArray& entries) {
    list->clear();
    for (int i = 0; i < entries.GetSize(); ++i) list->addItem(toQString(entries[i]));
}

// Replaces the whole array with the rows in display order, so the stored order becomes the sorted
// one.
void listToArray(const QListWidget* list, CStringArray& entries) {
    entries.RemoveAll();
    for (int i = 0; i < list->count(); ++i) entries.Add(fromQString(list->item(i)->text()));
}

}  // namespace

CConfigFilesPage::CConfigFilesPage(CConfigFiles& store, ChooserFactory chooser)
    : store_(store), chooser_(std::move(chooser)) {}

// Detaches the store when the page goes while its window is still open. After windowDestroyed,
// window_ is null and the store has already been detached.
CConfigFilesPage::~CConfigFilesPage() {
    if (window_)
        store_.setWindow(nullptr);
}

// The caller owns the chooser and gets a new one for each use. Its parent is window_, so the
// commands that call this check first that the window is open.
std::unique_ptr<FolderChooser> CConfigFilesPage::makeChooser() {
    if (chooser_)
        return chooser_(window_);
    return std::make_unique<CFolderChooserDlg>(window_, CString(), store_.m_dbLocation);
}

// The order matters: window_ is the parent of everything built here, connectSwitches needs the
// switches to exist, and the store is attached only when the controls are complete, because
// valuesToControls takes them all as present once window_ is set.
QWidget* CConfigFilesPage::createWindow(QWidget* parent) {
    window_ = new QWidget(parent);
    auto* layout = new QVBoxLayout(window_);
    addListGroup(layout, "Audio file folders", folders_, removeFolder_, clearFolder_,
                 {&CConfigFilesPage::addFolders, &CConfigFilesPage::removeFolder,
                  &CConfigFilesPage::clearFolders});
    // The doubled ampersand shows as a single one; alone it would mark a shortcut key in the
    // group's title.
    addListGroup(layout, "Deleted files && excluded folders", excludes_, removeExclude_,
                 clearExclude_,
                 {&CConfigFilesPage::addExcludes, &CConfigFilesPage::removeExclude,
                  &CConfigFilesPage::clearExcludes});
    layout->addWidget(makeLocationGroup());
    layout->addLayout(makeSwitches());
    layout->addStretch(1);
    connectSwitches();

    store_.setWindow(this);
    store_.OnInitDialog();
    showLocationProblem();
    return window_;
}

// Builds one titled list with its three buttons. The list, Remove and Clear are handed back
// through the reference parameters, which are the page's own members, so that updateButtons can
// reach them later; Add is always enabled and needs no member.
void CConfigFilesPage::addListGroup(QVBoxLayout* layout, const char* title, QListWidget*& list,
                                    QPushButton*& remove, QPushButton*& clear,
                                    const ListActions& actions) {
    auto* group = new QGroupBox(title, window_);
    auto* row = new QHBoxLayout(group);
    list = new QListWidget(group);
    list->setSortingEnabled(true);
    list->setMinimumWidth(dluX(318));
    list->setFixedHeight(dluY(52));
    row->addWidget(list, 1);
    auto* column = new QVBoxLayout;
    auto* addButton = button("Add", group);
    remove = button("Remove", group);
    clear = button("Clear", group);
    for (QPushButton* each : {addButton, remove, clear}) column->addWidget(each);
    column->addStretch(1);
    row->addLayout(column);
    layout->addWidget(group);
    // actions refers to a temporary of the call in createWindow, so each lambda keeps its own
    // copy; a captured reference would dangle by the time a button is clicked.
    QObject::connect(addButton, &QPushButton::clicked, [this, actions] { (this->*actions.add)(); });
    QObject::connect(remove, &QPushButton::clicked,
                     [this, actions] { (this->*actions.removeOne)(); });
    QObject::connect(clear, &QPushButton::clicked,
                     [this, actions] { (this->*actions.clearAll)(); });
    QPushButton* removeButton = remove;
    // Selecting a row enables Remove. Row -1 means that no row is current, and changes during a
    // refill are skipped; in both cases updateButtons, which the commands run at their end, sets
    // the state.
    QObject::connect(list, &QListWidget::currentRowChanged, [this, removeButton](int row) {
        if (filling_ || row < 0)
            return;
        removeButton->setEnabled(true);
    });
}

QWidget* CConfigFilesPage::makeLocationGroup() {
    auto* group = new QGroupBox("Location of jukovant database files, playlists, etc.", window_);
    auto* grid = new QGridLayout(group);
    location_ = new QLabel(group);
    location_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    location_->setMinimumWidth(dluX(318));
    auto* edit = button("Edit", group);
    locationProblem_ = new QLabel(group);
    locationProblem_->setStyleSheet("color: #b00000");
    locationProblem_->setWordWrap(true);
    // Stays hidden until showLocationProblem finds something to report.
    locationProblem_->hide();
    grid->addWidget(location_, 0, 0);
    grid->addWidget(edit, 0, 1);
    grid->addWidget(locationProblem_, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    QObject::connect(edit, &QPushButton::clicked, [this] { editDataLocation(); });
    return group;
}

QLayout* CConfigFilesPage::makeSwitches() {
    auto* switches = new QGridLayout;
    auto* sortBox = new QVBoxLayout;
    sortBox->addWidget(new QLabel("Sort albums by", window_));
    date_ = new QRadioButton("Date", window_);
    alpha_ = new QRadioButton("Alpha", window_);
    sortBox->addWidget(date_);
    sortBox->addWidget(alpha_);
    // The sort box takes rows 0 to 2 of column 0, which leaves columns 1 to 3 of row 2 free for
    // the resume switch.
    switches->addLayout(sortBox, 0, 0, 3, 1);
    hideGenre_ = new QCheckBox("Hide Genre", window_);
    runAtStartup_ = new QCheckBox("Run at Startup", window_);
    comments_ = new QCheckBox("Display comments", window_);
    logging_ = new QCheckBox("Debug Logging", window_);
    replayGain_ = new QCheckBox("ReplayGain", window_);
    multiplier_ = new QLineEdit(window_);
    multiplier_->setFixedWidth(dluX(30));
    switches->addWidget(hideGenre_, 0, 1);
    switches->addWidget(runAtStartup_, 1, 1);
    switches->addWidget(comments_, 0, 2);
    switches->addWidget(logging_, 1, 2);
    switches->addWidget(replayGain_, 0, 3);
    auto* multiplierRow = new QHBoxLayout;
    multiplierRow->addWidget(multiplier_);
    multiplierRow->addWidget(new QLabel("ReplayGain Multiplier", window_));
    multiplierRow->addStretch(1);
    switches->addLayout(multiplierRow, 1, 3);
    // Made last, so that Tab reaches it last, as it stands below the others; the sort order's
    // three lines give it room without making the page taller.
    resumePlaying_ = new QCheckBox("Resume playing at start", window_);
    resumePlaying_->setToolTip(
        "On: the song that was playing when Jukovant closed plays on where it stopped. Off: it "
        "waits there for Play.");
    switches->addWidget(resumePlaying_, 2, 1, 1, 3);
    switches->setColumnStretch(3, 1);
    return switches;
}

// Uses clicked and textEdited, which the user's actions emit but setChecked and setText do not, so
// valuesToControls can set the controls without marking the page modified.
void CConfigFilesPage::connectSwitches() {
    QObject::connect(date_, &QRadioButton::clicked, [this] {
        store_.m_albumSortAlpha = 0;
        markModified();
    });
    QObject::connect(alpha_, &QRadioButton::clicked, [this] {
        store_.m_albumSortAlpha = 1;
        markModified();
    });
    QObject::connect(logging_, &QCheckBox::clicked, [this](bool on) {
        store_.m_logging = on ? 1 : 0;
        markModified();
    });
    QObject::connect(comments_, &QCheckBox::clicked, [this](bool on) {
        store_.m_displayComments = on ? 1 : 0;
        markModified();
    });
    QObject::connect(replayGain_, &QCheckBox::clicked, [this](bool on) {
        store_.m_replayGain = on ? 1 : 0;
        // The multiplier field can be edited only while ReplayGain is ticked.
        updateButtons();
        markModified();
    });
    QObject::connect(resumePlaying_, &QCheckBox::clicked, [this](bool on) {
        store_.m_resumePlaying = on ? 1 : 0;
        markModified();
    });
    // These two and the multiplier leave the store untouched here; controlsToValues reads them.
    for (QCheckBox* box : {hideGenre_, runAtStartup_})
        QObject::connect(box, &QCheckBox::clicked, [this] { markModified(); });
    QObject::connect(multiplier_, &QLineEdit::textEdited, [this] { markModified(); });
}

// Deletes nothing, and only drops the pointers to controls that go with their window. With window_
// null, later calls from the store or the commands return early, and createWindow can build a new
// window.
void CConfigFilesPage::windowDestroyed() {
    store_.setWindow(nullptr);
    window_ = nullptr;
    folders_ = excludes_ = nullptr;
    removeFolder_ = clearFolder_ = removeExclude_ = clearExclude_ = nullptr;
    location_ = locationProblem_ = nullptr;
    date_ = alpha_ = nullptr;
    hideGenre_ = runAtStartup_ = comments_ = logging_ = replayGain_ = resumePlaying_ = nullptr;
    multiplier_ = nullptr;
}

bool CConfigFilesPage::onApply() {
    store_.OnApply();
    return true;
}

void CConfigFilesPage::onCancel() {
    store_.OnCancel();
}

void CConfigFilesPage::valuesToControls() {
    if (!window_)
        return;
    filling_ = true;
    fillList(folders_, store_.m_folders);
    fillList(excludes_, store_.m_excludes);
    location_->setText(toQString(store_.m_dbLocation));
    runAtStartup_->setChecked(store_.m_runAtStartup != 0);
    // The two radio buttons share a parent and so exclude each other: checking one unchecks the
    // other, and unchecking the checked one has no effect by itself. Going from Alpha to Date, the
    // first call changes nothing and the second moves the mark.
    alpha_->setChecked(store_.m_albumSortAlpha != 0);
    date_->setChecked(store_.m_albumSortAlpha == 0);
    hideGenre_->setChecked(store_.m_hideGenre != 0);
    logging_->setChecked(store_.m_logging != 0);
    replayGain_->setChecked(store_.m_replayGain != 0);
    comments_->setChecked(store_.m_displayComments != 0);
    resumePlaying_->setChecked(store_.m_resumePlaying != 0);
    multiplier_->setText(toQString(store_.m_replayGainMultiplier));
    filling_ = false;
    // Runs after the refill, since the button states depend on the row counts and on the
    // ReplayGain tick just set.
    updateButtons();
    showLocationProblem();
}

// The data folder is not read back, because its label is only a display; m_dbLocation changes
// through editDataLocation. The multiplier is stored as the text stands.
void CConfigFilesPage::controlsToValues() {
    if (!window_)
        return;
    listToArray(folders_, store_.m_folders);
    listToArray(excludes_, store_.m_excludes);
    store_.m_hideGenre = hideGenre_->isChecked() ? 1 : 0;
    store_.m_replayGain = replayGain_->isChecked() ? 1 : 0;
    store_.m_displayComments = comments_->isChecked() ? 1 : 0;
    store_.m_logging = logging_->isChecked() ? 1 : 0;
    store_.m_resumePlaying = resumePlaying_->isChecked() ? 1 : 0;
    store_.m_runAtStartup = runAtStartup_->isChecked() ? 1 : 0;
    store_.m_albumSortAlpha = alpha_->isChecked() ? 1 : 0;
    store_.m_replayGainMultiplier = fromQString(multiplier_->text());
}

void CConfigFilesPage::markModified() {
    if (filling_)
        return;
    if (modified)
        modified();
}

// Clear needs at least one row, Remove also a current one. A refilled list starts without a
// current row, so its Remove stays grey until a row is selected.
void CConfigFilesPage::updateButtons() {
    if (!window_)
        return;
    const struct {
        QListWidget* list;
        QPushButton* remove;
        QPushButton* clear;
    } rows[] = {{excludes_, removeExclude_, clearExclude_},
                {folders_, removeFolder_, clearFolder_}};
    for (const auto& row : rows) {
        const bool empty = row.list->count() == 0;
        row.clear->setEnabled(!empty);
        row.remove->setEnabled(!empty && row.list->currentRow() >= 0);
    }
    multiplier_->setEnabled(replayGain_->isChecked());
}

// Checks the folder itself first and tries writing only when it exists, so one message at most is
// shown. An empty problem hides the label again.
void CConfigFilesPage::showLocationProblem() {
    if (!window_)
        return;
    const CString folder = store_.m_dbLocation;
    CString problem;
    if (!FileUtil::IsDirectory(folder))
        problem = "This folder does not exist: the lists and settings kept in it cannot be saved.";
    else if (!platform::canCreateFileIn(folder))
        problem =
            "This folder cannot be written: the lists and settings kept in it cannot be "
            "saved. Choose another one with Edit.";
    locationProblem_->setText(toQString(problem));
    locationProblem_->setVisible(!problem.IsEmpty());
}

// Starts the chooser at the parent of the last row in sorted order, or with an empty start folder
// when the list is empty. Cancel leaves both list and store as they were.
void CConfigFilesPage::addTo(bool folders) {
    if (!window_)
        return;
    QListWidget* list = folders ? folders_ : excludes_;
    CString start;
    if (list->count() > 0)
        start = FileUtil::ParentDir(fromQString(list->item(list->count() - 1)->text()));
    std::unique_ptr<FolderChooser> chooser = makeChooser();
    chooser->setStartFolder(start);
    chooser->setShowFiles(FALSE);
    chooser->setTitle("Add folders");
    chooser->setPrompt(folders ? "Select folder(s) to be searched."
                               : "Select files/folders to be excluded.");
    if (chooser->DoModal() == IDOK) {
        CStringList picks;
        chooser->getSelection(picks);
        CStringArray& entries = folders ? store_.m_folders : store_.m_excludes;
        // The picks are added to what the list shows, and RemoveSubDirs then works on old and new
        // entries together, which is why the list is refilled from the array afterwards.
        listToArray(list, entries);
        for (POSITION pos = picks.GetHeadPosition(); pos;) {
            const CString path = picks.GetNext(pos);
            if (!path.IsEmpty())
                entries.Add(path);
        }
        FileUtil::RemoveSubDirs(entries);
        filling_ = true;
        fillList(list, entries);
        // Must be reset before markModified, which does nothing while filling_ is set.
        filling_ = false;
        markModified();
    }
    updateButtons();
}

void CConfigFilesPage::removeFrom(bool folders) {
    if (!window_)
        return;
    QListWidget* list = folders ? folders_ : excludes_;
    const int row = list->currentRow();
    if (row < 0 || row >= list->count())
        return;
    filling_ = true;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list->takeItem(row);
    if (list->count() > 0)
        list->setCurrentRow(row < list->count() ? row : list->count() - 1);
    filling_ = false;
    listToArray(list, folders ? store_.m_folders : store_.m_excludes);
    markModified();
    updateButtons();
}

// Empties list and array together, so nothing has to be copied back.
void CConfigFilesPage::clear(bool folders) {
    if (!window_)
        return;
    (folders ? folders_ : excludes_)->clear();
    (folders ? store_.m_folders : store_.m_excludes).RemoveAll();
    markModified();
    updateButtons();
}

void CConfigFilesPage::addFolders() {
    addTo(true);
}
void CConfigFilesPage::addExcludes() {
    addTo(false);
}
void CConfigFilesPage::removeFolder() {
    removeFrom(true);
}
void CConfigFilesPage::removeExclude() {
    removeFrom(false);
}
void CConfigFilesPage::clearFolders() {
    clear(true);
}
void CConfigFilesPage::clearExcludes() {
    clear(false);
}

void CConfigFilesPage::editDataLocation() {
    if (!window_)
        return;
    // Brings the store up to date before it takes over. Otherwise a later valuesToControls would
    // put back old values for the controls that do not write at once, such as Hide Genre.
    controlsToValues();
    const CString before = store_.m_dbLocation;
    std::unique_ptr<FolderChooser> chooser = makeChooser();
    store_.OnEditDataLocation(*chooser);
    // Only a location that really differs counts as a change, so a cancelled choice that leaves it
    // alone does not mark the page.
    if (store_.m_dbLocation != before)
        markModified();
    showLocationProblem();
}
