// The window of the Remote settings page: the controls and nothing else. Every user action and
// every remote key posted to the window goes to the page object, which holds the behaviour.
//
// The remote walks the page in its own order (RemoteWalker): Up and Down go down the left
// column (the receiver list, Initialize, the port or device, Learn/Test, Key suppress) and then
// down each column of function buttons in turn, one press a function; Left and Right go across
// between the two columns of functions. The Desc fields are no stops for Up and Down (a name is
// typed on a keyboard, whose Tab reaches them).
// User-interface thread only.
#pragma once

#include <QWidget>
#include <array>
#include <vector>

#include "controls/window/CWnd.h"
#include "controls/window/RemoteWalker.h"
#include "remote/RemoteFunction.h"

class CConfigIrman;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class RemotePageWindow : public QWidget, public CWnd, public RemoteWalker {
public:
    static constexpr int kPortCount = 8;
    static constexpr int kRowsPerColumn = 13;

    RemotePageWindow(CConfigIrman& page, QWidget* parent);

    QListWidget* typeList = nullptr;
    QPushButton* initializeButton = nullptr;
    QLabel* statusLabel = nullptr;
    QGroupBox* portGroup = nullptr;
    std::array<QRadioButton*, kPortCount> portRadios{};
    // The device of a Linux input receiver (item data: its path) or the socket of LIRC.
    QGroupBox* deviceGroup = nullptr;
    QComboBox* inputDeviceCombo = nullptr;
    QLineEdit* socketEdit = nullptr;
    QRadioButton* learnRadio = nullptr;
    QRadioButton* testRadio = nullptr;
    QLabel* readLabel = nullptr;
    QLabel* readValue = nullptr;
    QLineEdit* keySuppressEdit = nullptr;
    std::array<QPushButton*, kRemoteFunctionCount> functionButtons{};
    std::array<QLineEdit*, kRemoteFunctionCount> descEdits{};
    std::array<QLabel*, kRemoteFunctionCount> learnedLabels{};

    // Checks the radio of port 1 to 8, or none for 0, without announcing a click.
    void checkPortRadio(int port);
    // Sets the Learn and Test radios without announcing a click.
    void checkModeRadios(bool learn, bool test);
    // Shows the device widget of the type (none for the other types); the list and the text
    // are the page's to fill.
    void showDeviceChoice(bool inputDevices, bool socket);

    // RemoteWalker.
    QWidget* remoteStep(QWidget* focused, NavKey key) override;
    bool isRemoteStop(const QWidget* control) const override;

protected:
    LRESULT onAppMessage(const AppMessage& message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The stops of the remote's walk that can take the focus now, from the top.
    std::vector<QWidget*> walkStops() const;
    // The function whose button or Desc field w is; -1 for another control.
    int functionOf(const QWidget* w) const;
    QWidget* buildTypeColumn();
    QWidget* buildFunctionGroup();

    CConfigIrman& page_;
    QButtonGroup* portButtons_ = nullptr;
    QButtonGroup* modeButtons_ = nullptr;
};
