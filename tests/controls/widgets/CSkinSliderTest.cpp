#include "controls/widgets/CSkinSlider.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <memory>

#include "controls/window/AppMessages.h"
#include "tests/controls/RecordingOwnerWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using Post = RecordingOwnerWindow::Post;

constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr QRgb kGroove = 0xFF808080;
constexpr QRgb kKnob = 0xFF0000C0;
constexpr QRgb kParent = 0xFF00A000;
constexpr UINT kHover = WM_APP + 0x2A;

// A 100 x 20 channel, key colour but for a groove in rows 8 to 11, and a 10 x 20 knob, key
// colour but for its middle rows 2 to 17.
QImage channelPicture(int width = 100, int height = 20) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    QPainter(&image).fillRect(0, 8, width, 4, QColor::fromRgb(kGroove));
    return image;
}

QImage knobPicture(int width = 10, int height = 20) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    QPainter(&image).fillRect(0, 2, width, height - 4, QColor::fromRgb(kKnob));
    return image;
}

void send(QWidget& to, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), to.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&to, &event);
}

void press(QWidget& w, QPoint at) {
    send(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
}
void drag(QWidget& w, QPoint at) {
    send(w, QEvent::MouseMove, at, Qt::LeftButton);
}
void release(QWidget& w, QPoint at) {
    send(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}
void hoverAt(QWidget& w, QPoint at) {
    send(w, QEvent::MouseMove, at, Qt::NoButton);
}

class CSkinSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        slider = std::make_unique<CSkinSlider>(&owner, &owner);
        slider->setHorizontal(TRUE);
        slider->setRange(0, 100, FALSE);
        ASSERT_EQ(slider->setBitmaps(channelPicture(), kKey, knobPicture(), kKey), 0);
        slider->setPos(0, FALSE);
        slider->setHoverNotify(&target, kHover);
    }

    RecordingOwnerWindow owner;
    RecordingOwnerWindow target;
    std::unique_ptr<CSkinSlider> slider;
};

}  // namespace

