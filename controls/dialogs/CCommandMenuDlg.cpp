#include "controls/dialogs/CCommandMenuDlg.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include "config/JVConfig.h"
#include "config/PlayerCallbacks.h"
#include "controls/widgets/CSkinButton.h"
#include "controls/window/MainWindowLink.h"
#include "controls/window/SkinScale.h"
#include "controls/window/WinMapping.h"
#include "util/Logger.h"

namespace {

JVConfig* settingsOf(PlayerCallbacks* callbacks) {
    return callbacks && callbacks->getSettings ? callbacks->getSettings() : nullptr;
}

}  // namespace

CCommandMenuDlg::Geometry CCommandMenuDlg::layout(QSize textExtent, int borderWidth,
                                                  int borderPanel, int borderVert) {
    Geometry g;
    g.button = QSize(textExtent.width() + 15, textExtent.height() + 10);
    const int margin = borderWidth + borderPanel;
    const int pitch = g.button.height() + borderVert;
    g.window = QSize(g.button.width() + 2 * margin, kButtons * pitch + 2 * margin);
    for (int i = 0; i < kButtons; ++i)
        g.places[static_cast<size_t>(i)] = QPoint(margin - 3, margin - 3 + borderVert + i * pitch);
    return g;
}

QPoint CCommandMenuDlg::centredOn(const QRect& parent, QSize menu) {
    // Each halving truncates towards zero, as the integer division of the layout always did.
    return QPoint(parent.left() + parent.width() / 2 - menu.width() / 2,
                  parent.top() + parent.height() / 2 - menu.height() / 2);
}

int CCommandMenuDlg::mainLayerMode(int backgroundMainType, int backgroundType) {
    const int mode = backgroundMainType == -1 ? backgroundType : backgroundMainType;
    return mode == 1 || mode == 2 || mode == 3 ? mode : 0;
}

int CCommandMenuDlg::panelLayerMode(int backgroundPanelType) {
    return backgroundPanelType == 1 || backgroundPanelType == 3 ? backgroundPanelType : 0;
}

CCommandMenuDlg::CCommandMenuDlg(QWidget* parent, PlayerCallbacks* callbacks)
    : CSkinDialog(parent), callbacks_(callbacks), skin_(settingsOf(callbacks)) {
    QWidget* client = clientArea();
    for (int i = 0; i < kButtons; ++i) {
        const Entry& entry = kEntries[static_cast<size_t>(i)];
        auto* button = new CSkinButton(TRUE, client);
        button->setObjectName(QString::number(entry.id));
        button->setText(QString::fromUtf8(entry.text));
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->installEventFilter(this);
        const int code = entry.code;
        connect(button, &QPushButton::clicked, this, [this, code] {
            if (code == kFirstCode)
                OnExit();
            else
                done(code);
        });
        buttons_[static_cast<size_t>(i)] = button;
    }
    for (int i = 1; i < kButtons; ++i)
        setTabOrder(buttons_[static_cast<size_t>(i - 1)], buttons_[static_cast<size_t>(i)]);
    navTarget_.setDialog(this, &focusRing);
    connect(&skin_.get(), &Skin::changed, this, [this] {
        if (dressed_)
            dress();
    });
}

CCommandMenuDlg::~CCommandMenuDlg() = default;

DWORD CCommandMenuDlg::skinValue(const char* name, DWORD defaultValue) {
    return skin_->number(name, defaultValue);
}

int CCommandMenuDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CCommandMenuDlg::OnInitDialog() {
    dress();
    // The first command, not Exit, which Esc and the remote's Exit already are.
    buttons_[1]->setFocus(Qt::OtherFocusReason);
    focusRing.current = kEntries[1].code;
}

