// The command menu: a small skinned pop-up with one column of ten text buttons that the main
// window shows modally from its Menu button or the remote's Menu key. It ends with the chosen
// button's code, 10 to 19, and the main window carries the command out after it has closed;
// the main window's own Exit commands may end it with 0 (done(0)), on which nothing happens.
//
// While it is shown it is the remote navigation's active window: Up and Down step the focus
// through the buttons and its focus numbers (10 to 19, the codes, wrapping at both ends),
// Select is chooseFocused(), Exit is OnExit() and Menu ends it with kMainMenuCode, on which
// the main window opens its menu button's menu. The focus starts on the first command
// (Shuffle). Enter chooses the focused button, Space clicks it, Tab moves the focus; Esc ends
// the menu as Exit does.
//
// The menu draws with the skin in force (DialogSkin) and, once laid out, dresses itself again
// when the skin changes while it is open. User-interface thread only.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

#include "controls/widgets/CSkinDialog.h"
#include "controls/window/DialogSkin.h"
#include "controls/window/NavTarget.h"
#include "controls/window/NavWindow.h"
#include "util/RegistryKey.h"

class CSkinButton;
struct PlayerCallbacks;

class CCommandMenuDlg : public CSkinDialog, public NavWindow {
    Q_OBJECT

public:
    static constexpr int kButtons = 10;
    static constexpr int kFirstCode = 10;
    static constexpr int kLastCode = 19;
    // Not a button's: the remote's Menu pressed again asks for the menu button's menu.
    static constexpr int kMainMenuCode = 20;
    static constexpr const char* kMeasureText = "Randomize";

    struct Entry {
        int id;
        const char* text;
        int code;
    };
    // Top to bottom, which is also the tab order.
    static constexpr std::array<Entry, kButtons> kEntries{{{390, "Exit", 10},
                                                           {391, "Shuffle", 11},
                                                           {393, "Random", 12},
                                                           {392, "Clear", 13},
                                                           {226, "Save", 14},
                                                           {394, "Load", 15},
                                                           {395, "Pause", 16},
                                                           {396, "Play", 17},
                                                           {397, "Stop", 18},
                                                           {398, "Help", 19}}};

    struct Geometry {
        QSize button;  // every button's size
        QSize window;
        std::array<QPoint, kButtons> places;  // each button's top-left corner, client pixels
    };
    // The menu's size and button places from the extent of the measuring text in the button
    // font and the skin's margins.
    static Geometry layout(QSize textExtent, int borderWidth, int borderPanel, int borderVert);
    // The top-left corner that centres a menu of that size on the parent's window rectangle.
    static QPoint centredOn(const QRect& parent, QSize menu);
    // The fill mode of BackgroundMain.bmp: BackgroundMainType, or BackgroundType when that is
    // -1; 1, 2 and 3 stay, anything else is 0 (stretched).
    static int mainLayerMode(int backgroundMainType, int backgroundType);
    // The fill mode of BackgroundPlaylist.bmp: 1 and 3 stay, anything else is 0.
    static int panelLayerMode(int backgroundPanelType);

    // The focus numbers the remote's Up and Down step; current follows the focus, which
    // starts on the first command.
    struct FocusRing : NavFocusRing {
        FocusRing() : NavFocusRing{kFirstCode, kLastCode, kFirstCode} {}
    };

    // callbacks (not owned) gives the settings whose skin and fonts the menu uses; without
    // settings the menu is drawn plain, with the table's defaults.
    CCommandMenuDlg(QWidget* parent, PlayerCallbacks* callbacks);
    ~CCommandMenuDlg() override;

    // Lays the menu out and runs it; the code of the chosen button, 10 to 19.
    int DoModal();
    // Ends the menu with 10 (Exit).
    void OnExit();
    // Ends the menu with the code of the button that has the focus; 10 when none has.
    void chooseFocused();
    // The remote's Up and Down: the focus moves to the previous (next) button and the ring's
    // number with it, wrapping from first to last and back.
    void focusPrevious();
    void focusNext();

    FocusRing focusRing;

    // NavWindow: the target is the dialog with its button ring; Select chooses the focused
    // button and Exit ends the menu with Exit's code.
    NavTarget* navTarget() override { return &navTarget_; }
    void navSelect() override { chooseFocused(); }
    void navExit() override { OnExit(); }
    void navMenu() override { done(kMainMenuCode); }

    CSkinButton* button(int index) const { return buttons_[static_cast<size_t>(index)]; }
    RegistryKey& skinDef() { return skin_->definition(); }
    const QFont& buttonFont() const { return buttonFont_; }
    // Lays the menu out from the skin as DoModal does before it shows it, the focus on the
    // first command.
    void OnInitDialog();

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DWORD skinValue(const char* name, DWORD defaultValue);
    // The skin's transparency, colours, fonts, pictures and the menu's size and place.
    void dress();
    void stepFocus(bool next);
    // The button that has the dialog's focus; -1 when none has.
    int focusedIndex() const;

    std::array<CSkinButton*, kButtons> buttons_{};
    PlayerCallbacks* callbacks_;
    DialogSkin skin_;
    bool dressed_ = false;
    QFont buttonFont_;
    NavTarget navTarget_;
};
