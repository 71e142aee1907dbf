/*
 * Builds the display settings page and carries values between its controls and the CConfigDisplay
 * store. createWindow makes the controls and fills them through valuesToControls; a user's edit
 * reaches changed, which marks the store and has fillSample redraw the preview. Colours and the
 * 3-D switches go into the store at once, while previewed fonts go into separate sample copies
 * until controlsToValues writes the real ones. The filling_ flag keeps the page's own filling from
 * counting as an edit. After windowDestroyed the page holds no widgets, and the methods that copy
 * values return early.
 */
#include "controls/settings/CConfigDisplayPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <cstring>

#include "config/CConfigDisplay.h"
#include "controls/widgets/CColorButton.h"
#include "controls/widgets/CFontCombo.h"
#include "controls/widgets/CSkinLabel.h"
#include "controls/widgets/CSkinListBox.h"
#include "controls/window/SkinBlit.h"
#include "controls/window/SkinLayer.h"
#include "controls/window/SkinPictureFile.h"
#include "controls/window/WinMapping.h"
#include "controls/window/WindowCallbacks.h"
#include "platform/CStringList.h"
#include "util/Logger.h"

// When not empty, these names fill the font boxes in place of the installed fonts. They are read
// while the page is built, so they must be set before createWindow.
QStringList CConfigDisplayPage::testFaces;

