/*
 * Builds the page's widgets, a column for choosing and setting up the receiver beside a grid of
 * functions, and passes user actions and posted remote keys to the page object. That object is
 * held by reference and must outlive the window. In the other direction, radios are set with their
 * signals held back, so showing a state does not look like a user's action. The remote's walk is
 * worked out anew at each key from what is visible and enabled, so no position is stored.
 */
#include "remote/RemotePageWindow.h"

#include <QButtonGroup>
#include <algorithm>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/window/AppMessages.h"
#include "controls/window/RemoteChoice.h"
#include "remote/CConfigIrman.h"
#include "remote/ReceiverTypes.h"

namespace {

// Sets one radio of an exclusive group while its own signals are blocked. With exclusivity off,
// checking one button does not clear the others, so a caller that moves the check has to clear
// them too, as checkPortRadio does.
void setCheckedQuietly(QButtonGroup* group, QAbstractButton* button, bool checked) {
    const QSignalBlocker blocker(button);
    // An exclusive group never lets its last checked button go.
    group->setExclusive(false);
    button->setChecked(checked);
    group->setExclusive(true);
}

}  // namespace

RemotePageWindow::RemotePageWindow(CConfigIrman& page, QWidget* parent)
    : QWidget(parent), CWnd(this), page_(page) {
    setObjectName("remotePage");
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildTypeColumn());
    layout->addWidget(buildFunctionGroup(), 1);
}

QWidget* RemotePageWindow::buildTypeColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(new QLabel("Remote Receiver type:", column));
    typeList = new QListWidget(column);
    typeList->setObjectName("receiverTypes");
    // Rows are added in table order, so a row number here is the one receiverRow gives for the
    // type.
    for (const ReceiverType& type : receiverTypes()) typeList->addItem(type.name);
    // A row picked is the receiver at once: the remote passes the list rather than walking
    // it, which would start each receiver on the way (and None would end the remote itself).
    RemoteChoice::mark(typeList);
    // The height fits all the rows plus the frame, so the list needs no scrolling. This has to
    // follow the filling, since the row height and count are read from the list.
    typeList->setFixedHeight(typeList->sizeHintForRow(0) * typeList->count() +
                             2 * typeList->frameWidth() + 2);
    // This signal also comes when code changes the current row, not only on a user's pick. Row -1
    // means that no row is current and is not passed on.
    connect(typeList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            page_.OnSelchangeType();
    });
    layout->addWidget(typeList);

    auto* initRow = new QHBoxLayout;
    initializeButton = new QPushButton("Initialize", column);
    connect(initializeButton, &QPushButton::clicked, this, [this] { page_.OnInitialize(); });
    statusLabel = new QLabel("Uninitialized", column);
    statusLabel->setObjectName("status");
    initRow->addWidget(initializeButton);
    initRow->addWidget(statusLabel, 1);
    layout->addLayout(initRow);

    portGroup = new QGroupBox("Irman COM Port", column);
    auto* ports = new QGridLayout(portGroup);
    portButtons_ = new QButtonGroup(this);
    // The button ids are the port numbers, 1 to 8, so idClicked hands the page a port directly.
    // Four radios go in a line: port 6 has i = 5 and lands in row 1, column 1.
    for (int i = 0; i < kPortCount; ++i) {
        portRadios[i] = new QRadioButton(QString::number(i + 1), portGroup);
        ports->addWidget(portRadios[i], i / 4, i % 4);
        portButtons_->addButton(portRadios[i], i + 1);
    }
    connect(portButtons_, &QButtonGroup::idClicked, this,
            [this](int port) { page_.OnPortClicked(port); });
    layout->addWidget(portGroup);

    // One box serves both kinds of device. It starts hidden, and showDeviceChoice decides which of
    // the two widgets appears in it.
    deviceGroup = new QGroupBox(column);
    auto* device = new QVBoxLayout(deviceGroup);
    inputDeviceCombo = new QComboBox(deviceGroup);
    inputDeviceCombo->setObjectName("inputDevices");
    inputDeviceCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    inputDeviceCombo->setMinimumContentsLength(24);
    // activated comes only from the user's choice, so the list can be filled and its row set
    // without calling the page.
    connect(inputDeviceCombo, &QComboBox::activated, this, [this](int index) {
        page_.OnDeviceChosen(inputDeviceCombo->itemData(index).toString());
    });
    socketEdit = new QLineEdit(deviceGroup);
    socketEdit->setObjectName("lircSocket");
    // The path is passed on at Return or when the field loses the focus, not at each character
    // typed.
    connect(socketEdit, &QLineEdit::editingFinished, this,
            [this] { page_.OnDeviceChosen(socketEdit->text()); });
    device->addWidget(inputDeviceCombo);
    device->addWidget(socketEdit);
    deviceGroup->setVisible(false);
    layout->addWidget(deviceGroup);

    auto* modes = new QHBoxLayout;
    learnRadio = new QRadioButton("Learn", column);
    testRadio = new QRadioButton("Test", column);
    modeButtons_ = new QButtonGroup(this);
    modeButtons_->addButton(learnRadio);
    modeButtons_->addButton(testRadio);
    connect(learnRadio, &QRadioButton::clicked, this, [this] { page_.OnLearnClicked(); });
    connect(testRadio, &QRadioButton::clicked, this, [this] { page_.OnTestClicked(); });
    modes->addWidget(learnRadio);
    modes->addWidget(testRadio);
    modes->addStretch(1);
    layout->addLayout(modes);

    auto* readRow = new QHBoxLayout;
    readLabel = new QLabel("Read", column);
    readValue = new QLabel(column);
    readValue->setObjectName("readValue");
    readValue->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    readValue->setMinimumWidth(90);
    readRow->addWidget(readLabel);
    readRow->addWidget(readValue, 1);
    layout->addLayout(readRow);

    auto* suppressRow = new QHBoxLayout;
    suppressRow->addWidget(new QLabel("Key suppress (0-999)", column));
    keySuppressEdit = new QLineEdit(column);
    keySuppressEdit->setObjectName("keySuppress");
    // The validator treats an empty field as unfinished, not as wrong, so the user can clear it
    // and the page can be called while it holds no digits.
    keySuppressEdit->setValidator(new QIntValidator(0, 999, keySuppressEdit));
    keySuppressEdit->setMaxLength(3);
    keySuppressEdit->setFixedWidth(keySuppressEdit->fontMetrics().horizontalAdvance("99999"));
    // The filter reports the focus leaving even when the field is empty, a case in which QLineEdit
    // holds back editingFinished because the validator does not accept the text.
    keySuppressEdit->installEventFilter(this);
    connect(keySuppressEdit, &QLineEdit::textEdited, this,
            [this] { page_.OnKeySuppressChanged(); });
    suppressRow->addWidget(keySuppressEdit);
    suppressRow->addStretch(1);
    layout->addLayout(suppressRow);

    layout->addStretch(1);
    return column;
}

