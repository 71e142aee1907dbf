/*
 * Tests an owner-drawn button that shows one of three pictures, a title, or both, and posts hover
 * messages to another window. Static functions are checked first: the placing of the image, and
 * the choice of image, colours and hover look for a state. The fixture tests then send events
 * straight to a button, compare pixels of a grab and take the posts that the target recorded. A
 * grab also makes the button paint, and painting again must not repeat a post. The last tests load
 * picture files, good and damaged.
 */
#include "controls/widgets/CSkinButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>
#include <memory>

#include "controls/window/AppMessages.h"
#include "controls/window/DIBSection.h"
#include "controls/window/WinMapping.h"
#include "tests/controls/RecordingOwnerWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using Post = RecordingOwnerWindow::Post;

// Pixels of this colour in a picture let the button's background through.
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr UINT kHover = WM_APP + 0x20;
// Each of the three fields carries the message number that the button was given.
constexpr Post kHoverPost{kHover, kHover, kHover};
// The end of a hover is posted under a fixed number, not under the one passed to setHoverNotify.
constexpr Post kHoverEnd{WM_APP_HOVER_FIRST, WM_APP_HOVER_FIRST, WM_APP_HOVER_FIRST};

// The colours differ from one another and from the pictures, so one exact pixel tells which state
// was drawn.
constexpr COLORREF kTextActive = RGB(255, 255, 255);
constexpr COLORREF kBackActive = RGB(40, 40, 40);
constexpr COLORREF kTextNormal = RGB(200, 200, 0);
constexpr COLORREF kBackNormal = RGB(10, 10, 10);

const QRgb kIn = qRgb(220, 0, 0);
const QRgb kHoverImage = qRgb(0, 200, 0);
const QRgb kOut = qRgb(0, 0, 210);

// A picture in the key colour with a solid block of `colour` 2 pixels inside its edges.
QImage picture(QRgb colour, int width = 30, int height = 20) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before the return. In the 30 x 20 default the block covers x 2 to 27 and y 2 to 17.
    QPainter(&image).fillRect(2, 2, width - 4, height - 4, QColor::fromRgb(colour));
    return image;
}

// The event is delivered directly, without the window system, so the button need not be shown and
// a position may lie outside it.
void sendMouse(QWidget& to, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), to.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&to, &event);
}
void moveTo(QWidget& w, QPoint at) {
    sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}
void press(QWidget& w, QPoint at) {
    sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
void release(QWidget& w, QPoint at) {
    sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

QRgb pixelAt(QWidget& w, int x, int y) {
    return w.grab().toImage().pixel(x, y);
}

// Looks for an exact match, so blended edge pixels do not count.
bool holdsColour(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

// Gives each test a fresh 80 x 40 button with known colours and a window that records its hover
// posts. Pictures, and a shown window for the focus, are left to the tests that need them.
class CSkinButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        button = std::make_unique<CSkinButton>(TRUE);
        button->resize(80, 40);
        // The focused pair is told to follow the active pair, so a focused button has the active
        // background unless a test sets other colours.
        button->setColors(kTextActive, kBackActive, kTextNormal, kBackNormal,
                          CSkinButton::kSameAsActive, CSkinButton::kSameAsActive);
        button->setHoverNotify(&target, kHover);
    }
    void loadPictures() {
        ASSERT_EQ(
            button->setBitmaps(picture(kIn), kKey, picture(kHoverImage), kKey, picture(kOut), kKey),
            0);
    }

    // Puts the button into a shown, active window, for the cases that need the keyboard focus.
    void showInWindow() {
        host.resize(200, 100);
        // The parent is set before the window is shown, because showing a window brings up the
        // children it has by then, while a child added later stays hidden until shown itself.
        button->setParent(&host);
        host.show();
        QApplication::setActiveWindow(&host);
        host.activateWindow();
        QCoreApplication::processEvents();
    }

    // Declared first and so destroyed last: the button that posts to it is gone by then.
    RecordingOwnerWindow target;
    QWidget host;  // made before the button, so destroyed after it
    std::unique_ptr<CSkinButton> button;
};

}  // namespace