namespace {

using Colour = COLORREF CConfigDisplay::*;

// The colour rows: Column Headers, Normal, Selected, Focused, Status.
const char* const kRowNames[] = {"Column Headers", "Normal", "Selected", "Focused", "Status"};
// Indexed by colour row together with kRowNames and kBackColours, so the three must keep one
// order. Note the field names: the row "Selected" uses the High colours and the row "Focused" the
// Sel colours.
const Colour kTextColours[] = {&CConfigDisplay::m_colorFgColHdr, &CConfigDisplay::m_colorFgNormal,
                               &CConfigDisplay::m_colorFgHigh, &CConfigDisplay::m_colorFgSel,
                               &CConfigDisplay::m_colorFgPanel};
const Colour kBackColours[] = {&CConfigDisplay::m_colorBgColHdr, &CConfigDisplay::m_colorBgNormal,
                               &CConfigDisplay::m_colorBgHigh, &CConfigDisplay::m_colorBgSel,
                               &CConfigDisplay::m_colorBgPanel};
// The colour row of each font row, and of each 3-D group.
const int kFontColourRow[] = {0, 1, 4};
const int kGroupColourRow[] = {0, 1, 4};
// The 3-D columns left to right: outer and inner top-left, inner and outer bottom-right.
const int kEdgeColumns[] = {CConfigDisplay::OutUL, CConfigDisplay::InUL, CConfigDisplay::InLR,
                            CConfigDisplay::OutLR};

const char* const kSampleRows[] = {
    " all",
    "Little Twisty Big Fun Band",
    "Twisty Little Big Fun Band",
    "Big Fun Little Twisty Band",
    "Fun Big Little Twisty Band",
    "Band O Little Twisty Big Fun Folks",
    "Little Twisty Big Fun Band O Folks",
    "Twisty Fun Big Band O Littles",
    "Xyzzy",
    "Big Little Band O Little Twisties",
    "Plugh",
    "Did you get the memo about the new cover sheets for our TPS Reports?",
    "There is an Easter Egg on the about screen."};

// The page whose status sample shows the text the sample list reports; the list's callback
// slots are plain functions.
CConfigDisplayPage* samplePage = nullptr;

// Does nothing while no page is open, since windowDestroyed and the destructor clear samplePage.
void showInStatusSample(CString text) {
    if (samplePage && samplePage->statusSample())
        samplePage->statusSample()->setText(text, 0);
}

// Built on the first call and kept for the rest of the program, so the pointer handed to a list
// box stays valid however often the page is opened.
WindowCallbacks& sampleCallbacks() {
    static WindowCallbacks callbacks = [] {
        WindowCallbacks made;
        made.setStatus = showInStatusSample;
        made.showMessage = showInStatusSample;
        return made;
    }();
    return callbacks;
}

// Gives the first match in list order, ignoring case, or -1. A longer entry can match too, "10"
// for "1", so a caller that needs the exact text must compare it afterwards.
int firstBeginningWith(const QComboBox* box, const QString& text) {
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QStringList numbers(int from, int to) {
    QStringList list;
    for (int n = from; n <= to; ++n) list << QString::number(n);
    return list;
}

// The sample's backdrop: the skin's library background, keyed on its transparent colour.
class SampleArea : public QWidget {
public:
    using QWidget::QWidget;
    // fillSample sets the picture, mode and key together and then asks for a repaint.
    QImage picture;
    int mode = SkinLayer::kStretch;
    COLORREF key = RGB(253, 253, 253);

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (picture.isNull())
            return;
        QImage canvas(size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the canvas gets the window's colour first; that
        // colour shows wherever the skin picture is not drawn.
        canvas.fill(palette().window().color());
        QImage copy = picture.convertToFormat(QImage::Format_RGB32);
        DrawSkinBitmap(canvas, &copy, 0, 0, width(), height(), copy.width(), copy.height(), mode,
                       TRUE, key, 0);
        painter.drawImage(0, 0, canvas);
    }
};

}  // namespace

CConfigDisplayPage::CConfigDisplayPage(CConfigDisplay& store) : store_(store) {}

// The store must not keep a pointer to a page that is gone. samplePage is cleared only when it
// still points here, because a page opened later may have taken it over.
CConfigDisplayPage::~CConfigDisplayPage() {
    if (window_)
        store_.setWindow(nullptr);
    if (samplePage == this)
        samplePage = nullptr;
}

// Looks for an entry beginning with the height's digits, starting at the second entry and coming
// to the first one last. With "8", "9", "10", a height of -10 gives index 2, and -8 gives index 0
// after the wrap. An empty list skips the loop, so there is no division by zero, and current comes
// back.
int CConfigDisplayPage::sizeEntryFor(const QStringList& entries, int height, int current) {
    const QString digits = QString::number(std::abs(height));
    const int n = static_cast<int>(entries.size());
    for (int k = 0; k < n; ++k) {
        const int i = (k + 1) % n;
        if (entries[i].startsWith(digits))
            return i;
    }
    return current;
}

// Reads the leading number and ignores what follows: "12 pt" gives -12, the negative form by which
// a LOGFONT states character height rather than cell height. Text without a number, "0" and "1601"
// give keep, so a half-typed size does no harm. The bytes need their own variable because end
// points into them.
LONG CConfigDisplayPage::heightFromText(const QString& text, LONG keep) {
    const QByteArray bytes = text.trimmed().toLatin1();
    char* end = nullptr;
    const long value = std::strtol(bytes.constData(), &end, 10);
    if (end == bytes.constData() || value < 1 || value > 1600)
        return keep;
    return -static_cast<LONG>(value);
}

// The pointer leads into the store itself, so writing through it changes the store. The sample
// copies let the preview show a font before the real one is replaced. Any row other than the first
// two gets the panel font.
LOGFONT* CConfigDisplayPage::fontOf(FontRow row, bool sample) const {
    switch (row) {
        case ColHdrRow:
            return sample ? &store_.m_sampleLogFontColHdr : &store_.m_logFontColHdr;
        case NormalRow:
            return sample ? &store_.m_sampleLogFontTitles : &store_.m_logFontTitles;
        default:
            return sample ? &store_.m_sampleLogFontPanel : &store_.m_logFontPanel;
    }
}

QWidget* CConfigDisplayPage::buildColours(QWidget* parent) {
    // One grid for the colours, fonts and 3-D edges, so that each row lines up across both.
    auto* group = new QGroupBox(parent);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(6);
    auto* colourTitle = new QLabel("<b>Text and Backgrounds</b>", group);
    auto* edgeTitle = new QLabel("<b>3D Shadow</b>", group);
    grid->addWidget(colourTitle, 0, 0, 1, 6);
    grid->addWidget(edgeTitle, 0, 7, 1, 5);
    grid->addWidget(new QLabel("Top & Left", group), 1, 8, 1, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel("Bot & Right", group), 1, 10, 1, 2, Qt::AlignCenter);
    // One head for each of the 12 grid columns: 0 the row's name, 1 to 5 colours and font, 6 the
    // dividing line, 7 the 3-D switch, 8 to 11 the edge colours. Empty heads get no label. The
    // widgets added below rely on these column numbers.
    const char* heads[] = {"", "Text", "Back\nGrnd", "Bold", "Size", "Font",
                           "", "On",   "Out",        "In",   "In",   "Out"};
    for (int c = 0; c < 12; ++c) {
        if (*heads[c])
            grid->addWidget(new QLabel(heads[c], group), 2, c, Qt::AlignBottom | Qt::AlignHCenter);
    }
    auto* line = new QFrame(group);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 0, 6, 3 + kColourRows, 1);
    constexpr int kFirstRow = 3;
    for (int row = 0; row < kColourRows; ++row) {
        grid->addWidget(new QLabel(kRowNames[row], group), row + kFirstRow, 0);
        text_[row] = new CColorButton(group);
        back_[row] = new CColorButton(group);
        grid->addWidget(text_[row], row + kFirstRow, 1);
        grid->addWidget(back_[row], row + kFirstRow, 2);
        for (CColorButton* button : {text_[row], back_[row]})
            QObject::connect(button, &CColorButton::colorChosen, [this] { sampleChanged(); });
    }
    // The three font rows share grid lines with the colour rows 0, 1 and 4; "Selected" and
    // "Focused" have no font of their own.
    for (int f = 0; f < kFontRows; ++f) {
        const int row = kFontColourRow[f] + kFirstRow;
        bold_[f] = new QCheckBox(group);
        size_[f] = new QComboBox(group);
        size_[f]->setEditable(true);
        size_[f]->addItems(numbers(kMinSize, kMaxSize));
        size_[f]->setFixedWidth(dluX(42));
        face_[f] = new CFontCombo(group);
        face_[f]->setMinimumWidth(dluX(80));
        if (testFaces.isEmpty())
            face_[f]->fillFonts();
        else
            face_[f]->fillFaces(testFaces, testFaces);
        grid->addWidget(bold_[f], row, 3, Qt::AlignCenter);
        grid->addWidget(size_[f], row, 4);
        grid->addWidget(face_[f], row, 5);
        // The signals are connected after the boxes have been filled, so filling them here does
        // not count as an edit.
        QObject::connect(bold_[f], &QCheckBox::clicked, [this] { changed(); });
        QObject::connect(size_[f], &QComboBox::currentTextChanged, [this] { changed(); });
        QObject::connect(face_[f], &QComboBox::currentTextChanged, [this] { changed(); });
        QObject::connect(face_[f], &CFontCombo::focused, [this] { sampleChanged(); });
    }
    for (int g = 0; g < CConfigDisplay::kGroups; ++g) {
        const int row = kGroupColourRow[g] + kFirstRow;
        edgesOn_[g] = new QCheckBox(group);
        grid->addWidget(edgesOn_[g], row, 7, Qt::AlignCenter);
        // clicked comes from the user and not from setChecked, so valuesToControls can set the box
        // without running this. The switch is stored before enable3dPickers, which reads it from
        // the store. The pointers must stand in the order of the groups.
        QObject::connect(edgesOn_[g], &QCheckBox::clicked, [this, g](bool on) {
            int* const switches[] = {&store_.m_3dColHdrs, &store_.m_3dDataWindows,
                                     &store_.m_3dStatus};
            *switches[g] = on ? 1 : 0;
            enable3dPickers();
            changed();
        });
        for (int c = 0; c < 4; ++c) {
            auto* button = new CColorButton(group);
            // The button is stored by group and edge constant, but placed by its column on screen.
            // kEdgeColumns translates between the two, so the columns can be rearranged without
            // disturbing the order in which colours are stored.
            edges_[g * 4 + kEdgeColumns[c]] = button;
            grid->addWidget(button, row, c + 8);
            QObject::connect(button, &CColorButton::colorChosen, [this] { sampleChanged(); });
        }
    }
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(kFirstRow + kColourRows, 1);
    return group;
}

