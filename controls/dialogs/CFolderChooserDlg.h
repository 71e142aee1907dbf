// The folder chooser: a resizable dialog with a multi-selection tree of the drives (see
// DriveCache), each folder read only when it is first opened, folders before files, hidden
// files left out. OK returns the paths of the selected items that are shown, top to bottom.
// A path field above the tree takes a typed or pasted path (completed from the disk): Enter
// opens the tree down to it and picks it alone (also the Enter that closes the completion
// list), and a second Enter takes it.
// The drive list comes from the cache in the data folder; Refresh, or a cache that is missing
// or damaged, scans the drives again. User-interface thread only.
#pragma once

#include <QDialog>
#include <vector>

#include "config/FolderChooser.h"
#include "controls/dialogs/DriveCache.h"

class CTreeCtrlEx;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;

class CFolderChooserDlg : public QDialog, public FolderChooser {
    Q_OBJECT

public:
    static constexpr int kMinimumSize = 300;

    // cacheFolder holds the drive cache; "" keeps none (every showing scans).
    CFolderChooserDlg(QWidget* parent, const CString& startPath, const CString& cacheFolder);
    ~CFolderChooserDlg() override;

    void setStartFolder(const CString& folder) override { startPath_ = folder; }
    // While the dialog is shown the drives are read again, so that the tree follows.
    void setShowFiles(BOOL showFiles) override;
    void setTitle(const CString& title) override;
    void setPrompt(const CString& prompt) override;
    // Builds the tree, opens it down to the start folder and runs the dialog: IDOK or IDCANCEL.
    int DoModal() override;
    void getSelection(CStringList& paths) override;

    // Builds the tree as DoModal does, without running the dialog (tests, screenshots).
    void prepare();
    void refresh();
    CTreeCtrlEx* tree() const { return tree_; }
    QLineEdit* pathField() const { return path_; }
    CString promptText() const;
    // The item's full path.
    static CString itemPath(const QTreeWidgetItem* item);
    // Fills item with the entries of its folder unless it was filled already.
    void fillOnce(QTreeWidgetItem* item);
    // OK: takes the selection; Enter in the path field first goes to the typed path.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* insertItem(const CString& text, const CString& path, bool folder,
                                QTreeWidgetItem* parent);
    bool hasChildren(const CString& path) const;
    void fillChildren(QTreeWidgetItem* item);
    void fillDrives(const std::vector<DriveCache::Drive>& drives);
    void scanDrives();
    void expandToStartPath();
    // Opens the tree down to path; the item of path itself, or null when the tree has none.
    QTreeWidgetItem* expandTo(const CString& path);
    // Picks the folder typed in the path field alone; false (and the prompt says why) when
    // there is none.
    bool goToTypedPath();
    void showPickedPath();

    CTreeCtrlEx* tree_ = nullptr;
    QLabel* prompt_ = nullptr;
    QLineEdit* path_ = nullptr;
    CString promptBase_;
    bool pathEntered_ = false;  // Enter was pressed in the path field
    BOOL showFiles_ = TRUE;
    CString startPath_;
    CString cacheFile_;
    CStringList selection_;
};