TEST(CSkinButtonGeometryTest, ImageAlignment) {
    struct Case {
        BYTE align;
        BOOL hasTitle;
        RECT image, caption;
    };
    // An item of 100 x 40, an image of 20 x 10, the image 3 pixels in from the edge.
    const Case cases[] = {
        {0, FALSE, {40, 15, 60, 25}, {0, 0, 100, 40}}, {0, TRUE, {3, 15, 23, 25}, {23, 0, 100, 40}},
        {1, FALSE, {40, 15, 60, 25}, {0, 0, 100, 40}}, {1, TRUE, {40, 3, 60, 13}, {0, 10, 100, 40}},
        {2, FALSE, {40, 0, 60, 10}, {0, 0, 100, 40}},  {2, TRUE, {77, 15, 97, 25}, {3, 0, 74, 40}},
        {3, FALSE, {0, 0, 20, 10}, {0, 0, 100, 40}},   {3, TRUE, {0, 0, 20, 10}, {0, 0, 100, 40}},
    };
    const RECT item{0, 0, 100, 40};
    for (const Case& c : cases) {
        // The caption goes in as the whole item and is narrowed by the call, so it has to be reset
        // for each case.
        RECT caption = item;
        const RECT image =
            CSkinButton::alignImage(c.align, POINT{3, 3}, c.hasTitle, item, caption, 20, 10, 100);
        SCOPED_TRACE(testing::Message() << "align " << int(c.align) << " title " << c.hasTitle);
        EXPECT_EQ(image.left, c.image.left);
        EXPECT_EQ(image.top, c.image.top);
        EXPECT_EQ(image.right, c.image.right);
        EXPECT_EQ(image.bottom, c.image.bottom);
        EXPECT_EQ(caption.left, c.caption.left);
        EXPECT_EQ(caption.top, c.caption.top);
        EXPECT_EQ(caption.right, c.caption.right);
        EXPECT_EQ(caption.bottom, c.caption.bottom);
    }
    // An image larger than the button is centred by signed division.
    RECT caption = item;
    // The quotients are cut towards zero: (100 - 105) / 2 gives -2 and (40 - 43) / 2 gives -1.
    // Rounding down would give -3 and -2.
    const RECT big = CSkinButton::alignImage(0, POINT{0, 0}, FALSE, item, caption, 105, 43, 100);
    EXPECT_EQ(big.left, -2);
    EXPECT_EQ(big.top, -1);
}

TEST(CSkinButtonGeometryTest, ImageColoursAndHoverLookOfEachState) {
    struct Case {
        bool hovered, pressed, focused, focusAsHover, interactive, disabled;
        int image, colours;
        bool looksHoveredWithImage, looksHoveredWithTitle;
    };
    using B = CSkinButton;
    // A press outranks a hover in the choice of image, and focus brings the hover image only while
    // focusAsHover is set. With an image, the button looks hovered exactly when the hover image is
    // chosen. With a title, it does so when the active colours are chosen and it is not disabled,
    // so a pressed title still counts as hovered.
    const Case cases[] = {
        {false, false, false, true, true, false, B::kImageOut, B::kBackNormal, false, false},
        {true, false, false, true, true, false, B::kImageHover, B::kBackActive, true, true},
        {true, true, false, true, true, false, B::kImageIn, B::kBackActive, false, true},
        {false, true, false, true, true, false, B::kImageIn, B::kBackActive, false, true},
        {false, false, true, true, true, false, B::kImageHover, B::kBackFocused, true, false},
        {false, false, true, false, true, false, B::kImageOut, B::kBackFocused, false, false},
        // A button made non-interactive never takes the active colours.
        {true, false, false, true, false, false, B::kImageHover, B::kBackNormal, true, false},
        // A disabled title is embossed, never drawn in the active colours.
        {true, false, false, true, true, true, B::kImageHover, B::kBackActive, true, false},
    };
    for (const Case& c : cases) {
        ButtonState s;
        s.hovered = c.hovered;
        s.pressed = c.pressed;
        s.focused = c.focused;
        s.focusAsHover = c.focusAsHover;
        s.interactive = c.interactive;
        s.disabled = c.disabled;
        SCOPED_TRACE(testing::Message() << "hovered " << c.hovered << " pressed " << c.pressed
                                        << " focused " << c.focused);
        EXPECT_EQ(CSkinButton::chooseImage(s), c.image);
        EXPECT_EQ(CSkinButton::chooseColours(s), c.colours);
        // The same state is tried with an image alone and with a title alone, as the two follow
        // different rules.
        ButtonState withImage = s;
        withImage.hasImage = true;
        EXPECT_EQ(CSkinButton::looksHovered(withImage), c.looksHoveredWithImage);
        ButtonState withTitle = s;
        withTitle.hasTitle = true;
        EXPECT_EQ(CSkinButton::looksHovered(withTitle), c.looksHoveredWithTitle);
    }
}

