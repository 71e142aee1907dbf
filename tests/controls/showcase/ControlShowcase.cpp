// Every skinned control in one skinned dialog, drawn from a skin's bitmaps, for people and
// scripts to look at.
//
//   control_showcase --png DIR [--skin DIR]
//       Draws the dialog off screen into DIR/showcase-before.png, then hovers and presses the
//       play button, selects a song, moves the volume slider and lets the marquee run on a
//       driven clock, and draws DIR/showcase-after.png. Exits 1 when a step left no trace in
//       the picture.
//   control_showcase [--skin DIR] [--seconds N]
//       Shows the dialog on the display and prints each reaction of the controls on standard
//       output, one line each ("button hover 30", "button click play", "list select 3",
//       "slider 42", ...), until Esc, the Exit button or N seconds.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "controls/widgets/CExtentListBox.h"
#include "controls/widgets/CLinkLabel.h"
#include "controls/widgets/CPictureView.h"
#include "controls/widgets/CSkinButton.h"
#include "controls/widgets/CSkinDialog.h"
#include "controls/widgets/CSkinLabel.h"
#include "controls/widgets/CSkinListBox.h"
#include "controls/widgets/CSkinSlider.h"
#include "controls/window/AppMessages.h"
#include "controls/window/ManualClock.h"
#include "controls/window/WinMapping.h"

