/*
 * Checks how a label draws its text into an image: aligned when it fits, scrolling as a marquee
 * when it is too wide, inside frames, over a skin picture, or as a path shortened in the middle.
 * Time comes from a ManualClock that the tests advance by hand, which makes the scroll steps
 * exact. The tests call paintImage after setText before they ask whether the text scrolls. Offsets
 * are read from the label, while colours and glyph positions are read from the returned image.
 */
#include "controls/widgets/CSkinLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <cstring>
#include <memory>

#include "controls/window/AppMessages.h"
#include "controls/window/ManualClock.h"
#include "controls/window/WinMapping.h"

namespace {

constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kBack = RGB(255, 255, 255);
constexpr COLORREF kKey = RGB(255, 0, 255);

// The sign of the height is kept, since callers test both. The face name has to fit the fixed
// array of a LOGFONT, 32 characters with the closing zero.
LOGFONT sansFont(LONG height) {
    LOGFONT font;
    font.lfHeight = height;
    font.lfWeight = 400;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    return font;
}

class SkinLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        label = std::make_unique<CSkinLabel>();
        const LOGFONT font = sansFont(-12);
        label->setFont(&font);
        label->setColors(kText, kBack, 0, 0, 0, 0, FALSE);
        label->resize(120, 18);
    }

    // A text wider than the label, and its width.
    CString longText() const { return "A song title that is much too long for the label"; }
    int widthOf(const CString& text) const { return label->textExtent(text).cx; }

    // Moves the clock on in steps of one timer period, painting after each tick as the window
    // would.
    void run(int64_t ms) {
        // Rounds up: a time that is not a whole number of periods still gets a last full tick.
        for (int64_t done = 0; done < ms; done += CSkinLabel::kScrollPeriod) {
            clock.advance(CSkinLabel::kScrollPeriod);
            label->paintImage();
        }
    }

    // The first column from the left holding a text-coloured pixel, -1 when none.
    static int firstTextColumn(const QImage& image) {
        // Goes column by column so that the first hit is the leftmost. Only pixels of the pure
        // text colour count, so the softened edge of a glyph is passed over and the result can lie
        // a little right of the ink.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) == toQRgb(kText))
                    return x;
        return -1;
    }

    // Declared before the label, so the label and its timers are destroyed while the clock still
    // exists.
    ManualClock clock;
    std::unique_ptr<CSkinLabel> label;
};

TEST_F(SkinLabelTest, TextAsWideAsTheAreaFitsAndOnePixelMoreScrolls) {
    const CString text = "Exactly this wide";
    label->scrollEnabled = TRUE;
    for (const BOOL frame : {FALSE, TRUE}) {
        SCOPED_TRACE(frame ? "framed" : "plain");
        label->setColors(kText, kBack, 0, 0, 0, 0, frame);
        const int area = widthOf(text);
        // A frame takes two pixels from the width that the text may use. For a text 100 wide, a
        // framed label of 102 fits it and one of 101 scrolls.
        label->resize(area + (frame ? 2 : 0), 18);
        label->setText(text, 0);
        label->paintImage();
        EXPECT_FALSE(label->isTooWide());
        EXPECT_FALSE(label->isScrolling());
        EXPECT_FALSE(label->hasTimer(kTimerMarquee));

        label->resize(area - 1 + (frame ? 2 : 0), 18);
        label->setText(text, 0);
        label->paintImage();
        EXPECT_TRUE(label->isTooWide());
        EXPECT_TRUE(label->isScrolling());
        EXPECT_TRUE(label->hasTimer(kTimerMarquee));
    }
}

TEST(SkinLabelMarqueeTest, ScrollingWaitsBetweenThreeAndFourSecondsThenStepsThreePixels) {
    struct Case {
        int64_t startAt;  // clock time of setText, ms
        int64_t firstMove;
    };
    // The pause is counted in whole seconds, so where in its second the text starts decides.
    const Case cases[] = {{1000, 5000}, {2500, 6000}, {2950, 6050}};
    // Started at 2500, in second 2, the text moves as second 6 begins, 3500 ms later. Started at
    // 2950, also in second 2, it moves at 6050, on the first timer tick inside second 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startAt);
        // Each case gets a new clock and label, so startAt is the clock's own time. The fixture is
        // not used here because it would bring a clock of its own.
        ManualClock local;
        CSkinLabel moving;
        const LOGFONT font = sansFont(-12);
        moving.setFont(&font);
        moving.resize(60, 18);
        moving.scrollEnabled = TRUE;
        local.advance(c.startAt);
        moving.setText("A song title that is much too long for the label", 0);
        moving.paintImage();
        int64_t moved = -1;
        // Gives up after six seconds and leaves moved at -1, so a text that never starts fails the
        // comparison below instead of looping on.
        for (int64_t t = c.startAt; t < c.startAt + 6000 && moved < 0; t += 50) {
            local.advance(50);
            // 4 is where left-aligned text rests before it starts to move.
            if (moving.getOffsetX() != 4)
                moved = local.now();
        }
        EXPECT_EQ(moved, c.firstMove);
        EXPECT_GT(moved - c.startAt, 3000);
        EXPECT_LE(moved - c.startAt, 4000);
        EXPECT_EQ(moving.getOffsetX(), 4 - CSkinLabel::kScrollStep);
        // One large advance delivers all five ticks. Together with the first move that makes six
        // steps; at three pixels each the text stands at 4 - 18 = -14.
        local.advance(CSkinLabel::kScrollPeriod * 5);
        EXPECT_EQ(moving.getOffsetX(), 4 - 6 * CSkinLabel::kScrollStep);
    }
}