QWidget* CConfigDisplayPage::buildSample(QWidget* parent) {
    auto* group = new QGroupBox("Sample", parent);
    auto* layout = new QVBoxLayout(group);
    auto* area = new SampleArea(group);
    sampleArea_ = area;
    // The sample draws the skin's fonts at their own size, whatever size the page's own text
    // is drawn at: its room is in the desktop's own dialog units.
    area->setFixedWidth(ownDluX(120));
    area->setMinimumHeight(ownDluY(120));
    auto* inner = new QVBoxLayout(area);
    inner->setContentsMargins(10, 10, 10, 10);
    inner->setSpacing(0);
    colHdrSample_ = new CSkinLabel(area);
    colHdrSample_->setFixedHeight(ownDluY(17));
    listSample_ = new CSkinListBox(1, "SamplePlaylist", 1, &sampleCallbacks(), area);
    listSample_->setFixedHeight(ownDluY(43));
    statusSample_ = new CSkinLabel(area);
    statusSample_->setFixedHeight(ownDluY(17));
    statusSample_->scrollEnabled = TRUE;
    // Selecting a row shows its text in the status sample, which gives a scrolling label something
    // to display. A negative result from GetText means there is no text to show, and the label
    // keeps what it has.
    QObject::connect(listSample_, &CSkinListBox::selChange, [this] {
        CString row;
        if (listSample_->GetText(listSample_->GetCurSel(), row) >= 0)
            statusSample_->setText(row, 0);
    });
    inner->addWidget(colHdrSample_);
    inner->addWidget(listSample_);
    inner->addSpacing(5);
    inner->addWidget(statusSample_);
    inner->addStretch(1);
    layout->addWidget(area);
    return group;
}