namespace {

// Colour key given to the dialog and with each bitmap of the buttons, the slider and the scroll
// bar.
constexpr COLORREF kKey = RGB(255, 0, 255);
// The hover messages must differ, since the printed number is what tells the controls apart, and
// must stay within WM_APP_HOVER_FIRST and WM_APP_HOVER_LAST, the range onAppMessage reports.
constexpr UINT kHoverPlay = WM_APP_HOVER_FIRST;
constexpr UINT kHoverExit = WM_APP_HOVER_FIRST + 1;
constexpr UINT kHoverVolume = WM_APP_HOVER_FIRST + 2;

// Flushes after each line because standard output is block buffered when it is a pipe, and a
// script waiting for a reaction would otherwise see it late.
void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Builds all controls in its constructor as children of the client area. Clicks and list
// selections are printed from signal handlers; hovering and slider moves arrive as application
// messages and are printed in onAppMessage.
class ShowcaseDialog : public CSkinDialog {
public:
    explicit ShowcaseDialog(const QString& skin) : skin_(skin) {
        setWindowTitle("Jukovant controls");
        setFrameWidth(0);
        resize(760, 420);
        setTransparency(kKey, kKey, FALSE);
        // Has to match the size given to resize above, as the layer is meant to fill the dialog.
        const RECT whole{0, 0, 760, 420};
        addLayerFile(file("BackgroundMain.bmp").c_str(), &whole, 0, "main");
        // RECT holds edges, not a size: this panel is 288 wide and 396 high. The controls on it
        // start at x 24 and are 264 wide, so they end at 288 and leave 12 pixels on either side.
        const RECT panel{12, 12, 300, 408};
        addLayerFile(file("BackgroundLibrary.bmp").c_str(), &panel, 1, "library");
        // Comes after both addLayerFile calls, so that the composed background has the panel as
        // well as the main picture.
        composeBackground();
        QWidget* client = clientArea();

        title_ = new CSkinLabel(client);
        title_->setGeometry(24, 24, 264, 26);
        title_->setColors(RGB(255, 176, 0), RGB(22, 27, 34), RGB(10, 12, 16), RGB(58, 68, 82),
                          RGB(30, 36, 45), RGB(70, 80, 96), FALSE);
        title_->scrollEnabled = TRUE;
        // The text must stay wider than the 264 pixels of the label, because writePictures fails
        // when the title does not scroll.
        title_->setText(
            "Now playing: a title far too long for its label, so that it scrolls "
            "as a marquee",
            0);

        songs_ = new CSkinListBox(0, "songs", FALSE, nullptr, client);
        songs_->setGeometry(24, 60, 264, 200);
        songs_->setColors(RGB(22, 27, 34), RGB(52, 61, 74), RGB(255, 176, 0), RGB(232, 232, 232),
                          RGB(255, 255, 255), RGB(16, 19, 24), FALSE, 0, 0, 0, 0);
        songs_->loadScrollBitmaps(
            0, file("ScrollUpArrow.bmp").c_str(), kKey, file("ScrollDownArrow.bmp").c_str(), kKey,
            file("ScrollButton.bmp").c_str(), kKey, file("ScrollBackground.bmp").c_str(), kKey);
        // Both places marked %1 take the same number, padded to two digits, so 3 gives "03. Song
        // number 03". Forty rows do not fit in 200 pixels, which gives the skinned scroll bar
        // something to do.
        for (int i = 1; i <= 40; ++i)
            songs_->AddString(fromQString(QString("%1. Song number %1").arg(i, 2, 10, QChar('0'))));
        // GetCurSel counts from zero, so a click on the fourth song prints "list select 3".
        QObject::connect(songs_, &CSkinListBox::selChange,
                         [this] { say("list select " + std::to_string(songs_->GetCurSel())); });
        QObject::connect(songs_, &CSkinListBox::dblClk,
                         [this] { say("list double " + std::to_string(songs_->GetCurSel())); });

        extent_ = new CExtentListBox(client);
        extent_->setGeometry(24, 270, 264, 80);
        for (const char* line : {"/music/Artist/Album/01 First.flac",
                                 "/music/A much longer folder name/Second album/02 Second.ogg",
                                 "/music/Other/03 Third.mp3"})
            extent_->addString(line);

        link_ = new CLinkLabel(client);
        link_->setGeometry(24, 362, 264, 24);
        link_->setWindowText("Jukovant on the web");
        link_->setTarget("https://example.org/jukovant");
        link_->attach();
        // The opener is static and so shared by all link labels. It captures nothing, so it stays
        // valid after this dialog is gone, and it prints the address instead of opening it.
        CLinkLabel::setUrlOpener([](const QUrl& url) {
            say("link open " + url.toString().toStdString());
            return true;
        });

        play_ = new CSkinButton(TRUE, client);
        play_->loadBitmaps(file("ButtonPlayIn.bmp").c_str(), kKey,
                           file("ButtonPlayHover.bmp").c_str(), kKey,
                           file("ButtonPlayOut.bmp").c_str(), kKey);
        play_->useParentBackground(FALSE);
        // Only the position is set here; writePictures asks the button for its size rather than
        // assuming one.
        play_->move(320, 24);
        // Names this dialog as the receiver, so the hover message ends up in onAppMessage.
        play_->setHoverNotify(this, kHoverPlay);
        play_->setTooltipText("Play", TRUE);
        QObject::connect(play_, &QPushButton::clicked, [] { say("button click play"); });

        exit_ = new CSkinButton(TRUE, client);
        exit_->loadBitmaps(file("ButtonExitIn.bmp").c_str(), kKey,
                           file("ButtonExitHover.bmp").c_str(), kKey,
                           file("ButtonExitOut.bmp").c_str(), kKey);
        exit_->useParentBackground(FALSE);
        exit_->move(420, 24);
        exit_->setHoverNotify(this, kHoverExit);
        // Prints before accept(), which ends the modal loop in main.
        QObject::connect(exit_, &QPushButton::clicked, [this] {
            say("button click exit");
            accept();
        });

        // This button has no bitmaps, so unlike the other two it needs its own text, colours and
        // size.
        text_ = new CSkinButton(TRUE, client);
        text_->setText("Shuffle");
        text_->setColors(RGB(16, 19, 24), RGB(255, 176, 0), RGB(232, 232, 232), RGB(36, 43, 54),
                         CSkinButton::kSameAsActive, CSkinButton::kSameAsActive);
        text_->setGeometry(520, 40, 96, 32);
        QObject::connect(text_, &QPushButton::clicked, [] { say("button click shuffle"); });

        volume_ = new CSkinSlider(this, client);
        volume_->loadBitmaps(file("ButtonVolumeBackground.bmp").c_str(), kKey,
                             file("ButtonVolumeKnob.bmp").c_str(), kKey);
        volume_->setRange(0, 100, FALSE);
        // Starts low so that the click near the top in writePictures, which must end above 50,
        // moves the knob visibly.
        volume_->setPos(20, FALSE);
        volume_->move(560, 100);
        volume_->setHoverNotify(this, kHoverVolume);

        art_ = new CPictureView(1, client);
        art_->setGeometry(320, 200, 180, 180);
        art_->setBackgroundColor(RGB(22, 27, 34));
        art_->loadFile(CString(file("AlbumArtDefault.bmp").c_str()));
    }

