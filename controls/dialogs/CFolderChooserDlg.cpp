/*
 * Lets the user pick folders, and files when asked to, from a tree of drives or by typing a path.
 * The caller runs DoModal and then getSelection. prepare fills the top level from the drive cache
 * or a fresh scan, and deeper levels are read from disk when a folder is first expanded. The tree
 * and the path field are kept in step: a single pick shows in the field, and a typed path is
 * walked to and picked in the tree. What accept finally takes comes from the tree's selection.
 */
#include "controls/dialogs/CFolderChooserDlg.h"
#include "controls/window/WaitCursor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "controls/widgets/CTreeCtrlEx.h"
#include "controls/window/DesktopFontScale.h"
#include "controls/window/KeyboardDialog.h"
#include "controls/window/SkinScale.h"
#include "controls/window/WinMapping.h"
#include "platform/CStringList.h"
#include "util/FileUtil.h"

namespace {

// Each item carries its full path, as its text is just a name or a drive label. The second role
// marks items whose children have been read; an item without it reads as false.
constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

// Folder entries as the tree lists them: hidden folders count, hidden files do not.
QFileInfoList entries(const CString& path, BOOL showFiles) {
    QDir dir(toQString(path));
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (showFiles)
        filters |= QDir::Files;
    QFileInfoList list = dir.entryInfoList(filters, QDir::NoSort);
    // The Hidden filter applies to files as well as folders, so dot files are taken out
    // afterwards: ".config" as a folder stays, ".bashrc" as a file goes.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const QFileInfo& info) {
                                  return !info.isDir() && info.fileName().startsWith('.');
                              }),
               list.end());
    return list;
}

}  // namespace

CFolderChooserDlg::CFolderChooserDlg(QWidget* parent, const CString& startPath,
                                     const CString& cacheFolder)
    : QDialog(parent), startPath_(startPath), cacheFile_(DriveCache::path(cacheFolder)) {
    KeyboardDialog::attach(this);
    setWindowTitle("Add files/folders to jukovant");
    setMinimumSize(scaledSize(QSize(kMinimumSize, kMinimumSize), DesktopFontScale::factor()));
    resize(dluX(250), dluY(206));
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    prompt_ = new QLabel(this);
    prompt_->setWordWrap(true);
    auto* refreshButton = new QPushButton("Refresh", this);
    // Buttons in a QDialog are auto-default, so without this Enter could press Refresh instead of
    // OK.
    refreshButton->setAutoDefault(false);
    top->addWidget(prompt_, 1);
    top->addWidget(refreshButton);
    layout->addLayout(top);
    auto* pathRow = new QHBoxLayout;
    auto* pathCaption = new QLabel("&Folder:", this);
    path_ = new QLineEdit(this);
    path_->setClearButtonEnabled(true);
    pathCaption->setBuddy(path_);
    auto* disk = new QFileSystemModel(this);
    disk->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    disk->setRootPath("/");
    auto* completer = new QCompleter(disk, this);
    // Folders that differ just in case, such as "Music" and "music", can exist side by side, so
    // completion must tell them apart.
    completer->setCaseSensitivity(Qt::CaseSensitive);
    path_->setCompleter(completer);
    pathRow->addWidget(pathCaption);
    pathRow->addWidget(path_, 1);
    layout->addLayout(pathRow);
    tree_ = new CTreeCtrlEx(this);
    layout->addWidget(tree_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFolderChooserDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFolderChooserDlg::reject);
    connect(refreshButton, &QPushButton::clicked, this, &CFolderChooserDlg::refresh);
    connect(tree_, &QTreeWidget::itemExpanded, this, &CFolderChooserDlg::fillOnce);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CFolderChooserDlg::showPickedPath);
    // Enter in the field reaches accept() through the default button right after this.
    connect(path_, &QLineEdit::returnPressed, this, [this] { pathEntered_ = true; });
    // While the field's completion list is open it takes Enter itself, fills in its choice
    // and closes, and neither the field nor the dialog sees the key: that Enter goes to the
    // folder once the list has filled it in, so that a second Enter takes it.
    completer->popup()->installEventFilter(this);
}

