/*
 * Tests a label that acts as a hyperlink: how it fits itself to its text, fills text and target
 * from each other, opens the target and shows its visited and hover states. Most opening tests
 * swap the function that receives the URL, so no browser starts; one goes through the desktop
 * services with a scheme of its own. Mouse events are sent straight to the label, which makes
 * their effect visible as soon as the call returns. A label must be attached before it resizes
 * itself.
 */
#include "controls/widgets/CLinkLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <vector>

#include "controls/window/WinMapping.h"
#include "util/ScriptedPrompter.h"

// Takes URLs of the test scheme in place of a desktop handler.
class UrlSink : public QObject {
    Q_OBJECT

public:
    std::vector<QUrl> urls;

public slots:
    // Found by its name through the meta-object system, so renaming it or taking it out of the
    // slots breaks the handler set up with the string "take".
    void take(const QUrl& url) { urls.push_back(url); }
};

namespace {

// Installs an opener for a test and puts the desktop's back afterwards.
class OpenerScope {
public:
    // The answer is what the label sees as success or failure of the opening. The installed
    // function holds a pointer to this object, so the scope has to last as long as its opener is
    // in place.
    explicit OpenerScope(bool answer) {
        previous_ = CLinkLabel::setUrlOpener([this, answer](const QUrl& url) {
            opened.push_back(url);
            return answer;
        });
    }
    ~OpenerScope() { CLinkLabel::setUrlOpener(previous_); }