QWidget* RemotePageWindow::buildFunctionGroup() {
    auto* group = new QGroupBox("Learn remote signals", this);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    // Each half takes four grid columns: button, description, learned text and a spacer. Only the
    // first half's spacer, column 3, needs a width, to keep the halves apart.
    for (int half = 0; half < 2; ++half) {
        const int col = half * 4;
        grid->addWidget(new QLabel("Function", group), 0, col);
        grid->addWidget(new QLabel("Desc", group), 0, col + 1);
        if (half == 0)
            grid->setColumnMinimumWidth(3, 12);
    }
    for (int k = 0; k < kRemoteFunctionCount; ++k) {
        // Row 0 holds the headings. Function 15 ("Next") goes to row 1 + 15 % 13 = 3 and column 15
        // / 13 * 4 = 4, the start of the second half.
        const int row = 1 + k % kRowsPerColumn;
        const int col = (k / kRowsPerColumn) * 4;
        functionButtons[k] = new QPushButton(kRemoteFunctionNames[k], group);
        connect(functionButtons[k], &QPushButton::clicked, this,
                [this, k] { page_.OnFunctionButton(k); });
        descEdits[k] = new QLineEdit(group);
        descEdits[k]->setObjectName(QString("desc ") + kRemoteFunctionNames[k]);
        // Narrower than a line edit's own wish, so both halves fit a settings sheet's tab.
        descEdits[k]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        descEdits[k]->setMinimumWidth(descEdits[k]->fontMetrics().averageCharWidth() * 14);
        learnedLabels[k] = new QLabel(group);
        // Room for this text is kept from the start, so the grid does not shift when a label is
        // filled with it.
        learnedLabels[k]->setMinimumWidth(
            learnedLabels[k]->fontMetrics().horizontalAdvance("reading..."));
        grid->addWidget(functionButtons[k], row, col);
        grid->addWidget(descEdits[k], row, col + 1);
        grid->addWidget(learnedLabels[k], row, col + 2);
    }
    // Columns 1 and 5 hold the description fields, which share the spare width equally.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);
    return group;
}

// All eight radios are cleared first, because setCheckedQuietly does not clear the others. A port
// outside 1 to 8 therefore leaves none checked.
void RemotePageWindow::checkPortRadio(int port) {
    for (int i = 0; i < kPortCount; ++i) setCheckedQuietly(portButtons_, portRadios[i], false);
    if (port >= 1 && port <= kPortCount)
        setCheckedQuietly(portButtons_, portRadios[port - 1], true);
}

// Each radio is set by itself, so both can be clear at once, which the exclusive group would not
// allow by clicks.
void RemotePageWindow::checkModeRadios(bool learn, bool test) {
    setCheckedQuietly(modeButtons_, learnRadio, learn);
    setCheckedQuietly(modeButtons_, testRadio, test);
}

