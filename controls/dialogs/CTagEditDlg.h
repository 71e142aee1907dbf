// The tag edit dialog: the genre, artist, album, title, track and year of the songs behind one
// entry of the library lists, old values beside new ones. The level is the list it was opened
// from (1 genres, 2 artists, 3 albums, 4 songs) and decides which rows can be edited. It only
// collects the changes: after IDOK, `edits` holds the tag key and new value of every changed
// field, and the opener hands it with the song to mdb::MusicLib::preModifyID3, which asks and
// writes. At level 4 it also lists the file's tag lines and offers the tag view.
// User-interface thread only.
#pragma once

#include <QDialog>

#include "library/CSong.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"

class CExtentListBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CTagEditDlg : public QDialog {
    Q_OBJECT
public:
    // The editable rows in the order the changes are recorded.
    enum Field { kGenre, kArtist, kAlbum, kTitle, kYear, kTrack, kFieldCount };
    static constexpr const char* kKeys[kFieldCount] = {"TCON", "TPE1", "TALB",
                                                       "TIT2", "TYER", "TRCK"};

    // genres is the caller's and must live until DoModal returns.
    CTagEditDlg(CStringArray* genres, SongPtr song, int level, QWidget* parent = nullptr);
    ~CTagEditDlg() override;

    // IDOK when at least one field was changed, IDCANCEL otherwise.
    int DoModal();
    void OnInitDialog();
    void OnOK();
    void OnViewTag();

    // Puts into edits the fields whose new value differs from the old one; TRUE when any
    // does. New values are trimmed; an empty or "all" genre, artist or album keeps the old
    // value; an untouched " unknown" placeholder is no change.
    static BOOL collectEdits(const CString oldValues[kFieldCount], CString newValues[kFieldCount],
                             CSong& edits);
    // The combo row to preselect for a genre: an exact match first (then one that differs
    // only in letter case), else the first entry after the first that begins with the text
    // (ignoring case), wrapping round to the first; -1 when none or the text is empty.
    static int preselectGenre(const CStringArray& sortedNames, const CString& text);

    SongPtr edits;

    QComboBox* genreCombo() const { return genreCombo_; }
    QLineEdit* newEdit(int field) const { return newEdits_[field]; }
    QLineEdit* oldEdit(int field) const { return oldEdits_[field]; }
    CExtentListBox* tagLines() const { return tagLines_; }
    QLineEdit* pathEdit() const { return pathEdit_; }
    QPushButton* viewTagButton() const { return viewTag_; }
    QLabel* searchLabel() const { return searchLabel_; }

private:
    QLabel* searchLabel_;
    CExtentListBox* tagLines_;
    QLineEdit* pathEdit_;
    QComboBox* genreCombo_;
    QLineEdit* oldEdits_[kFieldCount];
    // The genre's new value is the combo's; its slot here stays null.
    QLineEdit* newEdits_[kFieldCount];
    QPushButton* viewTag_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    int level_;
    SongPtr song_;
    CStringArray* genres_;
};