QWidget* CConfigDisplayPage::createWindow(QWidget* parent) {
    window_ = new QWidget(parent);
    // Set before the sample list is built, so that anything the list reports through its callbacks
    // finds this page.
    samplePage = this;
    auto* layout = new QVBoxLayout(window_);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Skin", window_));
    skins_ = new QComboBox(window_);
    skins_->setMinimumWidth(dluX(64));
    top->addWidget(skins_);
    top->addSpacing(12);
    top->addWidget(new QLabel("Restore default skin settings", window_));
    auto* restoreButton = new QPushButton("Restore", window_);
    // In a dialog, Qt would otherwise let Enter press this button, and finishing an entry in a box
    // could restore the skin.
    restoreButton->setAutoDefault(false);
    top->addWidget(restoreButton);
    top->addStretch(1);
    layout->addLayout(top);

    auto* groups = new QHBoxLayout;
    groups->addWidget(buildColours(window_), 1);
    groups->addWidget(buildSample(window_));
    layout->addLayout(groups);

    auto* bottom = new QHBoxLayout;
    auto* marginText = new QLabel(
        "Margin width in pixels. May be useful when maximizing Jukovant if edges are lost off "
        "of display.",
        window_);
    marginText->setWordWrap(true);
    marginText->setFixedWidth(dluX(116));
    margin_ = new QComboBox(window_);
    margin_->setEditable(true);
    margin_->addItems(numbers(kMinMargin, kMaxMargin));
    // Only widths the skin check accepts can be typed: a stored 0 made the skin unusable.
    margin_->setValidator(new QIntValidator(kMinMargin, 1600, margin_));
    margin_->setFixedWidth(dluX(42));
    bottom->addWidget(marginText);
    bottom->addWidget(margin_, 0, Qt::AlignTop);
    bottom->addSpacing(24);
    // How large the main window draws its text and pictures; Automatic grows them with the
    // window's height when it is maximized or full screen (F11), for reading from the sofa.
    auto* scaleText = new QLabel("&Text size", window_);
    textScale_ = new QComboBox(window_);
    for (const CConfigDisplay::TextScaleChoice& choice : CConfigDisplay::textScaleChoices())
        textScale_->addItem(choice.name, choice.value);
    scaleText->setBuddy(textScale_);
    bottom->addWidget(scaleText, 0, Qt::AlignTop);
    bottom->addWidget(textScale_, 0, Qt::AlignTop);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    layout->addStretch(1);

    // activated is sent for a choice by the user, not for setCurrentIndex, so selectSkinName can
    // move the box without switching skins again.
    QObject::connect(skins_, &QComboBox::activated,
                     [this](int index) { selectSkin(skins_->itemText(index)); });
    QObject::connect(restoreButton, &QPushButton::clicked, [this] { restore(); });
    // Margin and text size do not appear in the sample, so these boxes mark the store and report
    // the change without going through changed and a redraw.
    for (QComboBox* box : {margin_, textScale_}) {
        QObject::connect(box, &QComboBox::currentTextChanged, [this] {
            if (filling_)
                return;
            store_.setChanged(1);
            if (modified)
                modified();
        });
    }

    store_.setWindow(this);
    // The name is remembered before the user can pick another skin, because onCancel returns to
    // it. The change flag is cleared last, so that nothing done while filling the page leaves it
    // marked as edited.
    skinAtOpen_ = store_.m_skinName;
    fillSkins();
    valuesToControls();
    store_.setChanged(0);
    return window_;
}