TEST(SliderTrackTest, KnobRestRectangle) {
    struct Case {
        bool horizontal;
        SIZE channel, knob;
        RECT expected;
    };
    const Case cases[] = {
        // Centred across the axis, its own length along it.
        {true, {100, 20}, {10, 12}, {0, 4, 10, 16}},
        // A knob taller than the channel spans it.
        {true, {100, 20}, {10, 30}, {0, 0, 10, 20}},
        // A channel at most 4 pixels longer than the knob: a quarter of the channel.
        {true, {14, 20}, {10, 20}, {0, 0, 3, 20}},
        {false, {20, 100}, {12, 10}, {4, 0, 16, 10}},
        {false, {20, 100}, {30, 10}, {0, 0, 20, 10}},
        {false, {20, 12}, {20, 10}, {0, 0, 20, 3}},
        // No pictures at all.
        {true, {0, 0}, {0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RECT r = SliderTrack::knobRest(c.horizontal, c.channel, c.knob);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(SliderTrackTest, KnobStartFollowsThePositionAndStaysOnTheTrack) {
    SliderTrack h = SliderTrack::layout(true, RECT{0, 0, 100, 20}, {100, 20}, {10, 20});
    ASSERT_EQ(h.length, 100);
    ASSERT_EQ(h.knobLength, 10);
    SliderTrack v = SliderTrack::layout(false, RECT{0, 0, 20, 100}, {20, 100}, {20, 10});
    struct Case {
        const SliderTrack* track;
        int position, range, start;
    };
    const Case cases[] = {
        {&h, 50, 100, 46},  // (50 + 1) / 100 of the track, less half the knob
        {&h, 7, 100, 3},    // 3 pixels from the start stays where it is
        {&h, 6, 100, 0},    // closer than that is drawn flush with the start
        {&h, 0, 100, 0},
        {&h, 100, 100, 90},  // never past the end
        {&v, 0, 100, 90},    // a vertical slider's 0 is at the bottom
        {&v, 100, 100, 0},
        {&v, 50, 100, 46},
        // No range: the knob rests where position 0 is drawn, no division by zero.
        {&h, 0, 0, 0},
        {&v, 0, 0, 90},
        // Far out of any sensible range: clamped, no overflow.
        {&h, 2000000000, 1, 90},
        {&h, -2000000000, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.track->knobStart(c.position, c.range), c.start)
            << (c.track == &h ? "horizontal " : "vertical ") << c.position << "/" << c.range;
}

TEST(SliderTrackTest, PositionAtAPoint) {
    const SliderTrack h = SliderTrack::layout(true, RECT{0, 0, 100, 20}, {100, 20}, {10, 20});
    const SliderTrack v = SliderTrack::layout(false, RECT{0, 0, 20, 100}, {20, 100}, {20, 10});
    const SliderTrack none = SliderTrack::layout(true, RECT{0, 0, 0, 0}, {0, 0}, {0, 0});
    EXPECT_EQ(h.positionAt({49, 5}, 100), 50);
    EXPECT_EQ(h.positionAt({99, 5}, 100), 100);
    EXPECT_EQ(h.positionAt({0, 5}, 100), 1);
    EXPECT_LT(h.positionAt({-30, 5}, 100), 0);  // the caller clamps
    EXPECT_EQ(v.positionAt({5, 99}, 100), 0);
    EXPECT_EQ(v.positionAt({5, 0}, 100), 99);
    EXPECT_EQ(h.positionAt({50, 5}, 0), 0);
    EXPECT_EQ(none.positionAt({3, 3}, 100), 0);
}

TEST_F(CSkinSliderTest, BitmapsSizeTheControlAndSetPosClampsAndPosts) {
    EXPECT_EQ(slider->size(), QSize(100, 20));
    slider->setPos(150, TRUE);
    EXPECT_EQ(slider->getPos(), 100);
    EXPECT_EQ(slider->knobRect().left, 90);
    EXPECT_EQ(slider->knobRect().right, 100);
    slider->setPos(-5, FALSE);
    EXPECT_EQ(slider->getPos(), 0);
    EXPECT_EQ(slider->knobRect().left, 0);
    EXPECT_EQ(owner.take(), (std::vector<Post>{{WM_APP_SLIDER_HORIZONTAL, 0, 0}}));

    slider->setHorizontal(FALSE);
    slider->setPos(20, TRUE);
    EXPECT_EQ(owner.take(), (std::vector<Post>{{WM_APP_SLIDER_VERTICAL, 0, 0}}));
}

TEST_F(CSkinSliderTest, ClickJumpsDragFollowsAndGrabbingTheKnobDoesNotMove) {
    press(*slider, {49, 10});
    EXPECT_TRUE(slider->isDragging());
    EXPECT_EQ(slider->getPos(), 50);
    EXPECT_EQ(owner.take().size(), 1u);

    drag(*slider, {59, 10});
    drag(*slider, {69, 10});
    drag(*slider, {300, 10});  // beyond the end while the mouse is held
    EXPECT_EQ(slider->getPos(), 100);
    EXPECT_EQ(owner.take().size(), 3u);
    release(*slider, {300, 10});
    EXPECT_FALSE(slider->isDragging());

    // The knob is at 90..100 now: grabbing it moves nothing.
    press(*slider, {95, 10});
    EXPECT_TRUE(slider->isDragging());
    EXPECT_EQ(slider->getPos(), 100);
    release(*slider, {95, 10});
    EXPECT_TRUE(owner.take().empty());
}

TEST_F(CSkinSliderTest, HoverIsPostedOnceAndItsEndOnce) {
    hoverAt(*slider, {10, 10});
    hoverAt(*slider, {20, 10});
    hoverAt(*slider, {30, 10});
    EXPECT_EQ(target.take(), (std::vector<Post>{{kHover, kHover, kHover}}));
    hoverAt(*slider, {130, 10});
    hoverAt(*slider, {140, 10});
    EXPECT_EQ(target.take(),
              (std::vector<Post>{{WM_APP_HOVER_FIRST, WM_APP_HOVER_FIRST, WM_APP_HOVER_FIRST}}));

    // A drag ends the hover when the button comes up, wherever the pointer is.
    hoverAt(*slider, {10, 10});
    press(*slider, {10, 10});
    drag(*slider, {150, 10});
    EXPECT_EQ(target.take(), (std::vector<Post>{{kHover, kHover, kHover}}));
    release(*slider, {150, 10});
    EXPECT_EQ(target.take().size(), 1u);
    EXPECT_TRUE(owner.take().size() == 2u);
}

TEST_F(CSkinSliderTest, TargetsThatAreGoneReceiveNothing) {
    auto shortLived = std::make_unique<RecordingOwnerWindow>();
    auto gone = std::make_unique<RecordingOwnerWindow>();
    CSkinSlider orphan(gone.get());
    orphan.setHorizontal(TRUE);
    orphan.setRange(0, 10, FALSE);
    orphan.setHoverNotify(shortLived.get(), kHover);
    orphan.resize(50, 10);
    orphan.layout(nullptr);
    gone.reset();
    shortLived.reset();
    hoverAt(orphan, {5, 5});
    press(orphan, {25, 5});
    release(orphan, {25, 5});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(orphan.width(), 50);
    EXPECT_EQ(orphan.getPos(), 5);
}

TEST_F(CSkinSliderTest, ChannelAndKnobShowTheParentThroughTheirKeyColour) {
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgb(kParent));
    parent.setPalette(palette);
    parent.resize(120, 40);
    CSkinSlider onParent(&owner, &parent);
    onParent.setHorizontal(TRUE);
    onParent.setRange(0, 100, FALSE);
    onParent.setBitmaps(channelPicture(), kKey, knobPicture(), kKey);
    onParent.move(10, 10);
    onParent.setPos(50, FALSE);  // knob at 46..56

    const QImage shot = parent.grab().toImage();
    EXPECT_EQ(shot.pixel(10 + 20, 10 + 2), kParent);  // the channel's key colour
    EXPECT_EQ(shot.pixel(10 + 20, 10 + 9), kGroove);
    EXPECT_EQ(shot.pixel(10 + 50, 10 + 9), kKnob);    // the knob over the groove
    EXPECT_EQ(shot.pixel(10 + 50, 10 + 0), kParent);  // the knob's own key colour
    EXPECT_EQ(shot.pixel(10 + 40, 10 + 5), kParent);
}

TEST(CSkinSliderBadInputTest, NoRangeNoPicturesAndUnreadableFiles) {
    TempDir dir;
    testsupport::LogCapture log;
    ASSERT_TRUE(log.opened());
    TempDir::write(dir.file("cut.bmp"), "BM\x36\x04");

    RecordingOwnerWindow owner;
    CSkinSlider slider(&owner);
    slider.resize(60, 12);
    EXPECT_EQ(slider.loadBitmaps(dir.file("cut.bmp"), kKey, dir.file("missing.bmp"), kKey), 0);
    EXPECT_EQ(slider.size(), QSize(60, 12));  // no channel: the size it was given
    // No range: every position is 0, clicks and drags included.
    slider.setPos(7, TRUE);
    EXPECT_EQ(slider.getPos(), 0);
    press(slider, {30, 6});
    drag(slider, {59, 6});
    release(slider, {59, 6});
    EXPECT_EQ(slider.getPos(), 0);
    EXPECT_EQ(owner.take().size(), 3u);
    (void)slider.grab();

    const std::string text = log.text();
    EXPECT_NE(text.find("cut.bmp"), std::string::npos) << text;
    EXPECT_NE(text.find("missing.bmp"), std::string::npos) << text;
}