// Installed last, this filter sees Enter before the completer acts on it. The call is therefore
// queued: run directly, it would read the text as it was before the completion was filled in. The
// key is passed on, as the list still needs it.
bool CFolderChooserDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == path_->completer()->popup()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QMetaObject::invokeMethod(
                this, [this] { goToTypedPath(); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

CFolderChooserDlg::~CFolderChooserDlg() = default;

// Before the dialog is shown storing the flag is enough, since prepare builds the tree later. Once
// visible, the tree must be rebuilt because both the listed entries and the expand marks depend on
// the flag; open folders collapse.
void CFolderChooserDlg::setShowFiles(BOOL showFiles) {
    showFiles_ = showFiles;
    if (isVisible())
        refresh();
}

void CFolderChooserDlg::setTitle(const CString& title) {
    setWindowTitle(toQString(title));
}

// The base text is kept apart from the label so that goToTypedPath can add its message below it
// and take it away again.
void CFolderChooserDlg::setPrompt(const CString& prompt) {
    promptBase_ = prompt;
    prompt_->setText(toQString(prompt));
}

CString CFolderChooserDlg::promptText() const {
    return fromQString(prompt_->text());
}

// The field follows the picks made in the tree, unless the user is typing in it.
void CFolderChooserDlg::showPickedPath() {
    if (path_->hasFocus())
        return;
    const std::vector<QTreeWidgetItem*> picked = tree_->selectedInOrder();
    // With several picks or none the field is emptied, which makes accept skip the typed path and
    // take the tree's selection as it stands.
    path_->setText(picked.size() == 1 ? toQString(itemPath(picked[0])) : QString());
}

CString CFolderChooserDlg::itemPath(const QTreeWidgetItem* item) {
    return item ? fromQString(item->data(0, kPathRole).toString()) : CString();
}

// Must follow the same rules as entries(), or a folder would offer to expand and then show
// nothing. A folder holding just ".notes" as a file has no children here, even when files are
// shown.
bool CFolderChooserDlg::hasChildren(const CString& path) const {
    QDir dir(toQString(path));
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (showFiles_)
        filters |= QDir::Files;
    for (const QFileInfo& info : dir.entryInfoList(filters, QDir::NoSort)) {
        if (info.isDir() || !info.fileName().startsWith('.'))
            return true;
    }
    return false;
}

// A null parent makes a top-level item; the tree or the parent owns the new item. For a folder
// this looks into the folder on disk to decide on the expand mark, so filling a level costs one
// directory read per subfolder.
QTreeWidgetItem* CFolderChooserDlg::insertItem(const CString& text, const CString& path,
                                               bool folder, QTreeWidgetItem* parent) {
    static const QFileIconProvider icons;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, toQString(text));
    item->setData(0, kPathRole, toQString(path));
    item->setIcon(0, icons.icon(folder ? QFileIconProvider::Folder : QFileIconProvider::File));
    item->setChildIndicatorPolicy(folder && hasChildren(path) ? QTreeWidgetItem::ShowIndicator
                                                              : QTreeWidgetItem::DontShowIndicator);
    return item;
}

void CFolderChooserDlg::fillChildren(QTreeWidgetItem* item) {
    WaitCursor wait;
    // takeChildren detaches the items and hands over their ownership, so they have to be deleted
    // here.
    qDeleteAll(item->takeChildren());
    // Set before reading, so an empty or unreadable folder also counts as filled and is not read
    // again at each expansion. The mark goes when the tree is rebuilt.
    item->setData(0, kFilledRole, true);
    const CString path = itemPath(item);
    QFileInfoList folders;
    QFileInfoList files;
    for (const QFileInfo& info : entries(path, showFiles_))
        (info.isDir() ? folders : files) << info;
    auto byPath = [](const QFileInfo& a, const QFileInfo& b) {
        return a.filePath().compare(b.filePath(), Qt::CaseInsensitive) < 0;
    };
    // entries() returns no particular order. Folders and files are sorted separately, ignoring
    // case, and folders go in first: "alpha", "Beta", then "a.mp3".
    std::sort(folders.begin(), folders.end(), byPath);
    std::sort(files.begin(), files.end(), byPath);
    for (const QFileInfo& info : folders)
        insertItem(fromQString(info.fileName()), fromQString(info.filePath()), true, item);
    for (const QFileInfo& info : files)
        insertItem(fromQString(info.fileName()), fromQString(info.filePath()), false, item);
    // A folder that vanished or cannot be read shows no children.
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void CFolderChooserDlg::fillOnce(QTreeWidgetItem* item) {
    if (item && !item->data(0, kFilledRole).toBool())
        fillChildren(item);
}

// clear() deletes the whole tree, so item pointers obtained earlier are invalid after this. The
// drive icon replaces the folder icon that insertItem sets.
void CFolderChooserDlg::fillDrives(const std::vector<DriveCache::Drive>& drives) {
    tree_->clear();
    for (const DriveCache::Drive& drive : drives) {
        QTreeWidgetItem* item = insertItem(drive.text, drive.root, true, nullptr);
        static const QFileIconProvider icons;
        item->setIcon(0, icons.icon(QFileIconProvider::Drive));
    }
}

// Looks for the drives anew and updates the cache file, which prepare reads at the next showing.
void CFolderChooserDlg::scanDrives() {
    WaitCursor wait;
    const std::vector<DriveCache::Drive> drives = DriveCache::scan();
    fillDrives(drives);
    DriveCache::write(cacheFile_, drives);
}

void CFolderChooserDlg::refresh() {
    scanDrives();
}

// Opens the tree level by level down to the path and returns its item, or null when no drive
// covers it or a level has no matching child. Levels opened on the way stay open, and the view
// scrolls to the deepest one reached. The path is cleaned first because items are compared as
// text: "/home/user/Music/" would not equal "/home/user/Music".
QTreeWidgetItem* CFolderChooserDlg::expandTo(const CString& path) {
    const CString target = fromQString(QDir::cleanPath(toQString(path)));
    // The drive nearest to the folder: the home folder rather than "/" for ~/Music.
    QTreeWidgetItem* item = nullptr;
    int longest = -1;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* drive = tree_->topLevelItem(i);
        const CString root = itemPath(drive);
        // The longest matching root wins. For "/home/user/Music", "/" has length 1 and
        // "/home/user" length 10, so the walk starts at the latter.
        if (FileUtil::IsParentPath(target, root) && root.GetLength() > longest) {
            item = drive;
            longest = root.GetLength();
        }
    }
    QTreeWidgetItem* last = nullptr;
    while (item) {
        last = item;
        if (itemPath(item) == target)
            break;
        // The children must exist before they can be searched. Expanding then signals fillOnce
        // again, which finds the mark and does nothing.
        fillOnce(item);
        item->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i) {
            if (FileUtil::IsParentPath(target, itemPath(item->child(i))))
                next = item->child(i);
        }
        item = next;
    }
    if (last)
        tree_->scrollToItem(last);
    return item;
}