// The widgets are destroyed with the window, so every pointer to them is dropped here. The null
// window_ is what makes later calls to valuesToControls, controlsToValues or fillSample return at
// once.
void CConfigDisplayPage::windowDestroyed() {
    store_.setWindow(nullptr);
    if (samplePage == this)
        samplePage = nullptr;
    window_ = nullptr;
    skins_ = margin_ = nullptr;
    text_.fill(nullptr);
    back_.fill(nullptr);
    edges_.fill(nullptr);
    edgesOn_.fill(nullptr);
    bold_.fill(nullptr);
    size_.fill(nullptr);
    face_.fill(nullptr);
    sampleArea_ = nullptr;
    colHdrSample_ = statusSample_ = nullptr;
    listSample_ = nullptr;
}

bool CConfigDisplayPage::onApply() {
    store_.OnOK();
    // Applying moves the point that Cancel returns to: a skin applied here stays after a later
    // Cancel.
    skinAtOpen_ = store_.m_skinName;
    return true;
}

void CConfigDisplayPage::onCancel() {
    // A skin picked in the box was made current at once, its name stored; Cancel takes it back
    // so that the settings are as they were before the sheet was opened.
    if (store_.m_skinName != skinAtOpen_ && !store_.setSkin(skinAtOpen_))
        return;
    // Needed even when the skin is unchanged, because fillSample and the 3-D check boxes have
    // already written colours and switches into the store. If the earlier skin cannot be set
    // again, the function returns before this reload.
    store_.loadSkin();
    store_.setChanged(0);
}

void CConfigDisplayPage::fillSkins() {
    CStringList skins;
    store_.getSkins(skins);
    filling_ = true;
    skins_->clear();
    // GetNext moves pos on and makes it null after the last name, which ends the loop.
    for (POSITION pos = skins.GetHeadPosition(); pos;)
        skins_->addItem(toQString(skins.GetNext(pos)));
    filling_ = false;
}