void RemotePageWindow::showDeviceChoice(bool inputDevices, bool socket) {
    deviceGroup->setTitle(inputDevices ? "Input device" : "lircd socket");
    inputDeviceCombo->setVisible(inputDevices);
    socketEdit->setVisible(socket);
    deviceGroup->setVisible(inputDevices || socket);
}

std::vector<QWidget*> RemotePageWindow::walkStops() const {
    // Visibility is asked relative to this window, so the walk comes out the same while the page
    // itself is not on screen. A widget inside a hidden or disabled group does not count as
    // usable.
    auto usable = [this](const QWidget* w) { return w->isVisibleTo(this) && w->isEnabled(); };
    // A group of radio buttons is one stop, as for Tab: its checked button, else its first.
    auto groupStop = [](const QButtonGroup* group) -> QWidget* {
        if (QAbstractButton* checked = group->checkedButton())
            return checked;
        return group->buttons().isEmpty() ? nullptr : group->buttons().front();
    };
    std::vector<QWidget*> stops;
    // The order of this list is the order of the walk. Both device widgets are named, and the test
    // below drops the one that is hidden.
    for (QWidget* w : {static_cast<QWidget*>(typeList), static_cast<QWidget*>(initializeButton),
                       portGroup->isVisibleTo(this) ? groupStop(portButtons_) : nullptr,
                       static_cast<QWidget*>(inputDeviceCombo), static_cast<QWidget*>(socketEdit),
                       groupStop(modeButtons_), static_cast<QWidget*>(keySuppressEdit)}) {
        if (w && usable(w))
            stops.push_back(w);
    }
    for (QPushButton* button : functionButtons) {
        if (usable(button))
            stops.push_back(button);
    }
    return stops;
}

int RemotePageWindow::functionOf(const QWidget* w) const {
    for (int k = 0; k < kRemoteFunctionCount; ++k) {
        if (w == functionButtons[k] || w == descEdits[k])
            return k;
    }
    return -1;
}

// Finds where the focus goes for a key, or null when there is no step: at either end of the walk,
// beside the function columns, or for a key other than the four arrows. It only answers and does
// not move the focus itself.
QWidget* RemotePageWindow::remoteStep(QWidget* focused, NavKey key) {
    const int function = functionOf(focused);
    switch (key) {
        case NavKey::kLeft:
        case NavKey::kRight: {
            if (function < 0)
                return nullptr;
            // Right from "Vol Up" (8) gives 21, "Random"; Left gives -5 and is refused. With 26
            // functions in two columns of 13, an index in range is in the same row. From a
            // description field the step also lands on a button.
            const int across = function + (key == NavKey::kRight ? 1 : -1) * kRowsPerColumn;
            const bool sameRow = across >= 0 && across < kRemoteFunctionCount;
            return sameRow && functionButtons[across]->isEnabled() ? functionButtons[across]
                                                                   : nullptr;
        }
        case NavKey::kUp:
        case NavKey::kDown:
            break;
        default:
            return nullptr;
    }
    const std::vector<QWidget*> stops = walkStops();
    // Where the focus stands in the walk: a radio stands for its group's stop, a Desc field
    // just below its button.
    QWidget* at = focused;
    if (auto* radio = qobject_cast<QRadioButton*>(focused)) {
        // This has to choose the same button as groupStop in walkStops, or the search below would
        // not find the focused group.
        for (const QButtonGroup* group : {portButtons_, modeButtons_}) {
            if (group->buttons().contains(radio))
                at = group->checkedButton() ? group->checkedButton() : group->buttons().front();
        }
    }
    if (function >= 0)
        at = functionButtons[function];
    // A control that is no stop at present, such as the description field of a disabled button,
    // has no step up or down.
    const auto found = std::find(stops.begin(), stops.end(), at);
    if (found == stops.end())
        return nullptr;
    if (key == NavKey::kUp) {
        if (function >= 0 && focused == descEdits[function])
            return at;  // from a Desc field up to its own button
        return found == stops.begin() ? nullptr : *(found - 1);
    }
    // From a description field, Down goes to the next function, because at already stands for the
    // field's own button.
    return found + 1 == stops.end() ? nullptr : *(found + 1);
}

// Only the description fields are refused; any other control passes, whether or not it is in the
// walk at the moment.
bool RemotePageWindow::isRemoteStop(const QWidget* control) const {
    return std::find(descEdits.begin(), descEdits.end(), control) == descEdits.end();
}

LRESULT RemotePageWindow::onAppMessage(const AppMessage& message) {
    if (message.message == WM_APP_REMOTE_KEY)
        return page_.OnRemoteMsg(message);
    return 0;
}

// The filter only listens: the base class result lets the event go on to the edit field, which
// still needs it.
bool RemotePageWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == keySuppressEdit && event->type() == QEvent::FocusOut)
        page_.OnKeySuppressKillFocus();
    return QWidget::eventFilter(watched, event);
}