    // These give writePictures access to the controls it drives; the dialog keeps ownership.
    CSkinButton* play() const { return play_; }
    CSkinListBox* songs() const { return songs_; }
    CSkinSlider* volume() const { return volume_; }
    CSkinLabel* title() const { return title_; }

protected:
    // A hover line holds the message number counted from WM_APP and then wParam. A slider line
    // reads the position from the control instead of the message. Printing does not consume
    // anything: every message goes on to CWnd afterwards.
    LRESULT onAppMessage(const AppMessage& m) override {
        if (m.message >= WM_APP_HOVER_FIRST && m.message <= WM_APP_HOVER_LAST)
            say("hover " + std::to_string(m.message - WM_APP) + " " + std::to_string(m.wParam));
        else if (m.message == WM_APP_SLIDER_HORIZONTAL || m.message == WM_APP_SLIDER_VERTICAL)
            say("slider " + std::to_string(volume_->getPos()));
        return CWnd::onAppMessage(m);
    }

private:
    // Returns a temporary string. The callers' c_str() pointers last until the end of the full
    // call expression, so a callee may use them only during the call.
    std::string file(const char* name) const { return QDir(skin_).filePath(name).toStdString(); }

    QString skin_;
    // Plain pointers without a delete: the controls are children of the client area and Qt
    // destroys them with it.
    CSkinLabel* title_;
    CSkinListBox* songs_;
    CExtentListBox* extent_;
    CLinkLabel* link_;
    CSkinButton* play_;
    CSkinButton* exit_;
    CSkinButton* text_;
    CSkinSlider* volume_;
    CPictureView* art_;
};

// Runs several rounds because handling one event can post another, such as a repaint after a state
// change. The fixed count keeps it from looping forever when events keep coming; it does not wait
// for time to pass.
void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Delivers the event straight to the widget, so neither a real pointer nor a display is needed.
// "button" is the one that changed and "held" the state after the change: a release passes
// LeftButton and then NoButton. sendEvent is synchronous and takes no ownership, so the event can
// live on the stack.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    settle();
}

// True at the first pixel that differs. The area is clipped to the first picture, and an area
// wholly outside it counts as unchanged. Both pictures must have the same size, as grabs of one
// dialog do.
bool differs(const QImage& before, const QImage& after, QRect area) {
    area &= before.rect();
    // QRect::bottom() and right() are the last row and column inside the area, hence the inclusive
    // comparisons.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                return true;
    return false;
}

// Controls sit inside the client area, so pos() would be relative to that; mapTo gives the
// coordinates used in a grab of the whole dialog.
QRect inDialog(QWidget* dialog, QWidget* control) {
    return QRect(control->mapTo(dialog, QPoint(0, 0)), control->size());
}

