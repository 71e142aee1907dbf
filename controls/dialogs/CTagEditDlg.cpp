/*
 * Shows the tag values of a library entry beside editable copies and gathers the differences into
 * a CSong. DoModal fills the rows through OnInitDialog, which opens more of them with each level,
 * and then runs the loop. OnOK reads both columns back from the widgets, so the old column is data
 * as well as display: rows the level leaves blank compare empty with empty and count as unchanged.
 * collectEdits decides the outcome, and pressing Next without a change ends like a cancel.
 */
#include "controls/dialogs/CTagEditDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "JVTag/GenreTable.h"
#include "JVTag/JVTag.h"
#include "controls/dialogs/CTagViewDlg.h"
#include "controls/widgets/CExtentListBox.h"
#include "controls/window/DesktopFontScale.h"
#include "controls/window/KeyboardDialog.h"
#include "controls/window/SkinScale.h"
#include "platform/CStringList.h"
#include "util/String.h"

namespace {

// Both placeholders begin with a space. collectEdits compares them with trimmed text and therefore
// skips it with + 1.
const char* const kAll = " all";
const char* const kUnknown = " unknown";

QString q(const CString& text) {
    return QString::fromUtf8(text.str().c_str());
}
CString c(const QString& text) {
    return CString(text.toUtf8().constData());
}

// field indexes oldEdits_ and newEdits_. The order of kRows is that of the screen only; changes
// are recorded in the order of Field.
struct Row {
    const char* label;
    int field;
    const char* oldId;
    const char* newId;
};
// Rows in the dialog's order, top to bottom.
constexpr Row kRows[] = {
    {"Genre", CTagEditDlg::kGenre, "410", "417"}, {"Artist", CTagEditDlg::kArtist, "411", "405"},
    {"Album", CTagEditDlg::kAlbum, "412", "406"}, {"Track#", CTagEditDlg::kTrack, "415", "408"},
    {"Title", CTagEditDlg::kTitle, "414", "407"}, {"Year", CTagEditDlg::kYear, "413", "409"}};

}  // namespace