TEST_F(SkinLabelTest, ScrolledOutTextWrapsToTheSecondCopyWithoutAJump) {
    label->scrollEnabled = TRUE;
    label->setText(longText(), 0);
    const int textWidth = widthOf(longText());
    const int gap = widthOf(CString(' ', CSkinLabel::kWrapBlanks));
    // The pause lasts four seconds at most, so the text has taken at least one step by now.
    run(4000);
    ASSERT_LT(label->getOffsetX(), 4);

    int previous = label->getOffsetX();
    bool wrapped = false;
    // The limit makes a label that never wraps fail at the end rather than hang.
    for (int tick = 0; tick < 2000 && !wrapped; ++tick) {
        // Where the second copy stood before the tick: one text width and one gap to the right of
        // the first.
        const int secondCopy = label->getOffsetX() + textWidth + gap;
        clock.advance(CSkinLabel::kScrollPeriod);
        label->paintImage();
        // The offset falls with every step, so a rise can only be the wrap. If the second copy
        // stood at gap + 2 before the tick, the text now starts at gap: the eye sees a shift of 2,
        // no more than an ordinary step.
        if (label->getOffsetX() > previous) {
            wrapped = true;
            EXPECT_EQ(label->getOffsetX(), gap);
            // The second copy was within one step of where the text now starts.
            EXPECT_LE(secondCopy - label->getOffsetX(), CSkinLabel::kScrollStep);
            EXPECT_GE(secondCopy - label->getOffsetX(), 0);
        }
        previous = label->getOffsetX();
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(label->isScrolling());
}

TEST_F(SkinLabelTest, NewTextRestartsAtFourAndShortTextStopsAtItsAlignment) {
    label->scrollEnabled = TRUE;
    label->setText(longText(), 0);
    run(5000);
    ASSERT_LT(label->getOffsetX(), 0);

    label->setText(longText() + " again", 0);
    // Read without a paint in between: setText itself puts the offset back.
    EXPECT_EQ(label->getOffsetX(), 4);
    // Three seconds are never enough, since the pause is longer than that wherever in its second
    // the text was set.
    run(3000);
    EXPECT_EQ(label->getOffsetX(), 4) << "waits again before moving";

    const CString shortText = "Short";
    label->setText(shortText, 1);
    const QImage image = label->paintImage();
    EXPECT_FALSE(label->isScrolling());
    EXPECT_FALSE(label->hasTimer(kTimerMarquee));
    const int centred = (label->width() - widthOf(shortText)) / 2;
    EXPECT_EQ(label->getOffsetX(), centred);
    // The glyph may begin up to three pixels after the offset, because of its side bearing and its
    // softened edge.
    const int column = firstTextColumn(image);
    EXPECT_GE(column, centred);
    EXPECT_LE(column, centred + 3);

    label->setText(shortText, 2);
    label->paintImage();
    EXPECT_EQ(label->getOffsetX(), label->width() - widthOf(shortText));
}

TEST_F(SkinLabelTest, WithoutScrollEnabledATooWideTextStaysAtItsPlace) {
    // scrollEnabled is left as the constructor set it. The width is judged all the same, but no
    // timer is started and the text is simply cut off at the edge.
    label->setText(longText(), 0);
    label->paintImage();
    EXPECT_TRUE(label->isTooWide());
    EXPECT_FALSE(label->isScrolling());
    EXPECT_FALSE(label->hasTimer(kTimerMarquee));
    run(6000);
    EXPECT_EQ(label->getOffsetX(), 4);
}

TEST_F(SkinLabelTest, FramesStayVisibleAndTextShowsOnlyInsideThem) {
    // Four colours that differ from each other and from the text, so a pixel tells which line was
    // drawn there.
    const COLORREF outerTL = RGB(10, 0, 0), outerBR = RGB(20, 0, 0);
    const COLORREF innerTL = RGB(30, 0, 0), innerBR = RGB(40, 0, 0);
    label->setColors(kText, kBack, innerTL, innerBR, outerTL, outerBR, TRUE);
    label->resize(80, 20);
    label->setText("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 0);
    const QImage image = label->paintImage();
    const int w = 80, h = 20;
    EXPECT_EQ(image.pixel(0, 0), toQRgb(outerTL));
    // The left line stops one row above the bottom: the bottom left, top right and bottom right
    // corners belong to the bottom-right colour.
    EXPECT_EQ(image.pixel(0, h - 2), toQRgb(outerTL));
    EXPECT_EQ(image.pixel(w - 1, 0), toQRgb(outerBR));
    EXPECT_EQ(image.pixel(w - 1, h - 1), toQRgb(outerBR));
    EXPECT_EQ(image.pixel(5, h - 1), toQRgb(outerBR));
    EXPECT_EQ(image.pixel(1, 1), toQRgb(innerTL));
    EXPECT_EQ(image.pixel(w - 2, 5), toQRgb(innerBR));
    EXPECT_EQ(image.pixel(5, h - 2), toQRgb(innerBR));
    // The text is much wider than the label, so without clipping it would run over both right-hand
    // frame columns.
    for (int y = 0; y < h; ++y) {
        EXPECT_NE(image.pixel(w - 2, y), toQRgb(kText)) << y;
        EXPECT_NE(image.pixel(w - 1, y), toQRgb(kText)) << y;
    }
    EXPECT_GE(firstTextColumn(image), 2);
    // The window shows the same image.
    const QImage shown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(0, 0), toQRgb(outerTL));
    EXPECT_EQ(shown.pixel(w - 2, 5), toQRgb(innerBR));
}

TEST_F(SkinLabelTest, KeyColouredPixelsShowTheSkinPicture) {
    QImage skin(200, 100, QImage::Format_RGB32);
    // Each pixel encodes its own position, so a colour read from the label tells which skin pixel
    // was copied. The constant blue of 77 keeps the skin apart from the black text.
    for (int y = 0; y < skin.height(); ++y)
        for (int x = 0; x < skin.width(); ++x) skin.setPixel(x, y, qRgb(x, y, 77));
    // 120 x 18, the size of the label. Right and bottom are exclusive, so label pixel (119, 17) is
    // skin pixel (149, 57).
    const RECT place{30, 40, 150, 58};

    label->setColors(kText, kKey, 0, 0, 0, 0, FALSE);
    // Has to follow setColors, which throws the copied background away.
    label->setBackgroundFrom(&skin, &place, kKey);
    label->setText("Status", 0);
    QImage image = label->paintImage();
    EXPECT_EQ(image.pixel(0, 0), skin.pixel(30, 40));
    EXPECT_EQ(image.pixel(119, 17), skin.pixel(149, 57));
    EXPECT_GE(firstTextColumn(image), 4) << "text keeps its colour over the skin";

    // A background that is not the key hides the skin.
    label->setColors(kText, kBack, 0, 0, 0, 0, FALSE);
    label->setBackgroundFrom(&skin, &place, kKey);
    image = label->paintImage();
    EXPECT_EQ(image.pixel(0, 0), toQRgb(kBack));

    // New colours drop the copy: until the owner supplies it again the label draws plainly.
    label->setColors(kText, kKey, 0, 0, 0, 0, FALSE);
    image = label->paintImage();
    EXPECT_EQ(image.pixel(0, 0), toQRgb(kKey));
}

// Three more than the absolute height, or the text's own height where the font's accents and
// descenders need more (see RowHeightTest for the ink).
TEST(SkinLabelFontTest, LineHeightIsThreeMoreThanTheAbsoluteHeightOrTheFontsOwn) {
    CSkinLabel label;
    EXPECT_EQ(label.setFont(nullptr), 0);
    EXPECT_EQ(label.getLineHeight(), 0);
    // Both signs give 12 + 3 = 15.
    for (const LONG height : {-12, 12}) {
        const LOGFONT font = sansFont(height);
        EXPECT_EQ(label.setFont(&font), 1);
        EXPECT_EQ(label.getLineHeight(), 15) << height;
    }
    // DejaVu Sans at 20 pixels reaches 24 lines from its highest accent to its lowest tail.
    const LOGFONT font = sansFont(-20);
    label.setFont(&font);
    // 20 + 3 would be 23, so here the height of the font itself decides.
    EXPECT_EQ(label.getLineHeight(), 24);
    QWidget parent;
    QFont parentFont("DejaVu Sans");
    parentFont.setPixelSize(17);
    parent.setFont(parentFont);
    // Declared after its parent so that it is destroyed first; the other way round the parent
    // would delete an object that lives on the stack.
    CSkinLabel child(&parent);
    child.useParentFont();
    EXPECT_EQ(child.getLineHeight(), 21);
}

TEST(SkinLabelColourTest, MinusOneStandsForTheDesktopButtonColours) {
    CSkinLabel label;
    const QPalette palette = QApplication::palette();
    // All bits set is not a value RGB can make, since RGB leaves the top byte zero, so it can
    // stand for a default without hiding a real colour.
    label.setColors(static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), 0, 0, 0, 0, FALSE);
    EXPECT_EQ(label.getTextColor(), toColorRef(palette.color(QPalette::ButtonText)));
    EXPECT_EQ(label.getBackColor(), toColorRef(palette.color(QPalette::Button)));
    label.setColors(RGB(1, 2, 3), RGB(4, 5, 6), 0, 0, 0, 0, FALSE);
    EXPECT_EQ(label.getTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(label.getBackColor(), RGB(4, 5, 6));
}

TEST(SkinLabelPathTest, PathsLoseTheirMiddleAndKeepTheirLastPart) {
    // One unit a character makes the expected texts easy to read.
    const auto measure = [](const QString& s) { return static_cast<int>(s.size()); };
    struct Case {
        const char* text;
        int width;
        const char* shown;
    };
    // In the second case "/song.mp3" takes 9 units and the dots 3, which leaves 8 of the 20 for
    // "/music/r". At 12 only dots and file name fit. The file name is kept whole even when it is
    // wider than the limit, as in the fourth case.
    const Case cases[] = {
        {"/music/rock/song.mp3", 20, "/music/rock/song.mp3"},
        {"/music/rock/band/song.mp3", 20, "/music/r.../song.mp3"},
        {"/music/rock/band/song.mp3", 12, ".../song.mp3"},
        {"/music/a-very-long-file-name.mp3", 10, ".../a-very-long-file-name.mp3"},
        {"abcdefghijklmnopqrstuvwxyz", 10, "abcd...xyz"},
        {"abcdef", 2, "..."},
    };
    // Without a slash the text keeps both ends: 10 less 3 for the dots leaves 7, split as 4 in
    // front and 3 behind. When not even the dots fit, they are returned alone.
    for (const Case& c : cases)
        EXPECT_EQ(CSkinLabel::pathEllipsis(QString::fromUtf8(c.text), c.width, measure),
                  QString::fromUtf8(c.shown))
            << c.text << " in " << c.width;
}

TEST_F(SkinLabelTest, PathDrawingShortensInsteadOfScrolling) {
    label->scrollEnabled = TRUE;
    label->setPathDrawing(TRUE);
    EXPECT_EQ(label->drawFormat, CSkinLabel::kPathFormat);
    label->setText("/home/someone/music/Artist Name/Album Title/01 - A Song.mp3", 0);
    const QImage image = label->paintImage();
    EXPECT_FALSE(label->isScrolling());
    EXPECT_FALSE(label->hasTimer(kTimerMarquee));
    // The kept file name reaches close to the right edge.
    bool textNearRight = false;
    // Compared with the background and not with the text colour, so that softened glyph edges
    // count as text too.
    for (int x = label->width() - 20; x < label->width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            textNearRight |= image.pixel(x, y) != toQRgb(kBack);
    EXPECT_TRUE(textNearRight);
}

TEST_F(SkinLabelTest, HugeAndEmptyTextsNeitherHangNorCrash) {
    const CString huge(std::string(1 << 20, 'x'));
    for (const BOOL path : {FALSE, TRUE}) {
        SCOPED_TRACE(path ? "path drawing" : "plain drawing");
        label->setPathDrawing(path);
        label->scrollEnabled = TRUE;
        label->setText(huge, 0);
        label->paintImage();
        run(5000);
        // Path drawing shortens the text to the width, so it never scrolls even with scrolling
        // switched on.
        EXPECT_EQ(label->isScrolling(), path ? FALSE : TRUE);
    }
    // The loop ended with path drawing on, and the empty text is to be tested as plain text.
    label->setPathDrawing(FALSE);
    label->setText("", 0);
    const QImage image = label->paintImage();
    EXPECT_FALSE(label->isScrolling());
    EXPECT_FALSE(label->hasTimer(kTimerMarquee));
    EXPECT_EQ(firstTextColumn(image), -1);
    // A label without area returns a null image, so callers must check before they read pixels.
    label->resize(0, 0);
    EXPECT_TRUE(label->paintImage().isNull());
}

}  // namespace
