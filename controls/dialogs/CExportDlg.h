// The export options dialog: which tag fields of the library go into the export, into which
// folder and under which file name. It runs no export; the opener hands options() to
// mdb::MusicLib::preExport. The answers are remembered under the settings key (ExpDir,
// ExpFile, ExpBools, ExpHtmlTmpl, ExpExtraKeys) and read again at every showing.
//
// The opener's contract: DoModal, and while showAgain is TRUE (the user declined to overwrite
// an existing export) DoModal again on the same object; then export when exportWanted is TRUE.
// User-interface thread only.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "library/ExportOptions.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class FolderChooser;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CExportDlg : public QDialog {
    Q_OBJECT
public:
    // The ten boxes in the order of their members and of `kBoxBits`.
    enum Box {
        kGenre,
        kArtist,
        kAlbum,
        kSong,
        kTrack,
        kLength,
        kYear,
        kCsv,
        kHtml,
        kAudioFile,
        kBoxCount
    };
    // The bit of ExpBools that stores each box; bit 8 and bits above 10 are unused.
    static constexpr int kBoxBits[kBoxCount] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10};

    explicit CExportDlg(QWidget* parent = nullptr);
    ~CExportDlg() override;

    // Reads the stored answers into the dialog and runs it; IDOK or IDCANCEL.
    int DoModal();
    // Fills the dialog from the stored answers; DoModal runs it first.
    void OnInitDialog();

    // Where Browse chooses the folder; without one it asks through Qt's folder dialog.
    void setFolderChooserFactory(std::function<std::unique_ptr<FolderChooser>()> factory) {
        chooserFactory_ = std::move(factory);
    }

    // The dialog's answers as the export reads them.
    ExportOptions options() const;

    static DWORD packBits(const BOOL boxes[kBoxCount]);
    static void unpackBits(DWORD bits, BOOL boxes[kBoxCount]);
    // Export is possible: a field box, an output kind, a folder, a file name, and a template
    // when HTML is asked for.
    static bool exportAllowed(const BOOL boxes[kBoxCount], const CString& folder,
                              const CString& fileName, const CString& htmlTemplate);
    // The folder and the template a fresh installation proposes.
    static CString defaultFolder();
    static CString defaultTemplate();

    BOOL boxes[kBoxCount] = {};
    CString folder;
    CString fileName;
    CString htmlTemplate;
    CString extraKeys;
    BOOL showAgain = FALSE;
    BOOL exportWanted = TRUE;

    QCheckBox* box(int index) const { return checks_[index]; }
    QLineEdit* folderEdit() const { return folderEdit_; }
    QLineEdit* fileEdit() const { return fileEdit_; }
    QLineEdit* extraKeysEdit() const { return extraKeysEdit_; }
    QPushButton* exportButton() const { return exportButton_; }

    void OnOK();
    void OnCancel();
    void OnBrowse();
    void updateControls();

protected:
    void reject() override { OnCancel(); }

private:
    void readControls();

    QCheckBox* checks_[kBoxCount];
    QLineEdit* folderEdit_;
    QLineEdit* fileEdit_;
    QLineEdit* templateEdit_;
    QLineEdit* extraKeysEdit_;
    QPushButton* browseButton_;
    QPushButton* templateBrowse_;
    QPushButton* exportButton_;
    QPushButton* cancelButton_;
    std::function<std::unique_ptr<FolderChooser>()> chooserFactory_;
};
