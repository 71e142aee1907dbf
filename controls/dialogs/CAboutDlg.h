// The About box: the program's name, version and build, a link to the product's web site, a
// notice line with the current year and the credits. A borderless button in its top-left
// corner, which shows only a frame while the pointer is over it, opens the puzzle
// (CBlackOutDlg). A plain dialog without skin. User-interface thread only.
#pragma once

#include <QDialog>

#include "platform/CString.h"

class CLinkLabel;
class CSkinButton;
class QLabel;
class QPushButton;
class QTextEdit;

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    // The build text whose first word is the version and the rest the build's date and time.
    static constexpr const char* kBuildText = "2.0.2 2007-01-16 22:50:18";
    static constexpr const char* kWebAddress = "https://jukovant.example.net";

    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // Two lines: "Jukovant version <version>" and " build <date and time>".
    static CString versionText(const CString& build);
    static CString noticeText(int year);

    // Opens the puzzle modally with the About box as its parent.
    void OnHiddenButton();

    CSkinButton* hiddenButton() const { return hiddenButton_; }
    CLinkLabel* webLink() const { return webLink_; }

private:
    void OnInitDialog();

    CSkinButton* hiddenButton_;
    QTextEdit* versionEdit_;
    CLinkLabel* webLink_;
    QLabel* notice_;
    QPushButton* okButton_;
};