// Shows the skin in force, also after a refused choice in selectSkin. A name with no match gives
// -1, which leaves the box without a selection.
void CConfigDisplayPage::selectSkinName() {
    filling_ = true;
    skins_->setCurrentIndex(firstBeginningWith(skins_, toQString(store_.m_skinName)));
    filling_ = false;
}

void CConfigDisplayPage::colorsToPickers() {
    for (int row = 0; row < kColourRows; ++row) {
        text_[row]->setColor(store_.*kTextColours[row]);
        back_[row]->setColor(store_.*kBackColours[row]);
    }
    // The twelve colours are three groups of four edges. Pickers and store use the same flat
    // index, so they are copied straight across; colorsFromPickers must do the same in reverse.
    for (int i = 0; i < 12; ++i) edges_[i]->setColor(store_.m_color3d[i]);
}

void CConfigDisplayPage::colorsFromPickers() {
    for (int row = 0; row < kColourRows; ++row) {
        store_.*kTextColours[row] = text_[row]->color;
        store_.*kBackColours[row] = back_[row]->color;
    }
    for (int i = 0; i < 12; ++i) store_.m_color3d[i] = edges_[i]->color;
}

void CConfigDisplayPage::fontsToControls() {
    for (int f = 0; f < kFontRows; ++f) {
        const LOGFONT& font = *fontOf(static_cast<FontRow>(f), false);
        const QString face = QString::fromUtf8(font.lfFaceName);
        const int faceIndex = firstBeginningWith(face_[f], face);
        // A stored font that is not in the list is shown as typed text. fontsFromControls then
        // finds no entry for it and keeps the stored name, so a face missing on this machine is
        // not lost.
        if (faceIndex >= 0)
            face_[f]->setCurrentIndex(faceIndex);
        else
            face_[f]->setEditText(face);
        QStringList entries;
        for (int i = 0; i < size_[f]->count(); ++i) entries << size_[f]->itemText(i);
        const int sizeIndex = sizeEntryFor(entries, font.lfHeight, size_[f]->currentIndex());
        if (sizeIndex >= 0)
            size_[f]->setCurrentIndex(sizeIndex);
        bold_[f]->setChecked(isBold(font));
    }
}

// Writes the sample copies for fillSample and the real fonts for controlsToValues.
void CConfigDisplayPage::fontsFromControls(bool sample) {
    for (int f = 0; f < kFontRows; ++f) {
        LOGFONT& font = *fontOf(static_cast<FontRow>(f), sample);
        const int entry = face_[f]->findText(face_[f]->currentText(), Qt::MatchFixedString);
        // Name and weight change only when the text names a listed face, compared without regard
        // to case, and the list's spelling is stored. While a name is half typed, the font keeps
        // its last face and weight; the size is still taken over.
        if (entry >= 0) {
            const QByteArray face = face_[f]->itemText(entry).toUtf8();
            // The buffer is cleared and its last byte left out of the copy, so the name ends in a
            // zero even when it has to be cut.
            std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
            std::strncpy(font.lfFaceName, face.constData(), sizeof font.lfFaceName - 1);
            font.lfWeight = bold_[f]->isChecked() ? 700 : 400;
        }
        font.lfHeight = heightFromText(size_[f]->currentText(), font.lfHeight);
    }
}

// A disabled picker keeps its colour, and colorsFromPickers still stores it, so switching the
// edges off and on again loses nothing.
void CConfigDisplayPage::enable3dPickers() {
    if (!window_)
        return;
    const int switches[] = {store_.m_3dColHdrs, store_.m_3dDataWindows, store_.m_3dStatus};
    for (int g = 0; g < CConfigDisplay::kGroups; ++g) {
        for (int e = 0; e < CConfigDisplay::kEdges; ++e) edges_[g * 4 + e]->setEnabled(switches[g]);
    }
}