TEST_F(CSkinButtonTest, SettersReturnTheirCodes) {
    // A refused value gives a code other than 0 and leaves the setting as it was. Alignments go up
    // to 3 and colour indexes up to 5.
    EXPECT_EQ(button->setAlign(4, TRUE), 4);
    EXPECT_EQ(button->align(), 0);
    EXPECT_EQ(button->setAlign(3, TRUE), 0);
    EXPECT_EQ(button->align(), 3);
    EXPECT_EQ(button->setColor(6, RGB(1, 2, 3), TRUE), 3);
    EXPECT_EQ(button->setColor(5, RGB(1, 2, 3), TRUE), 0);
    EXPECT_EQ(button->color(5), RGB(1, 2, 3));

    QImage parentPicture(200, 100, QImage::Format_RGB32);
    parentPicture.fill(qRgb(0, 90, 0));
    EXPECT_EQ(button->setBackgroundFrom(&parentPicture), 5);  // parent background is off
    // Despite its FALSE argument this call turns the parent background on: the picture refused
    // with 5 above is accepted below. A null picture is still refused.
    button->useParentBackground(FALSE);
    EXPECT_EQ(button->setBackgroundFrom(nullptr), 5);
    EXPECT_EQ(button->setBackgroundFrom(&parentPicture), 0);
    EXPECT_EQ(pixelAt(*button, 1, 1), qRgb(0, 90, 0));

    button->setTooltipText("Exit", TRUE);
    EXPECT_EQ(button->toolTip(), "Exit");
    // Null text leaves the tooltip alone, whereas FALSE as the second argument empties it,
    // whatever the text.
    button->setTooltipText(nullptr, TRUE);
    EXPECT_EQ(button->toolTip(), "Exit");
    button->setTooltipText("Exit", FALSE);
    EXPECT_TRUE(button->toolTip().isEmpty());
}

TEST_F(CSkinButtonTest, FocusedColoursMayFollowTheActiveOnes) {
    EXPECT_EQ(button->color(CSkinButton::kBackFocused), kBackActive);
    EXPECT_EQ(button->color(CSkinButton::kTextFocused), kTextActive);
    button->setColors(kTextActive, kBackActive, kTextNormal, kBackNormal, RGB(1, 1, 1),
                      RGB(2, 2, 2));
    EXPECT_EQ(button->color(CSkinButton::kTextFocused), RGB(1, 1, 1));
    EXPECT_EQ(button->color(CSkinButton::kBackFocused), RGB(2, 2, 2));
}

TEST_F(CSkinButtonTest, BitmapsSizeTheButtonAndShowThroughTheirKeyColour) {
    EXPECT_EQ(button->imageOffset().x, 3);
    loadPictures();
    // The button drops its 80 x 40 for the size of the pictures, and the image offset falls from 3
    // to 0, so the picture covers the button from edge to edge.
    EXPECT_EQ(button->size(), QSize(30, 20));
    EXPECT_EQ(button->sizeHint(), QSize(30, 20));
    EXPECT_EQ(button->imageOffset().x, 0);
    const QImage shot = button->grab().toImage();
    EXPECT_EQ(shot.pixel(15, 10), kOut);
    EXPECT_EQ(shot.pixel(0, 0), toQRgb(kBackNormal));  // key colour: the background shows
}

