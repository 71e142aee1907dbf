/*
 * Dresses the controls in the skin and the display settings: apply() sets the fonts, then the
 * colours with the button pictures and hover messages, then the scroll bar pictures. Fonts,
 * pictures and the search row's sizes are taken at the factor of scale_; the colours do not depend
 * on it. Because the fonts step resizes the search row and the layout reads the controls' sizes, a
 * new look reaches the layout with the next MainPlacement::place().
 */
#include "player/mainwindow/MainWindowLook.h"

#include <algorithm>

#include "controls/window/AppMessages.h"
#include "controls/window/DesktopFontScale.h"
#include "controls/window/WinMapping.h"
#include "player/mainwindow/MainControls.h"
#include "util/Logger.h"

namespace {

// The search row's own sizes at the skin's size.
constexpr int kSearchEditWidth = 200;
constexpr int kSearchButtonWidth = 60;
constexpr int kSearchHeight = 20;

}  // namespace

MainWindowLook::MainWindowLook(MainWindowControls& controls, Skin& skin, JVConfig& settings,
                               CWnd& window, const TvScale& scale)
    : controls_(controls), skin_(skin), settings_(settings), window_(window), scale_(scale) {}

LOGFONT MainWindowLook::scaledFont(const LOGFONT* font) const {
    // A null font becomes an empty LOGFONT. The leading :: calls the free function, which this
    // method would otherwise hide.
    return ::scaledFont(font ? *font : LOGFONT{}, scale_.factor());
}

// Binds the scale and the main window's see-through colour, so callers give just the name and the
// panel's colour. The reference points to a picture the skin keeps.
const QImage& MainWindowLook::picture(const char* name, COLORREF panelKey) {
    const auto mainKey = static_cast<COLORREF>(skin_.number("ColorTransparentMain", 254));
    return skin_.scaledPicture(name, scale_.factor(), panelKey, mainKey);
}

void MainWindowLook::apply(COLORREF panelKey) {
    applyFonts();
    applyColours(panelKey);
    applyScrollPictures();
}

void MainWindowLook::applyFonts() {
    ScopeTrace trace("setFont");
    // Despite its name this font is for the rows of the lists; their titles use the column head
    // font. MainPlacement::inputAt measures rows, titles and panel text with the same three
    // settings, so a change of font here has to be made there too or the text will not fit its
    // room.
    const LOGFONT titles = scaledFont(settings_.getFontTitles());
    const LOGFONT columnHeads = scaledFont(settings_.getFontColHdr());
    const LOGFONT panel = scaledFont(settings_.getFontPanel());
    for (CSkinListBox* list : controls_.allLists()) {
        list->useParentFont();
        list->setFont(&titles);
    }
    for (CSkinLabel* label : controls_.titles()) {
        label->useParentFont();
        label->setFont(&columnHeads);
    }
    // Set before the height is worked out below, which measures the font the edit has by then.
    controls_.searchEdit()->setFont(fontFromLogFont(columnHeads));
    for (CSkinLabel* label :
         {controls_.positionLabel(), controls_.statusLabel(), controls_.searchLabel()}) {
        label->useParentFont();
        label->setFont(&panel);
    }
    // Their captions keep the desktop's font, grown at the TV size as the desktop's text grows
    // in the other windows (the application's may be scaled for them already); the row is then
    // as high as its edit's font and their captions need, and each button as wide as its
    // longest caption. At the skin's own size the row keeps its own sizes.
    const bool grown = scale_.factor() != 1;
    // A default QFont is the application's font, and it remains the caption font at factor 1.
    QFont caption;
    if (grown)
        caption = DesktopFontScale::scaledDesktopFont(
            DesktopFontScale::desktopFont(), scale_.factor() * TvScale::kDesktopTextGrowth);
    const QFontMetrics captionMetrics(caption);
    // The tallest need wins. If the scale turns 20 into 30 and 6 into 9, a caption font 26 high
    // and an edit font 24 high ask for 30, 35 and 33, and the row becomes 35 high. The edit and
    // the three buttons share this height.
    const int height =
        grown ? std::max({scale_.length(kSearchHeight), captionMetrics.height() + scale_.length(6),
                          QFontMetrics(controls_.searchEdit()->font()).height() + scale_.length(6)})
              : kSearchHeight;
    controls_.searchEdit()->resize(scale_.length(kSearchEditWidth), height);
    const struct {
        CSkinButton* button;
        const char* longest;  // the longest caption it shows
    } buttons[] = {{controls_.searchButton(), "Searching"},
                   {controls_.searchClearButton(), "Clear"},
                   {controls_.searchCloseButton(), "Close"}};
    for (const auto& [button, longest] : buttons) {
        button->setFont(caption);
        // Sized for the longest caption and not the present one, so the search button has room
        // when Search becomes Searching. If that text is 100 wide and the scale turns 12 into 18
        // and 60 into 90, the button gets 118.
        const int fitted = captionMetrics.horizontalAdvance(longest) + scale_.length(12);
        button->resize(grown ? std::max(scale_.length(kSearchButtonWidth), fitted)
                             : kSearchButtonWidth,
                       height);
    }
}