// song must not be null, for OnInitDialog reads from it at once; genres may be, and the combo is
// then empty.
CTagEditDlg::CTagEditDlg(CStringArray* genres, SongPtr song, int level, QWidget* parent)
    : QDialog(parent), edits(new CSong), level_(level), song_(std::move(song)), genres_(genres) {
    KeyboardDialog::attach(this);
    setObjectName("161");
    setWindowTitle("Jukovant Tag Edit");
    auto* grid = new QGridLayout;
    searchLabel_ = new QLabel("Search for:", this);
    searchLabel_->setObjectName("356");
    grid->addWidget(searchLabel_, 0, 1);
    grid->addWidget(new QLabel("Change to", this), 0, 2);
    genreCombo_ = new QComboBox(this);
    genreCombo_->setObjectName("417");
    genreCombo_->setEditable(true);
    genreCombo_->setInsertPolicy(QComboBox::NoInsert);
    genreCombo_->setMaxVisibleItems(20);
    // The loop below fills every slot but the genre's, and OnInitDialog tests for that null.
    for (int i = 0; i < kFieldCount; ++i) newEdits_[i] = nullptr;
    int line = 1;
    for (const Row& row : kRows) {
        grid->addWidget(new QLabel(row.label, this), line, 0);
        auto* old = new QLineEdit(this);
        old->setObjectName(row.oldId);
        old->setReadOnly(true);
        oldEdits_[row.field] = old;
        grid->addWidget(old, line, 1);
        if (row.field == kGenre) {
            grid->addWidget(genreCombo_, line, 2);
        } else {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(row.newId);
            newEdits_[row.field] = edit;
            grid->addWidget(edit, line, 2);
        }
        ++line;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    pathEdit_ = new QLineEdit(this);
    pathEdit_->setObjectName("590");
    pathEdit_->setReadOnly(true);
    tagLines_ = new CExtentListBox(this);
    tagLines_->setObjectName("213");
    viewTag_ = new QPushButton("View tag", this);
    viewTag_->setObjectName("416");
    // Push buttons in a QDialog are auto-default, so with the focus this one would take Enter from
    // Next.
    viewTag_->setAutoDefault(false);
    okButton_ = new QPushButton("Next", this);
    okButton_->setObjectName("1");
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton("Cancel", this);
    cancelButton_->setObjectName("2");
    cancelButton_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(pathEdit_);
    layout->addWidget(tagLines_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(viewTag_);
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addWidget(okButton_);
    layout->addLayout(buttons);
    // Larger with the desktop's text at the main window's TV size.
    resize(scaledSize(QSize(520, 420), DesktopFontScale::factor()));

    connect(okButton_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(viewTag_, &QPushButton::clicked, this, [this] { OnViewTag(); });
}

CTagEditDlg::~CTagEditDlg() = default;

int CTagEditDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

int CTagEditDlg::preselectGenre(const CStringArray& names, const CString& text) {
    const int n = names.GetSize();
    if (text.IsEmpty() || n == 0)
        return -1;
    // A pass of its own, so an exact match wins over an earlier entry in other case: for "Rock",
    // the names rock, Rock give row 1.
    for (int i = 0; i < n; ++i)
        if (names[i] == text)
            return i;
    for (int i = 0; i < n; ++i)
        if (names[i].CompareNoCase(text) == 0)
            return i;
    // Visits 1, 2 and so on to n - 1, and then 0. For Pop, Pop-Folk, Rock and the text "po", k = 1
    // tries Pop-Folk first and returns 1, although Pop at 0 begins with it too.
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (names[i].GetLength() >= text.GetLength() &&
            names[i].Left(text.GetLength()).CompareNoCase(text) == 0)
            return i;
    }
    return -1;
}

void CTagEditDlg::OnInitDialog() {
    genreCombo_->setEnabled(false);
    for (QLineEdit* edit : newEdits_)
        if (edit)
            edit->setEnabled(false);
    CString values[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) values[i] = song_->get(kKeys[i], TRUE);
    values[kGenre] = genreName(values[kGenre]);
    const CString path = song_->get("FILE", TRUE);
    pathEdit_->setText(q(path));
    // start is what the new column begins with. It differs from values where the genre, artist or
    // album says " all": that becomes blank, and collectEdits takes a blank there as keeping the
    // old value.
    CString start[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) start[i] = values[i];
    for (int i : {kGenre, kArtist, kAlbum})
        if (values[i] == kAll)
            start[i] = "";

    oldEdits_[kGenre]->setText(q(values[kGenre]));
    // The combo keeps its entries sorted; the same order serves the preselection.
    CStringArray sorted;
    // Sorting a copy leaves the caller's array in its own order. The combo is filled from it, so
    // the index preselectGenre returns is also the combo's row.
    if (genres_)
        for (int i = 0; i < genres_->GetSize(); ++i) sorted.Add((*genres_)[i]);
    if (sorted.GetSize() > 1)
        std::sort(&sorted.ElementAt(0), &sorted.ElementAt(0) + sorted.GetSize(),
                  [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    genreCombo_->clear();
    for (int i = 0; i < sorted.GetSize(); ++i) genreCombo_->addItem(q(sorted[i]));
    const int row = preselectGenre(sorted, start[kGenre]);
    genreCombo_->setCurrentIndex(row);
    // A genre with no match starts blank, and so keeps the old value unless something is typed or
    // picked.
    if (row < 0)
        genreCombo_->setEditText("");

    // The levels add up: an entry opened at level 3 has the genre and artist rows open as well as
    // album and year.
    if (level_ >= 1)
        genreCombo_->setEnabled(true);
    if (level_ >= 2) {
        newEdits_[kArtist]->setEnabled(true);
        newEdits_[kArtist]->setText(q(start[kArtist]));
        oldEdits_[kArtist]->setText(q(values[kArtist]));
    }
    if (level_ >= 3) {
        for (int i : {kAlbum, kYear}) {
            newEdits_[i]->setEnabled(true);
            newEdits_[i]->setText(q(start[i]));
            oldEdits_[i]->setText(q(values[i]));
        }
    }
    tagLines_->hide();
    pathEdit_->hide();
    viewTag_->hide();
    if (level_ >= 4) {
        for (int i : {kTitle, kTrack}) {
            newEdits_[i]->setEnabled(true);
            newEdits_[i]->setText(q(values[i]));
            oldEdits_[i]->setText(q(values[i]));
        }
        tagLines_->show();
        pathEdit_->show();
        viewTag_->show();
        CStringList lines;
        JVTag tag;
        tag.getInfoLines(path, lines);
        for (POSITION pos = lines.GetHeadPosition(); pos;) tagLines_->addString(lines.GetNext(pos));
        searchLabel_->setText("Old value");
    } else {
        // Without the tag lines nothing takes the height: the dialog fits its fields, rather
        // than spreading them down an empty band.
        layout()->activate();
        resize(width(), sizeHint().height());
    }
}

BOOL CTagEditDlg::collectEdits(const CString oldValues[kFieldCount], CString newValues[kFieldCount],
                               CSong& out) {
    for (int i = 0; i < kFieldCount; ++i) String::TrimLR(newValues[i], "");
    // With the old value " all", a blank or "All" turns back into " all" and is no change. Title,
    // year and track are left out, so clearing one of them is recorded as a change to an empty
    // value.
    for (int i : {kGenre, kArtist, kAlbum}) {
        if (newValues[i].IsEmpty() || newValues[i].CompareNoCase(kAll + 1) == 0)
            newValues[i] = oldValues[i];
    }
    BOOL changed = FALSE;
    for (int i = 0; i < kFieldCount; ++i) {
        if (newValues[i] == oldValues[i])
            continue;
        // An empty field shows the placeholder; left as it is, it stays empty.
        if (oldValues[i] == kUnknown && newValues[i] == kUnknown + 1)
            continue;
        out.set(kKeys[i], newValues[i]);
        changed = TRUE;
    }
    return changed;
}

// newEdits_[kGenre] is null, so the genre comes from the combo; edits is complete before done()
// ends the loop.
void CTagEditDlg::OnOK() {
    CString oldValues[kFieldCount];
    CString newValues[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) {
        oldValues[i] = c(oldEdits_[i]->text());
        newValues[i] = i == kGenre ? c(genreCombo_->currentText()) : c(newEdits_[i]->text());
    }
    done(collectEdits(oldValues, newValues, *edits) ? QDialog::Accepted : QDialog::Rejected);
}

// The view reads the tag from the song's file, so values typed but not yet accepted do not appear
// in it.
void CTagEditDlg::OnViewTag() {
    CTagViewDlg view(song_, this);
    view.DoModal();
}
