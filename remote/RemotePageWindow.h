// The window of the Remote settings page: the controls and nothing else. Every user action and
// every remote key posted to the window goes to the page object, which holds the behaviour.
// User-interface thread only.
#pragma once

#include <QWidget>
#include <array>

#include "controls/window/CWnd.h"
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

class RemotePageWindow : public QWidget, public CWnd {
public:
    static constexpr int kPortCount = 8;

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

protected:
    LRESULT onAppMessage(const AppMessage& message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTypeColumn();
    QWidget* buildFunctionGroup();

    CConfigIrman& page_;
    QButtonGroup* portButtons_ = nullptr;
    QButtonGroup* modeButtons_ = nullptr;
};