void CConfigDisplayPage::valuesToControls() {
    if (!window_)
        return;
    // Setting the boxes sends the same signals as typing does. Without the flag, the first of them
    // would run changed and copy half-filled controls back into the store.
    filling_ = true;
    colorsToPickers();
    fontsToControls();
    edgesOn_[CConfigDisplay::ColHdr]->setChecked(store_.m_3dColHdrs != 0);
    edgesOn_[CConfigDisplay::Data]->setChecked(store_.m_3dDataWindows != 0);
    edgesOn_[CConfigDisplay::Status]->setChecked(store_.m_3dStatus != 0);
    const int margin = firstBeginningWith(margin_, QString::number(store_.m_borderWidth));
    // The match above goes by leading digits, so the whole text is compared before the entry is
    // used. A width the list does not hold is written into the edit field instead.
    if (margin >= 0 && margin_->itemText(margin) == QString::number(store_.m_borderWidth))
        margin_->setCurrentIndex(margin);
    else
        margin_->setEditText(QString::number(store_.m_borderWidth));
    const int scale = textScale_->findData(store_.m_textScale);
    textScale_->setCurrentIndex(scale >= 0 ? scale : 0);
    // Lowered before selectSkinName, which raises and lowers the flag itself; called any earlier,
    // it would end the protection too soon. The sample is filled by a direct call, since changed
    // did nothing in the meantime.
    filling_ = false;
    selectSkinName();
    enable3dPickers();
    fillSample();
}

void CConfigDisplayPage::controlsToValues() {
    if (!window_)
        return;
    colorsFromPickers();
    fontsFromControls(false);
    store_.m_3dColHdrs = edgesOn_[CConfigDisplay::ColHdr]->isChecked() ? 1 : 0;
    store_.m_3dDataWindows = edgesOn_[CConfigDisplay::Data]->isChecked() ? 1 : 0;
    store_.m_3dStatus = edgesOn_[CConfigDisplay::Status]->isChecked() ? 1 : 0;
    bool ok = false;
    const int margin = margin_->currentText().trimmed().toInt(&ok);
    // Checked again although the box has a validator, because unfinished text such as an empty
    // field can still stand in it. The stored width then stays as it was.
    if (ok && margin >= kMinMargin && margin <= 1600)
        store_.m_borderWidth = margin;
    if (textScale_->currentIndex() >= 0)
        store_.m_textScale = textScale_->currentData().toInt();
    // The skin's name stays the one in force: a skin that failed its check was never switched
    // to, and its custom file must not receive this page's values.
}

// The common path for edits that show in the sample. The store is marked and the sample brought up
// to date before modified, a callback that may be unset, tells the owner.
void CConfigDisplayPage::changed() {
    if (filling_ || !window_)
        return;
    store_.setChanged(1);
    fillSample();
    if (modified)
        modified();
}

void CConfigDisplayPage::sampleChanged() {
    changed();
}

void CConfigDisplayPage::selectSkin(const QString& name) {
    if (!window_)
        return;
    // On failure the box goes back to the skin still in force and the other controls are left
    // alone. On success they are all filled again from the store.
    if (!store_.setSkin(fromQString(name))) {
        selectSkinName();
        return;
    }
    valuesToControls();
    store_.setChanged(1);
    if (modified)
        modified();
}

void CConfigDisplayPage::restore() {
    store_.OnRestore();
    // The owner is told only when the store counts as changed after OnRestore.
    if (store_.isModified() && modified)
        modified();
}