void MainWindowLook::applyColours(COLORREF panelKey) {
    ScopeTrace trace("setColors");
    // A colour the skin does not name is 0, which is black in a COLORREF, unless the call gives
    // another default.
    auto colour = [this](const char* key, COLORREF defaultValue = 0) {
        return static_cast<COLORREF>(skin_.number(key, defaultValue));
    };
    // Turns any value but 0 into 1, so the setters get a plain yes or no whatever number the skin
    // holds.
    auto flag = [this](const char* key) { return skin_.number(key, 0) != 0 ? 1 : 0; };
    JVConfig& s = settings_;
    for (CSkinLabel* label : controls_.titles())
        label->setColors(s.getColorFgColHdr(), s.getColorBgColHdr(), colour("Color3dColHdrInUL"),
                         colour("Color3dColHdrInLR"), colour("Color3dColHdrOutUL"),
                         colour("Color3dColHdrOutLR"), flag("3dColHdrs"));
    // 3dDataWindows also decides the listFrame in MainPlacement::inputAt. Both must read the same
    // key, or the layout would count rows with the wrong frame height.
    for (CSkinListBox* list : controls_.allLists())
        list->setColors(s.getColorBgNormal(), s.getColorBgHigh(), s.getColorBgSel(),
                        s.getColorFgNormal(), s.getColorFgHigh(), s.getColorFgSel(),
                        flag("3dDataWindows"), colour("Color3dDataInUL"), colour("Color3dDataInLR"),
                        colour("Color3dDataOutUL"), colour("Color3dDataOutLR"));
    for (CSkinLabel* label :
         {controls_.positionLabel(), controls_.statusLabel(), controls_.searchLabel()})
        label->setColors(s.getColorFgPanel(), s.getColorBgPanel(), colour("Color3dStatusInUL"),
                         colour("Color3dStatusInLR"), colour("Color3dStatusOutUL"),
                         colour("Color3dStatusOutLR"), flag("3dStatus"));
    // These two can hold text longer than their room. The position label is left out, as the
    // layout reserves its width from a sample text.
    controls_.statusLabel()->scrollEnabled = TRUE;
    controls_.searchLabel()->scrollEnabled = TRUE;

    // The two hover colours are read first because they are also the defaults of the In colours
    // below: a skin that names just the hover pair gets it for both states.
    const COLORREF bgHover = colour("OtherColorBtnBgHover", RGB(150, 150, 150));
    const COLORREF fgHover = colour("OtherColorBtnFgHover");
    for (CSkinButton* button :
         {controls_.searchButton(), controls_.searchCloseButton(), controls_.searchClearButton()}) {
        button->setHoverTracking(flag("OtherBtnHover"), TRUE);
        button->setBorder(flag("OtherBtn3d"), TRUE);
        button->setColors(fgHover, bgHover, colour("OtherColorBtnFgOut"),
                          colour("OtherColorBtnBgOut", RGB(150, 150, 150)),
                          colour("OtherColorBtnFgIn", fgHover),
                          colour("OtherColorBtnBgIn", bgHover));
    }
    applyButtonPictures(panelKey);
    applyHoverNotices();
}

