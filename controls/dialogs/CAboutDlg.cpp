#include "controls/dialogs/CAboutDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "controls/dialogs/CBlackOutDlg.h"
#include "controls/widgets/CLinkLabel.h"
#include "controls/widgets/CSkinButton.h"
#include "controls/window/WinMapping.h"
#include "platform/CTime.h"
#include "controls/window/KeyboardDialog.h"

namespace {

constexpr const char* kCredits[] = {
    "Windows and controls: Qt 6",
    "Playback: libmpv, the mpv media player",
    "Tags: libFLAC, libogg and libvorbis, zlib",
};

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    KeyboardDialog::attach(this);
    setWindowTitle(QStringLiteral("About jukovant"));
    setFixedSize(dluX(267), dluY(175));

    hiddenButton_ = new CSkinButton(TRUE, this);
    hiddenButton_->setObjectName("552");
    hiddenButton_->setGeometry(dluRect(0, 0, 20, 18));
    // The puzzle is found with the pointer; Tab passing by would give its button away.
    hiddenButton_->setFocusPolicy(Qt::NoFocus);

    versionEdit_ = new QTextEdit(this);
    versionEdit_->setObjectName("317");
    versionEdit_->setGeometry(dluRect(40, 10, 187, 22));
    versionEdit_->setReadOnly(true);
    versionEdit_->setFrameShape(QFrame::NoFrame);
    versionEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    versionEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    versionEdit_->viewport()->setAutoFillBackground(false);

    webLink_ = new CLinkLabel(this);
    webLink_->setObjectName("315");
    webLink_->setGeometry(dluRect(40, 36, 187, 10));
    webLink_->setStyle(CLinkLabel::kStyleCenter);

    notice_ = new QLabel(this);
    notice_->setObjectName("581");
    notice_->setGeometry(dluRect(10, 52, 247, 10));
    notice_->setAlignment(Qt::AlignCenter);

    auto* credits = new QGroupBox(QStringLiteral("Credits"), this);
    credits->setGeometry(dluRect(10, 68, 247, 74));
    auto* creditLines = new QVBoxLayout(credits);
    for (const char* line : kCredits)
        creditLines->addWidget(new QLabel(QString::fromUtf8(line), credits));
    creditLines->addStretch();

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName("1");
    okButton_->setGeometry(dluRect(108, 152, 50, 14));
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, [this] { done(IDOK); });
    connect(hiddenButton_, &QPushButton::clicked, this, [this] { OnHiddenButton(); });

    OnInitDialog();
}

CAboutDlg::~CAboutDlg() = default;

CString CAboutDlg::versionText(const CString& build) {
    const int blank = build.Find(' ');
    const CString version = blank < 0 ? build : build.Left(blank);
    const CString when = blank < 0 ? CString() : build.Mid(blank + 1);
    return "Jukovant version " + version + "\r\n build " + when;
}

CString CAboutDlg::noticeText(int year) {
    CString text;
    text.Format("Copyright (C) 2005-%d the Jukovant developers", year);
    return text;
}

void CAboutDlg::OnInitDialog() {
    webLink_->setTarget(kWebAddress);
    webLink_->attach();

    // The edit shows line breaks as "\n"; the text itself keeps the pair.
    QString version = toQString(versionText(kBuildText));
    version.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    versionEdit_->setPlainText(version);
    QTextCursor all(versionEdit_->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);

    notice_->setText(toQString(noticeText(CTime::GetCurrentTime().GetYear())));

    hiddenButton_->useParentBackground(TRUE);
    hiddenButton_->setHoverTracking(TRUE, TRUE);
    hiddenButton_->setBorder(TRUE, TRUE);
    hiddenButton_->move(5, 5);
    okButton_->setFocus(Qt::OtherFocusReason);
}

void CAboutDlg::OnHiddenButton() {
    CBlackOutDlg puzzle(this);
    puzzle.exec();
}