void CFolderChooserDlg::expandToStartPath() {
    if (startPath_.IsEmpty())
        return;
    // expandTo stops at the folder without opening it, so its own content is filled and shown
    // here.
    if (QTreeWidgetItem* start = expandTo(startPath_)) {
        fillOnce(start);
        start->setExpanded(true);
    }
}

// Picks the typed path in the tree, or reports it in the prompt and returns false. Relative paths
// are refused, and files pass just when files are shown. A dot file is refused even then, because
// entries() leaves it out and expandTo finds no item for it.
bool CFolderChooserDlg::goToTypedPath() {
    const QString typed = path_->text().trimmed();
    const QFileInfo info(typed);
    QTreeWidgetItem* item = nullptr;
    if (!typed.isEmpty() && info.isAbsolute() && (info.isDir() || (showFiles_ && info.isFile())))
        item = expandTo(fromQString(typed));
    if (!item) {
        prompt_->setText(toQString(promptBase_.IsEmpty() ? CString() : promptBase_ + "\n") +
                         "No such folder: " + typed);
        return false;
    }
    prompt_->setText(toQString(promptBase_));
    tree_->clickSelect(item, Qt::NoModifier);
    tree_->scrollToItem(item);
    return true;
}

// Clearing the selection first means that a cancelled dialog yields an empty list instead of the
// previous picks. The tree must have its drives before expandToStartPath can walk it.
void CFolderChooserDlg::prepare() {
    selection_.RemoveAll();
    path_->clear();
    std::vector<DriveCache::Drive> drives;
    if (DriveCache::read(cacheFile_, drives))
        fillDrives(drives);
    else
        scanDrives();
    expandToStartPath();
}

int CFolderChooserDlg::DoModal() {
    prepare();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CFolderChooserDlg::accept() {
    // The flag is taken and reset in one step, so an Enter in the field counts for this call and
    // not for a later click on OK.
    const bool entered = std::exchange(pathEntered_, false);
    if (!path_->text().trimmed().isEmpty()) {
        const std::vector<QTreeWidgetItem*> picked = tree_->selectedInOrder();
        // Cleaned so that it can equal an item's path. Typing "/home/user/Music/" and pressing
        // Enter picks the folder and returns; at the second Enter the single pick equals the
        // cleaned text, the block is passed and the dialog closes.
        const QString typed = QDir::cleanPath(path_->text().trimmed());
        // A typed path is gone to first: Enter in the field stops there (the next Enter takes
        // it), OK takes it at once; a path that is no folder takes nothing.
        if (picked.size() != 1 || toQString(itemPath(picked[0])) != typed) {
            if (!goToTypedPath() || entered)
                return;
        }
    }
    // The paths are copied out as text, in the order selectedInOrder gives, so getSelection does
    // not depend on the tree's items.
    selection_.RemoveAll();
    for (QTreeWidgetItem* item : tree_->selectedInOrder()) selection_.AddTail(itemPath(item));
    QDialog::accept();
}

// Replaces whatever the caller's list held. An empty selection gives a null head position, and the
// loop does not run.
void CFolderChooserDlg::getSelection(CStringList& paths) {
    paths.RemoveAll();
    for (POSITION pos = selection_.GetHeadPosition(); pos;) paths.AddTail(selection_.GetNext(pos));
}
