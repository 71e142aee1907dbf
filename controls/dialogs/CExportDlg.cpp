/*
 * Collects the choices for a tag export and remembers them between showings; it writes no export
 * itself. OnInitDialog loads the stored answers into the public members and from there into the
 * widgets. After that data flows the other way: a changed box or watched edit runs updateControls,
 * which reads the widgets back through readControls and decides whether Export is enabled. OnOK
 * reads everything once more, asks about existing files, stores the answers and closes. The
 * members then hold the result, which options() copies for the opener.
 */
#include "controls/dialogs/CExportDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "config/FolderChooser.h"
#include "controls/window/DesktopFontScale.h"
#include "controls/window/KeyboardDialog.h"
#include "controls/window/SkinScale.h"
#include "platform/CStringList.h"
#include "platform/Paths.h"
#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/Settings.h"
#include "util/SettingsNames.h"
#include "util/String.h"

namespace {

struct BoxInfo {
    const char* id;
    const char* text;
};
// Indexed by CExportDlg::Box, so the rows must stay in the order of that enum: the constructor
// takes row i for checks_[i]. The id becomes the widget's object name, the text its label.
constexpr BoxInfo kBoxes[CExportDlg::kBoxCount] = {
    {"568", "Genre"},       {"569", "Artist"},    {"570", "Album"}, {"571", "Song"},
    {"572", "Track"},       {"573", "Length"},    {"574", "Year"},  {"566", ".csv file?"},
    {"567", ".html file?"}, {"575", "Audio file"}};

// The edits hold QString while the members and settings use CString, so text passes between them
// as UTF-8 in both directions.
CString text(const QLineEdit* edit) {
    return CString(edit->text().toUtf8().constData());
}

}  // namespace