void CConfigDisplayPage::fillSample() {
    if (!window_)
        return;
    // The colours go into the store's real fields, but the fonts only into the sample copies. The
    // picker colours must be read first, because the labels and the list below take theirs from
    // the store.
    colorsFromPickers();
    fontsFromControls(true);
    const COLORREF key = store_.m_skinDef.readDWORD("ColorTransparentPanel", 253);
    const COLORREF* edges = store_.m_color3d;
    using CD = CConfigDisplay;
    auto edge = [edges](int group, int which) { return edges[CD::color3dIndex(group, which)]; };

    colHdrSample_->setFont(&store_.m_sampleLogFontColHdr);
    colHdrSample_->setColors(store_.m_colorFgColHdr, store_.m_colorBgColHdr,
                             edge(CD::ColHdr, CD::InUL), edge(CD::ColHdr, CD::InLR),
                             edge(CD::ColHdr, CD::OutUL), edge(CD::ColHdr, CD::OutLR),
                             store_.m_3dColHdrs);
    colHdrSample_->setText("Artists", 0);

    listSample_->setFont(&store_.m_sampleLogFontTitles);
    // The rows are added once; later refills change the list's look without adding them again.
    if (listSample_->GetCount() == 0) {
        for (const char* row : kSampleRows) listSample_->AddString(row);
    }
    const CString up = store_.skinFile("ScrollUpArrow.bmp", TRUE);
    const CString down = store_.skinFile("ScrollDownArrow.bmp", TRUE);
    const CString thumb = store_.skinFile("ScrollButton.bmp", TRUE);
    const CString track = store_.skinFile("ScrollBackground.bmp", TRUE);
    // The four pictures are handed over as a set. If one is missing, the call is left out and the
    // list keeps the scroll bar it has.
    if (!up.IsEmpty() && !down.IsEmpty() && !thumb.IsEmpty() && !track.IsEmpty())
        listSample_->setScrollBitmaps(up.c_str(), key, down.c_str(), key, thumb.c_str(), key,
                                      track.c_str(), key);
    listSample_->setColors(
        store_.m_colorBgNormal, store_.m_colorBgHigh, store_.m_colorBgSel, store_.m_colorFgNormal,
        store_.m_colorFgHigh, store_.m_colorFgSel, store_.m_3dDataWindows, edge(CD::Data, CD::InUL),
        edge(CD::Data, CD::InLR), edge(CD::Data, CD::OutUL), edge(CD::Data, CD::OutLR));

    statusSample_->setFont(&store_.m_sampleLogFontPanel);
    statusSample_->setColors(store_.m_colorFgPanel, store_.m_colorBgPanel,
                             edge(CD::Status, CD::InUL), edge(CD::Status, CD::InLR),
                             edge(CD::Status, CD::OutUL), edge(CD::Status, CD::OutLR),
                             store_.m_3dStatus);
    // Each refill puts this text back, replacing a row's text that a selection had shown.
    statusSample_->setText("01:30/03:29 Howling Fish by Big Fish Howlers", 0);

    // The cast holds because buildSample puts nothing but a SampleArea into sampleArea_. The old
    // picture is dropped first, so a skin without a background does not show the previous one's. A
    // missing file passes in silence; one that cannot be read is logged.
    auto* area = static_cast<SampleArea*>(sampleArea_);
    area->picture = QImage();
    const CString background = store_.skinFile("BackgroundLibrary.bmp", TRUE);
    if (!background.IsEmpty()) {
        // Read as the main window reads its skin: a regular file only, never waited on.
        CString reason;
        area->picture = SkinPictureFile::read(background, &reason);
        if (area->picture.isNull())
            logger.write("Skin: the picture", background, reason);
    }
    const DWORD type = store_.m_skinDef.readDWORD("BackgroundPanelType", 0);
    // Type 1 draws a frame and 3 tiles; any other value, including the default 0, stretches the
    // picture.
    area->mode = type == 1 ? SkinLayer::kFrame : type == 3 ? SkinLayer::kTile : SkinLayer::kStretch;
    area->key = key;
    area->update();
    listSample_->refresh();
    colHdrSample_->update();
    statusSample_->update();
}