    std::vector<QUrl> opened;

private:
    CLinkLabel::UrlOpener previous_;
};

// The point lies close to the corner because an attached label shrinks to its text. The button
// counts as held during the press and no longer at the release, as Qt reports a real click.
void click(QWidget& widget) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

// The point may lie outside the widget; the hover test uses that to move the pointer away without
// a leave event.
void moveTo(QWidget& widget, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

TEST(LinkLabelFitTest, LinkShrinksToItsTextKeepingItsAlignment) {
    struct Case {
        int style;
        QRect fitted;
    };
    const QRect control(10, 20, 200, 30);
    const QSize text(80, 16);
    // The spare width is 200 - 80 = 120, so centring starts at 10 + 60 = 70 and right alignment at
    // 10 + 120 = 130. Vertically, 30 - 16 leaves 14, and half of it moves the top from 20 to 27.
    const Case cases[] = {
        {CLinkLabel::kStyleLeft, {10, 20, 80, 16}},
        {CLinkLabel::kStyleCenter, {70, 20, 80, 16}},
        {CLinkLabel::kStyleRight, {130, 20, 80, 16}},
        {CLinkLabel::kStyleLeft | CLinkLabel::kStyleCenterImage, {10, 27, 80, 16}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLinkLabel::fitRect(control, text, c.style), c.fitted) << c.style;
    // A text taller than the control grows it on both sides when centred vertically.
    EXPECT_EQ(
        CLinkLabel::fitRect(QRect(0, 10, 50, 10), QSize(20, 16), CLinkLabel::kStyleCenterImage),
        QRect(0, 7, 20, 16));
}

TEST(LinkLabelTest, AttachingFillsTextAndTargetFromEachOtherAndFitsTheText) {
    QWidget dialog;
    CLinkLabel fromText(&dialog);
    fromText.setGeometry(10, 10, 200, 30);
    // The target is left unset here, so attaching has to take it from the text; the second label
    // below goes the other way.
    fromText.setWindowText("www.example.com");
    fromText.attach();
    EXPECT_EQ(fromText.getTarget(), "www.example.com");
    EXPECT_TRUE(fromText.getLinkFont().underline());
    EXPECT_EQ(fromText.width(),
              QFontMetrics(fromText.getLinkFont()).horizontalAdvance("www.example.com"));
    EXPECT_EQ(fromText.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(fromText.toolTip(), "www.example.com");
    EXPECT_TRUE(fromText.style() & CLinkLabel::kStyleNotify);
    // The underline is drawn in the link colour.
    const QImage shot = fromText.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // One exact match is enough: smoothed letter edges may hold blends, while the solid line gives
    // the pure colour.
    bool linkColoured = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) linkColoured |= shot.pixel(x, y) == qRgb(0, 0, 238);
    EXPECT_TRUE(linkColoured);

    CLinkLabel fromTarget(&dialog);
    fromTarget.setGeometry(10, 50, 200, 30);
    fromTarget.setTarget("https://jukovant.example/");
    EXPECT_EQ(fromTarget.width(), 200) << "not attached yet: nothing is resized";
    fromTarget.attach();
    EXPECT_EQ(fromTarget.windowText(), "https://jukovant.example/");
    // Once attached, a new target reaches the tooltip at once, with no second attach.
    fromTarget.setTarget("https://jukovant.example/download");
    EXPECT_EQ(fromTarget.toolTip(), "https://jukovant.example/download");
}

TEST(LinkLabelTest, ReasonsForFailedOpenings) {
    struct Case {
        int code;
        const char* reason;
    };
    // The comparison is exact, down to the line breaks and the space that ends the sharing text. A
    // code without a text of its own is quoted by number, negative ones included.
    const Case cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {26, "A sharing violation occurred. "},
        {31, "There is no application associated\nwith the given filename extension."},
        {4, "Unknown Error (4) occurred."},
        {-1, "Unknown Error (-1) occurred."},
    };
    for (const Case& c : cases) EXPECT_EQ(CLinkLabel::reasonText(c.code), c.reason) << c.code;
}

TEST(LinkLabelTest, OpeningGivesTheReasonCodeOfWhatWentWrong) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file only has to exist, since its path is checked before the opener is called; it can
    // stay empty.
    QFile page(dir.filePath("page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    CLinkLabel label;
    {
        // With an opener that accepts everything, the failures further down must come from the
        // label's own checks. A bare www name gains the http scheme and a path becomes a file URL.
        OpenerScope taken(true);
        EXPECT_EQ(label.openTarget("www.example.com", 5), CLinkLabel::kOpened);
        EXPECT_EQ(label.openTarget(fromQString(page.fileName()), 5), CLinkLabel::kOpened);
        ASSERT_EQ(taken.opened.size(), 2u);
        EXPECT_EQ(taken.opened[0], QUrl("http://www.example.com"));
        EXPECT_EQ(taken.opened[1], QUrl::fromLocalFile(page.fileName()));

        // An empty target and a missing file in an existing folder both give 2, while a missing
        // folder gives 3.
        EXPECT_EQ(label.openTarget("", 5), 2);
        EXPECT_EQ(label.openTarget(fromQString(dir.filePath("gone.html")), 5), 2);
        EXPECT_EQ(label.openTarget(fromQString(dir.filePath("no/such/page.html")), 5), 3);
        EXPECT_EQ(taken.opened.size(), 2u) << "nothing missing is handed to the desktop";
    }
    // Made after the first scope has ended, so what it puts back is the opener from before the
    // test. A refusal by the opener is reported as 31.
    OpenerScope refused(false);
    EXPECT_EQ(label.openTarget("https://jukovant.example/", 5), 31);
}

TEST(LinkLabelTest, TheDesktopsHandlerOpensTheTarget) {
    UrlSink sink;
    QDesktopServices::setUrlHandler("jvtest", &sink, "take");
    CLinkLabel label;
    EXPECT_EQ(label.openTarget("jvtest://about/page", 5), CLinkLabel::kOpened);
    // Removed before the assertions, because a failed ASSERT leaves the function and would
    // otherwise leave the desktop services with a handler whose object is gone.
    QDesktopServices::unsetUrlHandler("jvtest");
    ASSERT_EQ(sink.urls.size(), 1u);
    EXPECT_EQ(sink.urls[0], QUrl("jvtest://about/page"));
}

TEST(LinkLabelTest, ClickMarksVisitedOrReportsTheFailure) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    QWidget dialog;
    CLinkLabel label(&dialog);
    label.setWindowText("https://jukovant.example/");
    label.attach();
    {
        OpenerScope taken(true);
        click(label);
        ASSERT_EQ(taken.opened.size(), 1u);
        EXPECT_EQ(taken.opened[0], QUrl("https://jukovant.example/")) << "the text is the target";
    }
    EXPECT_EQ(label.isVisited(), 1);
    EXPECT_EQ(label.currentColour(), QColor(85, 26, 139));
    EXPECT_EQ(prompter.count(), 0u);

    // The same label is clicked again after a success, so a failure is shown to take the visited
    // mark and its colour back. The message is a fixed heading followed by the text for code 31.
    OpenerScope refused(false);
    click(label);
    EXPECT_EQ(label.isVisited(), 0);
    ASSERT_EQ(prompter.count(), 1u);
    EXPECT_EQ(prompter.last().text,
              "Unable to open hyperlink:\n\nThere is no application associated\nwith the given "
              "filename extension.");
    EXPECT_EQ(prompter.last().showCancel, FALSE);
    EXPECT_EQ(label.currentColour(), QColor(0, 0, 238));
}

TEST(LinkLabelTest, HoverTurnsOnAtTheFirstMoveAndOffWhenThePointerLeaves) {
    QWidget dialog;
    CLinkLabel label(&dialog);
    label.setWindowText("link");
    label.attach();
    // Read from the application's palette, as the hover colour follows the desktop, unlike the
    // fixed link and visited colours.
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    moveTo(label, QPointF(1, 1));
    EXPECT_EQ(label.isHovered(), 1);
    EXPECT_EQ(label.currentColour(), highlight);
    moveTo(label, QPointF(2, 2));
    EXPECT_EQ(label.isHovered(), 1);
    // A move outside the label ends the hover by itself; the next move turns it on again so that
    // the leave event has something to end.
    moveTo(label, QPointF(-5, 2));
    EXPECT_EQ(label.isHovered(), 0);
    moveTo(label, QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.isHovered(), 0);
    EXPECT_EQ(label.currentColour(), QColor(0, 0, 238));
}

}  // namespace

#include "CLinkLabelTest.moc"
