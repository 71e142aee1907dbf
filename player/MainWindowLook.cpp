#include "player/MainWindowLook.h"

#include "controls/window/AppMessages.h"
#include "controls/window/WinMapping.h"
#include "player/MainControls.h"
#include "util/Logger.h"

MainWindowLook::MainWindowLook(MainWindowControls& controls, Skin& skin, JVConfig& settings,
                               CWnd& window)
    : controls_(controls), skin_(skin), settings_(settings), window_(window) {}

void MainWindowLook::applyFonts() {
    ScopeTrace trace("setFont");
    for (CSkinListBox* list : controls_.allLists()) {
        list->useParentFont();
        list->setFont(settings_.getFontTitles());
    }
    for (CSkinLabel* label : controls_.titles()) {
        label->useParentFont();
        label->setFont(settings_.getFontColHdr());
    }
    controls_.searchEdit()->setFont(fontFromLogFont(*settings_.getFontColHdr()));
    for (CSkinLabel* label :
         {controls_.positionLabel(), controls_.statusLabel(), controls_.searchLabel()}) {
        label->useParentFont();
        label->setFont(settings_.getFontPanel());
    }
}

void MainWindowLook::applyColours(COLORREF panelKey) {
    ScopeTrace trace("setColors");
    auto colour = [this](const char* key, COLORREF defaultValue = 0) {
        return static_cast<COLORREF>(skin_.number(key, defaultValue));
    };
    auto flag = [this](const char* key) { return skin_.number(key, 0) != 0 ? 1 : 0; };
    JVConfig& s = settings_;
    for (CSkinLabel* label : controls_.titles())
        label->setColors(s.getColorFgColHdr(), s.getColorBgColHdr(), colour("Color3dColHdrInUL"),
                         colour("Color3dColHdrInLR"), colour("Color3dColHdrOutUL"),
                         colour("Color3dColHdrOutLR"), flag("3dColHdrs"));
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
    controls_.statusLabel()->scrollEnabled = TRUE;
    controls_.searchLabel()->scrollEnabled = TRUE;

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
        button->usePictures(skin_.picture(file + "In.bmp"), panelKey,
                            skin_.picture(file + "Hover.bmp"), panelKey,
                            skin_.picture(file + "Out.bmp"), panelKey, file);
        button->useParentBackground(TRUE);
        button->setFocusAsHover(0);
    }
    for (UINT id : {ctl::kMinimizeButton, ctl::kMaximizeButton, ctl::kExitButton,
                    ctl::kRestoreButton, ctl::kStopButton, ctl::kPlayButton, ctl::kPauseButton})
        controls_.button(id)->setAlign(3, TRUE);
    controls_.volumeSlider()->setBitmaps(skin_.picture("ButtonVolumeBackground.bmp"), panelKey,
                                         skin_.picture("ButtonVolumeKnob.bmp"), panelKey);
    controls_.positionSlider()->setBitmaps(skin_.picture("ButtonProgressBackground.bmp"), panelKey,
                                           skin_.picture("ButtonProgressKnob.bmp"), panelKey);
    controls_.positionSlider()->setHorizontal(TRUE);
}

// Each button and slider posts its own message while the pointer is over it; the window
// shows the matching hint.
void MainWindowLook::applyHoverNotices() {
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

void MainWindowLook::applyScrollPictures() {
    const char* names[4] = {"ScrollUpArrow.bmp", "ScrollDownArrow.bmp", "ScrollButton.bmp",
                            "ScrollBackground.bmp"};
    const QImage pictures[4] = {skin_.picture(names[0]), skin_.picture(names[1]),
                                skin_.picture(names[2]), skin_.picture(names[3])};
    for (CSkinListBox* list : controls_.allLists()) list->useScrollPictures(true, pictures, names);
}