TEST_F(CSkinButtonTest, PressReleaseAndLeaveShowInHoverOutAndPostOncePerChange) {
    loadPictures();
    moveTo(*button, {15, 10});
    EXPECT_TRUE(button->isHovered());
    EXPECT_EQ(pixelAt(*button, 15, 10), kHoverImage);
    // The corner is in the key colour, so it shows the background, which has changed to the active
    // colour along with the picture.
    EXPECT_EQ(pixelAt(*button, 0, 0), toQRgb(kBackActive));
    // Painting again and again posts nothing more.
    for (int i = 0; i < 3; ++i) button->grab();
    EXPECT_EQ(target.take(), (std::vector<Post>{kHoverPost}));

    press(*button, {15, 10});
    EXPECT_EQ(pixelAt(*button, 15, 10), kIn);
    release(*button, {15, 10});
    EXPECT_EQ(pixelAt(*button, 15, 10), kHoverImage);
    // At 30 pixels wide the button no longer contains x = 60, so this move alone ends the hover.
    moveTo(*button, {60, 10});
    EXPECT_FALSE(button->isHovered());
    EXPECT_EQ(pixelAt(*button, 15, 10), kOut);
    // A pressed picture button does not look hovered, so the return to the hover image after the
    // release is a new change. That is why a second hover post comes before the end.
    EXPECT_EQ(target.take(), (std::vector<Post>{kHoverPost, kHoverEnd}));

    // Leaving again: the hover is cancelled again, and the target told so again.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button.get(), &leave);
    EXPECT_EQ(target.take(), (std::vector<Post>{kHoverEnd}));
}

TEST_F(CSkinButtonTest, ImageAndTitleTogetherPostOneHoverNotice) {
    loadPictures();
    // Image and title each have their own hover rule and both hold here, yet the owner must hear
    // of one hover, not two.
    button->setText("Go");
    moveTo(*button, {5, 5});
    button->grab();
    button->grab();
    EXPECT_EQ(target.take(), (std::vector<Post>{kHoverPost}));
}

TEST_F(CSkinButtonTest, ADoubleClickIsTwoClicks) {
    int clicks = 0;
    QObject::connect(button.get(), &QAbstractButton::clicked, [&clicks] { ++clicks; });
    press(*button, {10, 10});
    release(*button, {10, 10});
    // Qt sends this event in place of the second press, so a button that ignored it would count
    // one click instead of two.
    sendMouse(*button, QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    release(*button, {10, 10});
    EXPECT_EQ(clicks, 2);
}

TEST_F(CSkinButtonTest, TextButtonDrawsItsTitleInTheColoursOfItsState) {
    QFont font = button->font();
    // Large, bold letters have strokes wide enough to hold pixels of the pure text colour, which
    // the exact search needs.
    font.setPixelSize(30);
    font.setBold(true);
    button->setFont(font);
    button->setText("MW");
    QImage shot = button->grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), toQRgb(kBackNormal));
    EXPECT_TRUE(holdsColour(shot, toQRgb(kTextNormal)));
    moveTo(*button, {10, 10});
    shot = button->grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), toQRgb(kBackActive));
    EXPECT_TRUE(holdsColour(shot, toQRgb(kTextActive)));
    EXPECT_FALSE(holdsColour(shot, toQRgb(kTextNormal)));

    // Disabled: embossed in the desktop's light and dark edge colours, whatever the colours set.
    QPalette palette = button->palette();
    // Fixed values keep the test apart from the desktop's own palette and differ from the other
    // colours used here.
    palette.setColor(QPalette::Light, QColor(250, 250, 250));
    palette.setColor(QPalette::Dark, QColor(90, 90, 90));
    button->setPalette(palette);
    button->setEnabled(false);
    shot = button->grab().toImage();
    EXPECT_TRUE(holdsColour(shot, qRgb(250, 250, 250)));
    EXPECT_TRUE(holdsColour(shot, qRgb(90, 90, 90)));
    EXPECT_FALSE(holdsColour(shot, toQRgb(kTextActive)));
    EXPECT_FALSE(holdsColour(shot, toQRgb(kTextNormal)));
}

TEST_F(CSkinButtonTest, DisabledButtonIsEmbossedAndPassesTheFocusOn) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::Light, QColor(250, 250, 250));
    palette.setColor(QPalette::Dark, QColor(90, 90, 90));
    button->setPalette(palette);
    // Gives the focus somewhere to go when the first button is disabled. It belongs to the host,
    // which deletes it, and it stands clear of the button at the origin.
    auto* next = new CSkinButton(TRUE, &host);
    next->move(100, 0);
    showInWindow();
    loadPictures();
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    // Empties the record of whatever gaining the focus posted, so that the last check sees just
    // the effects of disabling.
    target.take();

    button->setEnabled(false);
    EXPECT_TRUE(next->hasFocus());
    const QImage shot = button->grab().toImage();
    // The block is drawn in the dark colour with a light copy one pixel down and to the right. The
    // block ends at (27, 17), so (28, 18) belongs to the light copy alone.
    EXPECT_EQ(shot.pixel(15, 10), qRgb(90, 90, 90));
    EXPECT_EQ(shot.pixel(28, 18), qRgb(250, 250, 250));  // the light edge, 1 pixel down-right
    EXPECT_FALSE(holdsColour(shot, kOut));
    // The focus went and the button was disabled: the hover is cancelled for each.
    EXPECT_EQ(target.take(), (std::vector<Post>{kHoverEnd, kHoverEnd}));
}

