// Every tag field of one song's audio file as read-only text, one field a line. Opened from
// the tag edit dialog on the song being edited. A file that cannot be read, a song without a
// path or a file type without a tag handler shows an empty text; the dialog still opens.
// User-interface thread only.
#pragma once

#include <QDialog>

#include "library/CSong.h"
#include "platform/CString.h"

class QPlainTextEdit;

class CTagViewDlg : public QDialog {
    Q_OBJECT
public:
    CTagViewDlg(SongPtr song, QWidget* parent = nullptr);
    ~CTagViewDlg() override;

    int DoModal();
    void OnInitDialog();

    // The tag lines of the song's "FILE"; "" when there are none.
    static CString tagText(const SongPtr& song);

    QPlainTextEdit* textEdit() const { return edit_; }

private:
    QPlainTextEdit* edit_;
    SongPtr song_;
};