void CCommandMenuDlg::dress() {
    dressed_ = true;
    JVConfig* settings = settingsOf(callbacks_);
    if (!settings)
        logger.write("CCommandMenuDlg: no settings; the menu is drawn without its skin");

    setTransparency(skinValue("ColorTransparentMain", 254), skinValue("ColorTransparentPanel", 253),
                    TRUE);
    const COLORREF fgOut = skinValue("OtherColorBtnFgOut", 0);
    const COLORREF bgOut = skinValue("OtherColorBtnBgOut", 0x969696);
    const COLORREF fgHover = skinValue("OtherColorBtnFgHover", 0);
    const COLORREF bgHover = skinValue("OtherColorBtnBgHover", 0x969696);
    const COLORREF fgIn = skinValue("OtherColorBtnFgIn", fgHover);
    const COLORREF bgIn = skinValue("OtherColorBtnBgIn", bgHover);
    const BOOL hover = skinValue("OtherBtnHover", 0) != 0;
    const BOOL border3d = skinValue("OtherBtn3d", 0) != 0;
    // At the main window's TV size the menu's font, margins and pictures are the skin's at
    // its factor, as there.
    const double scale = currentWindowScale().skin;
    const int borderPanel = scaledLength(static_cast<int>(skinValue("BorderPanel", 5)), scale);
    const int mainType = static_cast<int>(skinValue("BackgroundMainType", static_cast<DWORD>(-1)));
    const int backgroundType = static_cast<int>(skinValue("BackgroundType", 1));
    const int panelType = static_cast<int>(skinValue("BackgroundPanelType", 0));
    const int borderWidth = settings ? scaledLength(settings->getBorderWidth(), scale) : 0;
    const int borderVert = settings ? scaledLength(settings->getBorderVert(), scale) : 0;

    buttonFont_ =
        settings ? fontFromLogFont(scaledFont(*settings->getFontColHdr(), scale)) : font();
    const QFontMetrics metrics(buttonFont_);
    const QSize extent(metrics.horizontalAdvance(QString::fromUtf8(kMeasureText)),
                       metrics.height());
    const Geometry g = layout(extent, borderWidth, borderPanel, borderVert);
    setFixedSize(g.window);

    const RECT whole{0, 0, g.window.width(), g.window.height()};
    const RECT panel{whole.left + borderWidth, whole.top + borderWidth, whole.right - borderWidth,
                     whole.bottom - borderWidth};
    // A stretched layer is drawn to its place's size whatever the picture's.
    const COLORREF mainKey = skinValue("ColorTransparentMain", 254);
    const COLORREF panelKey = skinValue("ColorTransparentPanel", 253);
    auto layer = [&](const char* name, int mode) -> const QImage& {
        return skin_->scaledPicture(name, mode == 0 ? 1 : scale, panelKey, mainKey);
    };
    const int mainMode = mainLayerMode(mainType, backgroundType);
    const int panelMode = panelLayerMode(panelType);
    clearLayers();
    addLayerPicture(layer("BackgroundMain.bmp", mainMode), &whole, mainMode, "frame");
    addLayerPicture(layer("BackgroundPlaylist.bmp", panelMode), &panel, panelMode, "play panel");
    composeBackground();
    paintBorder();

    for (int i = 0; i < kButtons; ++i) {
        CSkinButton* b = buttons_[static_cast<size_t>(i)];
        b->setHoverTracking(hover, TRUE);
        b->setBorder(border3d, TRUE);
        b->setColors(fgHover, bgHover, fgOut, bgOut, fgIn, bgIn);
        b->setGeometry(QRect(g.places[static_cast<size_t>(i)], g.button));
        b->setFont(buttonFont_);
    }

    if (QWidget* owner = parentWidget())
        move(centredOn(owner->window()->frameGeometry(), g.window));
}

void CCommandMenuDlg::OnExit() {
    done(kFirstCode);
}

int CCommandMenuDlg::focusedIndex() const {
    // The dialog's own focus child, which it keeps while another program is active: remote
    // keys arrive whether or not the jukebox has the keyboard.
    const QWidget* focused = focusWidget();
    for (int i = 0; i < kButtons; ++i) {
        if (focused == buttons_[static_cast<size_t>(i)])
            return i;
    }
    return -1;
}

void CCommandMenuDlg::chooseFocused() {
    const int index = focusedIndex();
    const int code = index < 0 ? kFirstCode : kEntries[static_cast<size_t>(index)].code;
    focusRing.current = code;
    done(code);
}

void CCommandMenuDlg::stepFocus(bool next) {
    const int index = focusedIndex();
    const int to = index < 0 ? 0 : (index + (next ? 1 : kButtons - 1)) % kButtons;
    buttons_[static_cast<size_t>(to)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    focusRing.current += next ? 1 : -1;
    if (focusRing.current > focusRing.last)
        focusRing.current = focusRing.first;
    if (focusRing.current < focusRing.first)
        focusRing.current = focusRing.last;
}

void CCommandMenuDlg::focusPrevious() {
    stepFocus(false);
}

void CCommandMenuDlg::focusNext() {
    stepFocus(true);
}

void CCommandMenuDlg::reject() {
    // Esc and the window's close end the menu as Exit does.
    OnExit();
}

bool CCommandMenuDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseFocused();
            return true;
        }
        if (key == Qt::Key_Escape) {
            OnExit();
            return true;
        }
    }
    return CSkinDialog::eventFilter(watched, event);
}
