/*
 * Takes the playlist dialog's look from the skin and the settings and places its controls. The two
 * transparent colours come first, since the pictures are fetched with them; colours, fonts and
 * pictures then go into the controls; layout comes last because it measures those fonts and the
 * exit button. The layout step gathers the measurements, has layoutPlaylistDialog turn them into
 * rectangles kept in layout_, and moves the controls there. In the chooser it also composes the
 * background between computing the rectangles and placing the controls, as the title and exit
 * button draw from that bitmap.
 */
#include "controls/dialogs/CPlaylistDlg.h"

#include <QFontMetrics>
#include <algorithm>

#include "config/JVConfig.h"
#include "controls/widgets/CSkinButton.h"
#include "controls/widgets/CSkinLabel.h"
#include "controls/widgets/CSkinListBox.h"
#include "controls/window/MainWindowLink.h"
#include "controls/window/SkinScale.h"

// The playlist dialog's look: the skin's colours, fonts and pictures, and where every control
// stands for the dialog's size.

namespace {

// RECT's right and bottom lie just outside the area, so the plain difference is the size: left 10
// and right 110 give a width of 100, while QRect::right() then reports 109.
QRect qrect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Background modes of the skin pictures: the main picture takes 1 to 3, the panel 1 and 3.
int mainMode(RegistryKey& skin) {
    // The default of all ones becomes -1 after the cast and marks a missing value. Only then is
    // BackgroundType asked, itself 1 when missing. A stored but unusable mode, say 7, does not
    // fall back; it ends as 0.
    int mode = static_cast<int>(skin.readDWORD("BackgroundMainType", static_cast<DWORD>(-1)));
    if (mode == -1)
        mode = static_cast<int>(skin.readDWORD("BackgroundType", 1));
    return mode >= 1 && mode <= 3 ? mode : 0;
}
// Unlike the main picture there is no second value to fall back on, and mode 2 counts as 0.
int panelMode(RegistryKey& skin) {
    const int mode = static_cast<int>(skin.readDWORD("BackgroundPanelType", 0));
    return mode == 1 || mode == 3 ? mode : 0;
}

}  // namespace

void CPlaylistDlg::takeSkinKeys() {
    layeredKey_ = skin().number("ColorTransparentMain", 254);
    panelKey_ = skin().number("ColorTransparentPanel", 253);
    if (!editMode_)
        setTransparency(layeredKey_, panelKey_, TRUE);
}

void CPlaylistDlg::restyle() {
    if (!initialised_)
        return;
    takeSkinKeys();
    // The editor keeps its control colours when the skin changes, but is still laid out again,
    // because the panel border is a length from the skin.
    if (!editMode_)
        applySkinColours();
    layoutControls();
}

