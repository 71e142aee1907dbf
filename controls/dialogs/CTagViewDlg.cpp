/*
 * Shows what JVTag reports about a song's file as read-only text. DoModal asks tagText for the
 * text before it enters the loop, so each call reads the tag again.
 */
#include "controls/dialogs/CTagViewDlg.h"

#include <unistd.h>

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "JVTag/JVTag.h"
#include "controls/window/WinMapping.h"
#include "controls/window/KeyboardDialog.h"

CTagViewDlg::CTagViewDlg(SongPtr song, QWidget* parent)
    : QDialog(parent), edit_(new QPlainTextEdit(this)), song_(std::move(song)) {
    KeyboardDialog::attach(this);
    setObjectName("162");
    setWindowTitle("Tag view");
    edit_->setObjectName("238");
    edit_->setReadOnly(true);
    // A long tag line stays on one row and is reached by scrolling.
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    resize(dluX(262), dluY(201));
}

CTagViewDlg::~CTagViewDlg() = default;

int CTagViewDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CTagViewDlg::OnInitDialog() {
    edit_->setPlainText(QString::fromUtf8(tagText(song_).str().c_str()));
}

// Returns an empty text for a null song, an empty path or a file that cannot be read, so the
// dialog then opens blank instead of failing.
CString CTagViewDlg::tagText(const SongPtr& song) {
    if (!song)
        return CString();
    const CString path = song->get("FILE", FALSE);
    // The mp3 reader describes a file it could not open as an empty tag; such a file shows
    // nothing.
    if (path.IsEmpty() || access(path.c_str(), R_OK) != 0)
        return CString();
    JVTag tag;
    return tag.getInfo(path);
}