void MainWindowLook::applyButtonPictures(COLORREF panelKey) {
    for (const auto& [id, name] : controls_.pictureButtons()) {
        CSkinButton* button = controls_.button(id);
        const CString file = "Button" + name;
        // The order is the one usePictures takes below, and the In picture at index 0 is the one
        // the other two are compared with.
        const CString names[3] = {file + "In.bmp", file + "Hover.bmp", file + "Out.bmp"};
        // Held as values, since the fallback below may replace them. A QImage copy shares its
        // pixels, so this costs little.
        QImage pictures[3];
        // A picture the skin cannot give is a null QImage of size 0 by 0. Beside a loaded one that
        // counts as a difference in size as well, and the three are then fetched unscaled.
        for (int i = 0; i < 3; ++i) pictures[i] = picture(names[i], panelKey);
        // The skin's room for scaled pictures may run out part way through a button's three,
        // which must share a size: then all three are drawn at their own size.
        if (pictures[1].size() != pictures[0].size() || pictures[2].size() != pictures[0].size())
            for (int i = 0; i < 3; ++i) pictures[i] = skin_.picture(names[i]);
        button->usePictures(pictures[0], panelKey, pictures[1], panelKey, pictures[2], panelKey,
                            file);
        button->useParentBackground(TRUE);
        button->setFocusAsHover(0);
    }
    for (UINT id : {ctl::kMinimizeButton, ctl::kMaximizeButton, ctl::kExitButton,
                    ctl::kRestoreButton, ctl::kStopButton, ctl::kPlayButton, ctl::kPauseButton})
        controls_.button(id)->setAlign(3, TRUE);
    // The sliders are not among the picture buttons, so their pictures are set by name here. The
    // position slider's are filed under Progress, the same word its place in the control box uses.
    controls_.volumeSlider()->setBitmaps(picture("ButtonVolumeBackground.bmp", panelKey), panelKey,
                                         picture("ButtonVolumeKnob.bmp", panelKey), panelKey);
    controls_.positionSlider()->setBitmaps(picture("ButtonProgressBackground.bmp", panelKey),
                                           panelKey, picture("ButtonProgressKnob.bmp", panelKey),
                                           panelKey);
    controls_.positionSlider()->setHorizontal(TRUE);
}

// Each button and slider posts its own message while the pointer is over it; the window
// shows the matching hint.
void MainWindowLook::applyHoverNotices() {
    // n is added to WM_APP, so the exit button posts WM_APP + 0x30. 0x2A and 0x2B are absent here
    // because the sliders take them below: button() would return null for a slider. Two controls
    // with the same number could not be told apart by the window.
    const struct {
        UINT id;
        UINT n;
    } hovers[] = {
        {ctl::kLogoButton, 0x1F},        {ctl::kShuffleButton, 0x20},
        {ctl::kLoadButton, 0x21},        {ctl::kClearButton, 0x22},
        {ctl::kSaveButton, 0x23},        {ctl::kRandomButton, 0x24},
        {ctl::kPlayButton, 0x25},        {ctl::kStopButton, 0x26},
        {ctl::kPauseButton, 0x27},       {ctl::kReverseButton, 0x28},
        {ctl::kForwardButton, 0x29},     {ctl::kMenuButton, 0x2C},
        {ctl::kMinimizeButton, 0x2D},    {ctl::kMaximizeButton, 0x2E},
        {ctl::kRestoreButton, 0x2F},     {ctl::kExitButton, 0x30},
        {ctl::kSearchButton, 0x31},      {ctl::kSearchClearButton, 0x32},
        {ctl::kSearchCloseButton, 0x33},
    };
    for (const auto& hover : hovers)
        controls_.button(hover.id)->setHoverNotify(&window_, WM_APP + hover.n);
    controls_.volumeSlider()->setHoverNotify(&window_, WM_APP + 0x2A);
    controls_.positionSlider()->setHoverNotify(&window_, WM_APP + 0x2B);
}

// Reads the panel's see-through colour itself, with the same key and default as
// MainPlacement::panelKey, so it needs no argument from apply().
void MainWindowLook::applyScrollPictures() {
    const char* names[4] = {"ScrollUpArrow.bmp", "ScrollDownArrow.bmp", "ScrollButton.bmp",
                            "ScrollBackground.bmp"};
    const auto key = static_cast<COLORREF>(skin_.number("ColorTransparentPanel", 253));
    // Same order as names, because useScrollPictures gets both arrays and nothing but the index
    // ties a picture to its name.
    const QImage pictures[4] = {picture(names[0], key), picture(names[1], key),
                                picture(names[2], key), picture(names[3], key)};
    for (CSkinListBox* list : controls_.allLists()) list->useScrollPictures(true, pictures, names);
}