void CPlaylistDlg::applySkinColours() {
    RegistryKey& s = skin().definition();
    titleLabel_->setColors(s.readDWORD("OtherColorFg", 0xFFFFFF), s.readDWORD("OtherColorBg", 0), 0,
                           0, 0, 0, FALSE);
    const COLORREF fgHover = s.readDWORD("OtherColorBtnFgHover", 0);
    const COLORREF bgHover = s.readDWORD("OtherColorBtnBgHover", 0x969696);
    const COLORREF fgOut = s.readDWORD("OtherColorBtnFgOut", 0);
    const COLORREF bgOut = s.readDWORD("OtherColorBtnBgOut", 0x969696);
    // The In colours default to the hover pair, so hover has to be read before them.
    const COLORREF fgIn = s.readDWORD("OtherColorBtnFgIn", fgHover);
    const COLORREF bgIn = s.readDWORD("OtherColorBtnBgIn", bgHover);
    const BOOL hover = s.readDWORD("OtherBtnHover", 0) != 0;
    const BOOL border = s.readDWORD("OtherBtn3d", 0) != 0;
    for (CSkinButton* b : {loadButton_, closeButton_, renameButton_, deleteButton_, upButton_,
                           downButton_, saveButton_}) {
        b->setHoverTracking(hover, TRUE);
        b->setBorder(border, TRUE);
        b->setColors(fgHover, bgHover, fgOut, bgOut, fgIn, bgIn);
    }
    // Without settings only the title and the seven buttons have been coloured; fonts, headers,
    // status, lists and the exit button's pictures stay as they were.
    if (!settings_)
        return;
    JVConfig& c = *settings_;
    // The chooser is skinned: at the main window's TV size its fonts and pictures are the
    // skin's at its factor.
    const double scale = currentWindowScale().skin;
    const LOGFONT titles = scaledFont(*c.getFontTitles(), scale);
    const LOGFONT columnHeads = scaledFont(*c.getFontColHdr(), scale);
    namesList_->setFont(&titles);
    songsList_->setFont(&titles);
    namesHeader_->setFont(&columnHeads);
    songsHeader_->setFont(&columnHeads);
    auto picture = [this, scale](const char* name) -> const QImage& {
        return skin().scaledPicture(name, scale, panelKey_, layeredKey_);
    };
    // Fills out in the order InUL, InLR, OutUL, OutLR, with 0 for a missing value. The name is put
    // together from the group: "Status" reads Color3dStatusInUL first.
    auto edges = [&s](const char* group, COLORREF out[4]) {
        const char* names[] = {"InUL", "InLR", "OutUL", "OutLR"};
        for (int i = 0; i < 4; ++i) out[i] = s.readDWORD(CString("Color3d") + group + names[i], 0);
    };
    COLORREF hdr[4], status[4], data[4];
    edges("ColHdr", hdr);
    edges("Status", status);
    edges("Data", data);
    for (CSkinLabel* l : {namesHeader_, songsHeader_})
        l->setColors(c.getColorFgColHdr(), c.getColorBgColHdr(), hdr[0], hdr[1], hdr[2], hdr[3],
                     s.readDWORD("3dColHdrs", 0));
    statusLabel_->setColors(c.getColorFgColHdr(), c.getColorBgColHdr(), status[0], status[1],
                            status[2], status[3], s.readDWORD("3dStatus", 0));
    for (CSkinListBox* list : {namesList_, songsList_}) {
        list->setColors(c.getColorBgNormal(), c.getColorBgHigh(), c.getColorBgSel(),
                        c.getColorFgNormal(), c.getColorFgHigh(), c.getColorFgSel(),
                        s.readDWORD("3dDataWindows", 0), data[0], data[1], data[2], data[3]);
        const char* names[4] = {"ScrollUpArrow.bmp", "ScrollDownArrow.bmp", "ScrollButton.bmp",
                                "ScrollBackground.bmp"};
        // These are QImage copies, which share their pixels with the source, so building the array
        // for both lists costs little.
        const QImage pictures[4] = {picture(names[0]), picture(names[1]), picture(names[2]),
                                    picture(names[3])};
        list->useScrollPictures(true, pictures, names);
    }
    exitButton_->usePictures(picture("ButtonExitIn.bmp"), panelKey_, picture("ButtonExitHover.bmp"),
                             panelKey_, picture("ButtonExitOut.bmp"), panelKey_, "ButtonExit");
}