TEST_F(CSkinButtonTest, FocusAsHoverShowsTheHoverImageAndPostsOnce) {
    loadPictures();
    showInWindow();
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(pixelAt(*button, 15, 10), kHoverImage);
    button->grab();
    EXPECT_EQ(target.take(), (std::vector<Post>{kHoverPost}));
    // The pointer comes and goes: the button still has the focus, so it still looks hovered
    // and its owner hears so again after the end of the pointer's hover.
    moveTo(*button, {5, 5});
    moveTo(*button, {50, 5});
    EXPECT_EQ(target.take(), (std::vector<Post>{kHoverEnd, kHoverPost}));
    // The button keeps the focus and falls back to the out image, so it was the setting, not the
    // focus alone, that made it look hovered.
    button->setFocusAsHover(FALSE);
    EXPECT_EQ(pixelAt(*button, 15, 10), kOut);
}

TEST_F(CSkinButtonTest, WithoutHoverTrackingThePointerChangesNothing) {
    button->setHoverTracking(FALSE, TRUE);
    button->setText("Go");
    moveTo(*button, {10, 10});
    EXPECT_FALSE(button->isHovered());
    EXPECT_TRUE(target.take().empty());
    EXPECT_EQ(pixelAt(*button, 0, 0), toQRgb(kBackNormal));

    // A default button gets a black frame; a focused one a dotted focus frame 3 pixels in.
    button->setDefault(true);
    // The frame is one pixel wide: the corner is black and the next pixel inwards is background
    // again.
    EXPECT_EQ(pixelAt(*button, 0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(pixelAt(*button, 1, 1), toQRgb(kBackNormal));
    showInWindow();
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    const QImage shot = button->grab().toImage();
    int dots = 0;
    // The row has 74 pixels from x = 3 to 76. A solid line would change all of them and no frame
    // would change almost none, so a count strictly between 10 and 74 speaks for dots. The
    // comparison is with the active background because the focused colours follow it.
    for (int x = 3; x < 77; ++x) dots += shot.pixel(x, 3) != toQRgb(kBackActive) ? 1 : 0;
    EXPECT_GT(dots, 10);
    EXPECT_LT(dots, 74);
}

TEST_F(CSkinButtonTest, ADesktopColourChangeBringsBackTheDesktopColours) {
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(1, 2, 3));
    changed.setColor(QPalette::ButtonText, QColor(4, 5, 6));
    QApplication::setPalette(changed);
    QCoreApplication::processEvents();
    // The change overwrites the colours set by the fixture, active ones included: backgrounds take
    // the palette's button colour and texts its button text colour.
    EXPECT_EQ(button->color(CSkinButton::kBackNormal), RGB(1, 2, 3));
    EXPECT_EQ(button->color(CSkinButton::kTextActive), RGB(4, 5, 6));
    // The palette is shared by the whole application, so it has to be restored for later tests.
    // The checks above are EXPECTs, which carry on after a failure and so still reach this line.
    QApplication::setPalette(before);
}

TEST_F(CSkinButtonTest, AHoverTargetThatIsGoneReceivesNothing) {
    auto gone = std::make_unique<RecordingOwnerWindow>();
    button->setHoverNotify(gone.get(), kHover);
    // The target is destroyed while the button still refers to it; hovering and leaving afterwards
    // must do no harm, nor fall back on the fixture's window, which was the target before.
    gone.reset();
    loadPictures();
    moveTo(*button, {5, 5});
    moveTo(*button, {50, 5});
    // Delivers anything still queued, so a stray post would show up before the check.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(target.posts.empty());
}

// The path is built from the JV_TEST_DATA environment variable, which must be set for the test
// run, and climbs two folders from there to the resources.
CString skinFile(const char* name) {
    return CString(std::getenv("JV_TEST_DATA")) + "/../../resources/skins/JVClassic/" + name;
}

TEST(CSkinButtonFilesTest, SkinFilesLoadAndResizeTheButton) {
    // Read separately to learn the expected size from the file itself rather than fix it in the
    // test.
    DIBSection in;
    ASSERT_TRUE(in.LoadFile(skinFile("ButtonExitIn.bmp")));
    CSkinButton button(TRUE);
    // Far from a likely picture size, so a match below has to come from the loading.
    button.resize(300, 300);
    EXPECT_EQ(
        button.loadBitmaps(skinFile("ButtonExitIn.bmp"), kKey, skinFile("ButtonExitHover.bmp"),
                           kKey, skinFile("ButtonExitOut.bmp"), kKey),
        0);
    EXPECT_EQ(button.size(), QSize(in.width(), in.height()));
    EXPECT_FALSE(button.image(CSkinButton::kImageHover).isNull());
}

TEST(CSkinButtonFilesTest, MissingCutOrMismatchedFilesGiveATextButtonAndALogLine) {
    TempDir dir;
    // Set up before the first load, as the log lines are read back after the last case.
    testsupport::LogCapture log;
    ASSERT_TRUE(log.opened());
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(Qt::red);
    QImage large(12, 10, QImage::Format_RGB32);
    large.fill(Qt::red);
    ASSERT_TRUE(small.save(toQString(dir.file("small.bmp")), "BMP"));
    ASSERT_TRUE(large.save(toQString(dir.file("large.bmp")), "BMP"));
    // The length is given because the bytes hold zeros, at which a plain C string would end.
    TempDir::write(dir.file("cut.bmp"), std::string_view("BM\x36\x04\0\0", 6));
    // Pixel rows missing at the end, though the file's own size field agrees with its length:
    // the reader takes it and fills in the rows, the button must not.
    std::string cutShort = TempDir::read(dir.file("small.bmp"));
    cutShort.resize(cutShort.size() - 40);
    // Bytes 2 to 5 of a BMP hold the file size, low byte first; a length of 0x14E would be stored
    // as 4E 01 00 00. Without this update the reader could turn the file down over the size, and
    // the check for missing rows would not be reached.
    const uint32_t size = static_cast<uint32_t>(cutShort.size());
    for (int i = 0; i < 4; ++i)
        cutShort[2 + static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    TempDir::write(dir.file("short.bmp"), cutShort);
    struct Case {
        const char *in, *hover, *out;
    };
    // One file of the three is unusable in each case, and that costs the button its whole set, the
    // good pictures included.
    const Case cases[] = {
        {"small.bmp", "missing.bmp", "small.bmp"},
        {"small.bmp", "small.bmp", "cut.bmp"},
        {"small.bmp", "large.bmp", "small.bmp"},
        {"short.bmp", "small.bmp", "small.bmp"},
    };
    for (const Case& c : cases) {
        CSkinButton button(TRUE);
        button.setText("Exit");
        button.resize(60, 20);
        // Pictures from before are dropped too.
        ASSERT_EQ(button.setBitmaps(picture(kIn), kKey, QImage(), 0, QImage(), 0), 0);
        // The code is 0 for unusable files too, so a caller learns of the failure from the empty
        // images or the log, not from the result.
        EXPECT_EQ(button.loadBitmaps(dir.file(c.in), kKey, dir.file(c.hover), kKey, dir.file(c.out),
                                     kKey),
                  0);
        EXPECT_TRUE(button.image(CSkinButton::kImageIn).isNull()) << c.hover << " " << c.out;
        // Searches the drawn button as well, since the old picture must be gone from the screen
        // and not just from the stored images.
        EXPECT_FALSE(holdsColour(button.grab().toImage(), kIn));
    }
    const std::string text = log.text();
    EXPECT_NE(text.find("missing.bmp"), std::string::npos) << text;
    EXPECT_NE(text.find("cut.bmp"), std::string::npos) << text;
    // The size complaint names the file that departs from the others, here the hover picture of 12
    // x 10 against 10 x 10.
    EXPECT_NE(text.find("large.bmp differs in size"), std::string::npos) << text;
    EXPECT_NE(text.find("short.bmp is cut short"), std::string::npos) << text;
}
