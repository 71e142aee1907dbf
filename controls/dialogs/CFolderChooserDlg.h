// The folder chooser: a resizable dialog with a multi-selection tree of the drives (see
// DriveCache), each folder read only when it is first opened, folders before files, hidden
// files left out. OK returns the paths of the selected items that are shown, top to bottom.
// The drive list comes from the cache in the data folder; Refresh, or a cache that is missing
// or damaged, scans the drives again. User-interface thread only.
#pragma once

#include <QDialog>
#include <vector>

#include "config/FolderChooser.h"
#include "controls/dialogs/DriveCache.h"

class CTreeCtrlEx;
class QLabel;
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
    // The item's full path.
    static CString itemPath(const QTreeWidgetItem* item);
    // Fills item with the entries of its folder unless it was filled already.
    void fillOnce(QTreeWidgetItem* item);
    // OK: takes the selection.
    void accept() override;

private:
    QTreeWidgetItem* insertItem(const CString& text, const CString& path, bool folder,
                                QTreeWidgetItem* parent);
    bool hasChildren(const CString& path) const;
    void fillChildren(QTreeWidgetItem* item);
    void fillDrives(const std::vector<DriveCache::Drive>& drives);
    void scanDrives();
    void expandToStartPath();

    CTreeCtrlEx* tree_ = nullptr;
    QLabel* prompt_ = nullptr;
    BOOL showFiles_ = TRUE;
    CString startPath_;
    CString cacheFile_;
    CStringList selection_;
};