void CPlaylistDlg::layoutControls() {
    if (!initialised_)
        return;
    // The skin's lengths at the chooser's scale; the editor's at the desktop's.
    const double scale = sizeScale_;
    const int borderWidth = scaledLength(settings_ ? settings_->getBorderWidth() : 0, scale);
    const int borderHorz = scaledLength(settings_ ? settings_->getBorderHorz() : 5, scale);
    const int borderVert = scaledLength(settings_ ? settings_->getBorderVert() : 5, scale);
    PlaylistLayoutInput in;
    in.clientWidth = clientArea()->width();
    in.clientHeight = clientArea()->height();
    in.editMode = editMode_;
    in.borderWidth = borderWidth;
    in.borderHorz = borderHorz;
    in.borderVert = borderVert;
    in.borderPanel = scaledLength(static_cast<int>(skin().number("BorderPanel", 5)), scale);
    const QFontMetrics buttonFont(loadButton_->font());
    // One width serves all seven buttons, taken from the widest of these captions in the load
    // button's font; the up and down buttons simply follow it.
    int buttonWidth = 0;
    for (const char* text : {"Load", "Cancel", "Rename", "Delete", "Save"})
        buttonWidth = std::max(buttonWidth, buttonFont.horizontalAdvance(text));
    // The seven buttons share one row, so they never grow wider than a seventh of it.
    const int rowWidth = in.clientWidth - (editMode_ ? 0 : 2 * (borderWidth + in.borderPanel));
    // Six gaps lie between the seven buttons. With a row of 500 and gaps of 5 the limit is (500 -
    // 30) / 7 = 67, so a caption 60 wide, wanting 76, gets 67.
    buttonWidth = std::min(buttonWidth + 16, (rowWidth - 6 * borderHorz) / 7);
    in.button = SIZE{buttonWidth, buttonFont.height() + 10};
    in.statusHeight =
        std::max(statusLabel_->getLineHeight(), QFontMetrics(statusLabel_->labelFont()).height()) +
        6;
    in.titleText = titleLabel_->textExtent("Playlist Loader ");
    const QSize exitSize = exitButton_->sizeHint();
    in.exitButton = SIZE{exitSize.width(), exitSize.height()};
    in.headerTextHeight = namesHeader_->textExtent("Playlists").cy;
    in.namesWidthPct = namesWidthPct_;
    in.namesNeeded = namesList_->widthForWholeRows();
    layout_ = layoutPlaylistDialog(in);

    // Needs the new layout_.panel, and must run before the title and exit button are given the
    // client bitmap below.
    if (!editMode_)
        composeChooserBackground();

    CSkinButton* buttons[7] = {loadButton_, closeButton_, renameButton_, deleteButton_,
                               upButton_,   downButton_,  saveButton_};
    for (int i = 0; i < 7; ++i) buttons[i]->setGeometry(qrect(layout_.buttons[i]));
    titleLabel_->setGeometry(qrect(layout_.title));
    exitButton_->setGeometry(qrect(layout_.exitButton));
    statusLabel_->setGeometry(qrect(layout_.status));
    namesHeader_->setGeometry(qrect(layout_.namesHeader));
    songsHeader_->setGeometry(qrect(layout_.songsHeader));
    namesList_->setGeometry(qrect(layout_.namesList));
    songsList_->setGeometry(qrect(layout_.songsList));
    if (!editMode_) {
        titleLabel_->setBackgroundFrom(&clientBitmap(), &layout_.title, panelKey_);
        exitButton_->setAlign(3, FALSE);
        exitButton_->useParentBackground(FALSE);
        exitButton_->setBackgroundFrom(&clientBitmap());
    }
    // The lists rebuild their backgrounds last, once they have their new places and the chooser's
    // background is composed.
    for (CSkinListBox* list : {namesList_, songsList_}) {
        list->rebuildBackground();
        list->refresh();
    }
    update();
}

void CPlaylistDlg::composeChooserBackground() {
    // Every layout composes afresh, so the layers of the previous size are dropped first. Without
    // settings the chooser is left with no layers.
    clearLayers();
    if (!settings_)
        return;
    const RECT window{0, 0, width(), height()};
    // A stretched layer is drawn to its place's size whatever the picture's.
    auto layer = [this](const char* name, int mode) -> const QImage& {
        return skin().scaledPicture(name, mode == 0 ? 1 : sizeScale_, panelKey_, layeredKey_);
    };
    // Modes are read from the skin on each call, so a changed skin takes effect at the next
    // layout. They decide both the scale a picture is fetched at and how its layer is added.
    const int main = mainMode(skin().definition());
    const int panel = panelMode(skin().definition());
    addLayerPicture(layer("BackgroundMain.bmp", main), &window, main, "frame");
    addLayerPicture(layer("BackgroundPlaylist.bmp", panel), &layout_.panel, panel, "play panel");
    composeBackground();
}