CExportDlg::CExportDlg(QWidget* parent) : QDialog(parent) {
    KeyboardDialog::attach(this);
    setObjectName("272");
    setWindowTitle("Jukovant tag export");
    auto* group = new QGroupBox("Export options", this);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < kBoxCount; ++i) {
        checks_[i] = new QCheckBox(kBoxes[i].text, group);
        checks_[i]->setObjectName(kBoxes[i].id);
        // clicked answers to the user alone; setChecked in OnInitDialog does not emit it, so
        // filling the boxes there does not read half-filled controls back.
        connect(checks_[i], &QCheckBox::clicked, this, [this] { updateControls(); });
    }
    // Fields in two columns, then the kinds of output.
    const int order[] = {kGenre, kArtist, kAlbum, kSong, kTrack, kLength, kYear, kAudioFile};
    // Fills column by column, four rows each: i = 5 (Length) lands in row 1, column 1. The two
    // output kinds then take column 2.
    for (int i = 0; i < 8; ++i) grid->addWidget(checks_[order[i]], i % 4, i / 4);
    grid->addWidget(checks_[kCsv], 0, 2);
    grid->addWidget(checks_[kHtml], 1, 2);

    auto edit = [this](const char* id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(id);
        return e;
    };
    extraKeysEdit_ = edit("593");
    folderEdit_ = edit("576");
    fileEdit_ = edit("577");
    templateEdit_ = edit("578");
    browseButton_ = new QPushButton("Browse", this);
    browseButton_->setObjectName("32771");
    templateBrowse_ = new QPushButton("Browse", this);
    templateBrowse_->setObjectName("32781");
    exportButton_ = new QPushButton("Export", this);
    exportButton_->setObjectName("1");
    exportButton_->setDefault(true);
    cancelButton_ = new QPushButton("Cancel", this);
    cancelButton_->setObjectName("2");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(new QLabel("Additional tag keys to export (comma seperated)", this));
    layout->addWidget(extraKeysEdit_);
    layout->addWidget(new QLabel("Output folder", this));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderEdit_);
    folderRow->addWidget(browseButton_);
    layout->addLayout(folderRow);
    layout->addWidget(new QLabel("Output filename (w/out .ext)", this));
    layout->addWidget(fileEdit_);
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(templateEdit_);
    templateRow->addWidget(templateBrowse_);
    layout->addLayout(templateRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);
    // Larger with the desktop's text at the main window's TV size.
    resize(scaledSize(QSize(420, 330), DesktopFontScale::factor()));

    // The extra keys edit is left out because its text has no say in whether Export is enabled;
    // OnOK reads it.
    for (QLineEdit* e : {folderEdit_, fileEdit_, templateEdit_})
        connect(e, &QLineEdit::textChanged, this, [this] { updateControls(); });
    connect(browseButton_, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(exportButton_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CExportDlg::~CExportDlg() = default;

// Packs by kBoxBits and not by box index, as the two differ from HTML on. Genre, Artist and CSV
// give 1 + 2 + 128 = 131; the audio file box, index 9, adds bit 10, which is 1024.
DWORD CExportDlg::packBits(const BOOL values[kBoxCount]) {
    DWORD bits = 0;
    for (int i = 0; i < kBoxCount; ++i)
        if (values[i])
            bits |= DWORD{1} << kBoxBits[i];
    return bits;
}

// The reverse of packBits: 131 sets Genre, Artist and CSV and clears the rest. Bits without a box,
// such as bit 8, are dropped here and so are gone at the next save.
void CExportDlg::unpackBits(DWORD bits, BOOL values[kBoxCount]) {
    for (int i = 0; i < kBoxCount; ++i) values[i] = (bits >> kBoxBits[i]) & 1;
}

// Static and free of widgets, so the rule depends on its arguments alone. Artist with CSV, a
// folder and a file name passes; ticking HTML as well with an empty template fails. Neither the
// folder's existence nor the validity of the name is checked.
bool CExportDlg::exportAllowed(const BOOL values[kBoxCount], const CString& folderText,
                               const CString& fileText, const CString& templateText) {
    bool field = false;
    for (int i : {kGenre, kArtist, kAlbum, kSong, kTrack, kLength, kYear, kAudioFile})
        field = field || values[i];
    return field && (values[kCsv] || values[kHtml]) && !folderText.IsEmpty() &&
           !fileText.IsEmpty() && (!values[kHtml] || !templateText.IsEmpty());
}

CString CExportDlg::defaultFolder() {
    return CString(QDir::homePath().toUtf8().constData()) + "/JukovantExport";
}

CString CExportDlg::defaultTemplate() {
    return platform::resourceDir() + "/JvHtmlTemplate.txt";
}

// The members are reloaded at each call, so a second call on the same object starts from what OnOK
// stored and not from what the widgets last showed.
int CExportDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CExportDlg::OnInitDialog() {
    Settings key;
    folder = key.readText(settings::kExpDir, settings::kExpDirDefault);
    fileName = key.readText(settings::kExpFile, settings::kExpFileDefault);
    htmlTemplate = key.readText(settings::kExpHtmlTmpl, settings::kExpHtmlTmplDefault);
    extraKeys = key.readText(settings::kExpExtraKeys, settings::kExpExtraKeysDefault);
    // An empty stored text counts as no answer and gets the proposal, since Export would stay
    // disabled without a folder or file name. Extra keys may stay empty.
    if (folder.IsEmpty())
        folder = defaultFolder();
    if (fileName.IsEmpty())
        fileName = "JukovantTags";
    if (htmlTemplate.IsEmpty())
        htmlTemplate = defaultTemplate();
    unpackBits(key.readNumber(settings::kExpBools, settings::kExpBoolsDefault), boxes);
    // The CSV box is always disabled, so a stored value without it could never be changed
    // back and would keep Export disabled for good: CSV is always written.
    boxes[kCsv] = TRUE;
    for (int i = 0; i < kBoxCount; ++i) checks_[i]->setChecked(boxes[i] != 0);
    // Each edit's change reads all the controls back, so they are filled first and read once.
    const QSignalBlocker folderQuiet(folderEdit_);
    const QSignalBlocker fileQuiet(fileEdit_);
    const QSignalBlocker templateQuiet(templateEdit_);
    folderEdit_->setText(QString::fromUtf8(folder.str().c_str()));
    fileEdit_->setText(QString::fromUtf8(fileName.str().c_str()));
    templateEdit_->setText(QString::fromUtf8(htmlTemplate.str().c_str()));
    extraKeysEdit_->setText(QString::fromUtf8(extraKeys.str().c_str()));
    showAgain = FALSE;
    updateControls();
}

void CExportDlg::readControls() {
    for (int i = 0; i < kBoxCount; ++i) boxes[i] = checks_[i]->isChecked() ? TRUE : FALSE;
    folder = text(folderEdit_);
    fileName = text(fileEdit_);
    htmlTemplate = text(templateEdit_);
}

// Reads the controls before judging them, so the members match the screen after each change. A
// hidden box keeps its check state, so a stored HTML bit still reaches exportAllowed, options()
// and the next save.
void CExportDlg::updateControls() {
    readControls();
    exportButton_->setEnabled(exportAllowed(boxes, folder, fileName, htmlTemplate));
    checks_[kCsv]->setEnabled(false);
    checks_[kHtml]->hide();
    templateEdit_->hide();
    templateBrowse_->hide();
}

void CExportDlg::OnOK() {
    readControls();
    extraKeys = text(extraKeysEdit_);
    // The path is built by plain joining, so the separator must be there: "/home/user/out" and
    // "Tags" become "/home/user/out/Tags.csv". The folder is stored and handed on with the slash.
    if (!String::endsWith(folder, "/"))
        folder += "/";
    const CString base = folder + fileName;
    const CString csvPath = base + ".csv";
    const CString htmlPath = base + ".htm";
    showAgain = FALSE;
    if (FileUtil::Exists(csvPath) || FileUtil::Exists(htmlPath)) {
        // One question covers both files; when both exist it names the CSV file.
        const CString existing = FileUtil::Exists(csvPath) ? csvPath : htmlPath;
        // An answer of 1 means overwrite; anything else asks the opener for another showing.
        showAgain =
            AppMessageBox("Confirm overwrite?",
                          "The file:\r\n\r\n" + existing + "\r\n" + "\r\nexists. Overwrite?", FALSE,
                          TRUE, 0) == 1
                ? FALSE
                : TRUE;
    }
    // Saved even when overwriting was declined: the repeated DoModal reloads from the settings,
    // and the user's entries would be lost without this.
    Settings key;
    key.writeText(settings::kExpDir, folder);
    key.writeText(settings::kExpFile, fileName);
    key.writeNumber(settings::kExpBools, packBits(boxes));
    key.writeText(settings::kExpHtmlTmpl, htmlTemplate);
    key.writeText(settings::kExpExtraKeys, extraKeys);
    done(QDialog::Accepted);
}

// Esc comes here too, through reject(). It ends with done() because calling reject() would lead
// straight back here.
void CExportDlg::OnCancel() {
    exportWanted = FALSE;
    done(QDialog::Rejected);
}

// A cancelled choice leaves chosen empty and the field as it was. Otherwise setText fires
// textChanged, and updateControls carries the new path into folder and the Export button.
void CExportDlg::OnBrowse() {
    CString chosen;
    if (chooserFactory_) {
        std::unique_ptr<FolderChooser> chooser = chooserFactory_();
        chooser->setStartFolder(folder);
        chooser->setShowFiles(FALSE);
        chooser->setTitle("Set Export folder");
        chooser->DoModal();
        CStringList paths;
        chooser->getSelection(paths);
        if (!paths.IsEmpty())
            chosen = paths.GetHead();
    } else {
        const QString picked = QFileDialog::getExistingDirectory(
            this, "Set Export folder", QString::fromUtf8(folder.str().c_str()));
        chosen = CString(picked.toUtf8().constData());
    }
    if (!chosen.IsEmpty())
        folderEdit_->setText(QString::fromUtf8(chosen.str().c_str()));
}

// Copies the members, not the widgets, so it gives the final answers once OnOK has run, with the
// trailing slash on the folder.
ExportOptions CExportDlg::options() const {
    ExportOptions o;
    o.genre = boxes[kGenre];
    o.artist = boxes[kArtist];
    o.album = boxes[kAlbum];
    o.song = boxes[kSong];
    o.track = boxes[kTrack];
    o.length = boxes[kLength];
    o.year = boxes[kYear];
    o.csv = boxes[kCsv];
    o.html = boxes[kHtml];
    o.audioFile = boxes[kAudioFile];
    o.folder = folder;
    o.fileName = fileName;
    o.templatePath = htmlTemplate;
    o.extraKeys = extraKeys;
    return o;
}