// Takes three pictures, untouched, pressed and final, and compares them control by control. The
// result is the exit code of the program.
int writePictures(const QString& skin, const QString& folder) {
    // Declared before the dialog so that it is there when the controls are created and outlives
    // them.
    ManualClock clock;
    ShowcaseDialog dialog(skin);
    dialog.show();
    settle();
    QDir().mkpath(folder);
    const QImage before = dialog.grab().toImage();
    before.save(QDir(folder).filePath("showcase-before.png"));

    // Hover the play button, press and release it, select the fourth song, jump the volume
    // to a click near its top, and let the marquee run past its pause.
    CSkinButton* play = dialog.play();
    const QPoint middle(play->width() / 2, play->height() / 2);
    mouse(play, QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);
    mouse(play, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
    // Grabbed between press and release, the only time the pressed look exists; this picture is
    // compared but not saved.
    const QImage pressed = dialog.grab().toImage();
    mouse(play, QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);
    // Puts the pointer over the button again after the release, so the final picture shows it
    // hovered.
    mouse(play, QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);

    CSkinListBox* songs = dialog.songs();
    songs->setFocus();
    // Middle of the row with index 3: with rows 20 high this is 70, inside the fourth row from 60
    // to 79. It relies on the list still being scrolled to the top.
    const int row = songs->GetItemHeight() * 3 + songs->GetItemHeight() / 2;
    mouse(songs, QEvent::MouseButtonPress, QPoint(40, row), Qt::LeftButton, Qt::LeftButton);
    mouse(songs, QEvent::MouseButtonRelease, QPoint(40, row), Qt::LeftButton, Qt::NoButton);

    CSkinSlider* volume = dialog.volume();
    // A fifth of the way down should give about 80 of 100, leaving a wide margin over the 50
    // checked below.
    const QPoint nearEnd(volume->width() / 2, volume->height() / 5);
    mouse(volume, QEvent::MouseButtonPress, nearEnd, Qt::LeftButton, Qt::LeftButton);
    mouse(volume, QEvent::MouseButtonRelease, nearEnd, Qt::LeftButton, Qt::NoButton);

    // Moves the driven clock rather than waiting; settle() then lets the resulting repaints happen
    // before the grab.
    clock.advance(5000);
    settle();
    const QImage after = dialog.grab().toImage();
    after.save(QDir(folder).filePath("showcase-after.png"));

    int failures = 0;
    // Counts failures instead of returning at the first, so one run names every control that did
    // not react.
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "control_showcase: %s\n", what);
            ++failures;
        }
    };
    const QRect playArea = inDialog(&dialog, play);
    check(differs(before, pressed, playArea), "the pressed button looks as before");
    // Compared with the pressed picture, since the question is whether the button came up again
    // after the release.
    check(differs(pressed, after, playArea), "the hovered button looks as pressed");
    check(songs->GetCurSel() == 3, "the clicked song is not selected");
    check(differs(before, after, inDialog(&dialog, songs)), "the selection is not drawn");
    check(volume->getPos() > 50, "the slider did not move to the click");
    check(differs(before, after, inDialog(&dialog, volume)), "the knob is drawn where it was");
    // isScrolling() tells only the state of the label; the pixel comparison after it shows that
    // the text really moved.
    check(dialog.title()->isScrolling(), "the marquee does not run");
    check(differs(before, after, inDialog(&dialog, dialog.title())), "the title did not move");
    say("showcase: pictures in " + folder.toStdString());
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QString skin = JV_CLASSIC_SKIN_DIR;
    std::optional<QString> png;
    int seconds = 0;
    for (int i = 1; i < argc; ++i) {
        // An option without a value matches none of the branches below, so "--png" as the last
        // argument prints the usage and exits with 2.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--png") == 0 && hasValue)
            png = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--skin") == 0 && hasValue)
            skin = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue)
            seconds = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: control_showcase [--png DIR] [--skin DIR] [--seconds N]\n");
            return 2;
        }
    }
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. It replaces any value already in the environment.
    if (png)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (png)
        return writePictures(skin, *png);

    ShowcaseDialog dialog(skin);
    // Zero, also what atoi returns for text that is no number, means no time limit. The timer
    // fires inside the loop of exec() below, and having the dialog as context drops it if the
    // dialog is destroyed first.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &dialog, &QDialog::reject);
    say("showcase: ready");
    dialog.exec();
    say("showcase: closed");
    return 0;
}
