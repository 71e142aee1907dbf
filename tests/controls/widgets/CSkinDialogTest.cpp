/*
 * Drives a skinned dialog through its life with layers: bitmaps are added, composed into one
 * picture for the window and one for the client area, and the results read back pixel by pixel.
 * The fixture makes a 200 x 100 dialog with a frame of 4, so client point (x, y) lies at window
 * point (x + 4, y + 4). Pictures are read after composeBackground, since adding a layer alone does
 * not put it on show. The remaining tests cut the window by a key colour, switch layering off
 * through the registry, drag by the client area and load broken files.
 */
#include "controls/widgets/CSkinDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "controls/window/WinMapping.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "util/RegistryKey.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kRed = RGB(200, 0, 0);

// RGB32 carries no alpha, so a filled pixel reads back as exactly the colour that was put in.
std::unique_ptr<QImage> solid(int w, int h, COLORREF colour) {
    auto image = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
    image->fill(toQColor(colour));
    return image;
}

RECT rect(LONG l, LONG t, LONG r, LONG b) {
    return RECT{l, t, r, b};
}

// COLORREF keeps red in its lowest byte and QRgb keeps blue there, so pixels are converted before
// they are compared with the constants above.
COLORREF at(const QImage& image, int x, int y) {
    return toColorRef(QColor(image.pixel(x, y)));
}

void setDisableLayered(DWORD value) {
    RegistryKey settings(HKEY_LOCAL_MACHINE, "Software\\Jukovant", FALSE);
    settings.writeDWORD("DisableLayeredWindows", value);
}

class CSkinDialogTest : public ::testing::Test {
protected:
    // Each test has a settings file of its own: tests run side by side in other processes.
    TempDir settingsDir;
    // Declared after settingsDir because its initialiser reads that path; members are built in the
    // order of declaration and destroyed in reverse.
    ScopedEnv settingsEnv{"JUKOVANT_CONFIG_DIR", settingsDir.path().c_str()};

    void SetUp() override {
        setDisableLayered(0);
        // The answer of the layering lookup outlives a dialog, so it is dropped here; otherwise a
        // test that ran with DisableLayeredWindows at 1 would decide the outcome of the next.
        CSkinDialog::forgetShapingLookup();
        dialog = std::make_unique<CSkinDialog>();
        dialog->setFrameWidth(4);
        dialog->resize(200, 100);
    }
    void TearDown() override {
        dialog.reset();
        setDisableLayered(0);
    }
    // A bottom layer of the whole window, blue, and a red 100 x 50 layer with a key-coloured
    // square at (10, 10)-(20, 20) of its own.
    void twoLayers() {
        const RECT whole = rect(0, 0, 200, 100);
        ASSERT_EQ(dialog->addLayerBitmap(solid(8, 8, kBlue), &whole, 0, "bottom"), 1);
        auto top = solid(100, 50, kRed);
        // The temporary painter ends with this statement, so the drawing is finished before the
        // image is moved into the dialog.
        QPainter(top.get()).fillRect(10, 10, 10, 10, toQColor(kMagenta));
        const RECT corner = rect(0, 0, 100, 50);
        ASSERT_EQ(dialog->addLayerBitmap(std::move(top), &corner, 0, "top"), 1);
        // Sets the key for the blits without cutting the window. It has to come before the
        // composition, which uses the key to leave out the magenta square.
        dialog->setTransparency(kMagenta, kMagenta, FALSE);
        dialog->composeBackground();
    }
    std::unique_ptr<CSkinDialog> dialog;
};

TEST_F(CSkinDialogTest, TheFirstLayerCoversTheWholeWindowFrameIncluded) {
    const RECT whole = rect(0, 0, 200, 100);
    dialog->addLayerBitmap(solid(8, 8, kBlue), &whole, 0, "");
    dialog->composeBackground();
    EXPECT_EQ(dialog->borderWidth(), 4);
    ASSERT_EQ(dialog->windowBitmap().size(), QSize(200, 100));
    ASSERT_EQ(dialog->clientBitmap().size(), QSize(192, 92));
    // Two opposite corners, a point in the left frame strip (x = 2 is below 4) and one in the
    // client area. All of them are blue although the bitmap is only 8 x 8.
    for (QPoint p : {QPoint(0, 0), QPoint(199, 99), QPoint(2, 50), QPoint(100, 50)})
        EXPECT_EQ(at(dialog->windowBitmap(), p.x(), p.y()), kBlue) << p.x() << "," << p.y();
    EXPECT_EQ(at(dialog->clientBitmap(), 0, 0), kBlue);
}

TEST_F(CSkinDialogTest, LaterLayersAreKeyedAndPlacedInClientCoordinates) {
    twoLayers();
    const QImage& window = dialog->windowBitmap();
    EXPECT_EQ(at(window, 4 + 5, 4 + 5), kRed);     // the top layer, shifted by the frame
    EXPECT_EQ(at(window, 4 + 15, 4 + 15), kBlue);  // its key colour shows the bottom layer
    // The layer ends at client (99, 49), which is window (103, 53). The next point on the
    // diagonal, (104, 54), is already bottom layer.
    EXPECT_EQ(at(window, 4 + 99, 4 + 49), kRed);
    EXPECT_EQ(at(window, 4 + 100, 4 + 50), kBlue);
    EXPECT_EQ(at(window, 2, 2), kBlue);  // the frame
    EXPECT_EQ(at(dialog->clientBitmap(), 15, 15), kBlue);
    EXPECT_EQ(at(dialog->clientBitmap(), 0, 0), kRed);

    // What the window paints: frame strips from the window picture, client from the client
    // picture.
    const QImage shown = dialog->grab().toImage();
    EXPECT_EQ(at(shown, 1, 50), kBlue);
    EXPECT_EQ(at(shown, 4 + 5, 4 + 5), kRed);
    EXPECT_EQ(at(shown, 4 + 15, 4 + 15), kBlue);
}

TEST_F(CSkinDialogTest, AnEleventhLayerIsRefused) {
    const RECT place = rect(0, 0, 10, 10);
    for (int i = 0; i < CSkinDialog::kMaxLayers; ++i)
        ASSERT_EQ(dialog->addLayerBitmap(solid(2, 2, kBlue), &place, 0, ""), 1);
    // With every slot taken the call returns 0 and the count stays put; the composition after it
    // shows that a full set can still be drawn.
    EXPECT_EQ(dialog->addLayerBitmap(solid(2, 2, kRed), &place, 0, ""), 0);
    EXPECT_EQ(dialog->layerCount(), CSkinDialog::kMaxLayers);
    dialog->composeBackground();
}

TEST_F(CSkinDialogTest, ClearingStartsAfreshAndAMissingFileStillCountsAsABackground) {
    // Moved off its default first, so that the TRUE expected after clearLayers proves a reset.
    dialog->setDragByClient(FALSE);
    const RECT place = rect(0, 0, 10, 10);
    // The return value and hasBackground tell that a background was asked for, not that a picture
    // loaded; layerCount tells the latter.
    EXPECT_EQ(dialog->addLayerFile("/no/such/skin.bmp", &place, 0, "missing"), 1);
    EXPECT_EQ(dialog->layerCount(), 0);
    EXPECT_TRUE(dialog->hasBackground());
    dialog->clearLayers();
    EXPECT_FALSE(dialog->hasBackground());
    EXPECT_TRUE(dialog->dragByClient());
    EXPECT_TRUE(dialog->windowBitmap().isNull());
}

TEST_F(CSkinDialogTest, BeforeTheFirstCompositionTheClientAreaIsPlain) {
    const RECT whole = rect(0, 0, 200, 100);
    dialog->addLayerBitmap(solid(8, 8, kRed), &whole, 0, "");
    ASSERT_TRUE(dialog->hasBackground());
    const QImage shown = dialog->clientArea()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 10), dialog->palette().window().color());
}

TEST_F(CSkinDialogTest, TheKeyColourCutsTheWindow) {
    twoLayers();
    EXPECT_EQ(dialog->setTransparency(kMagenta, kMagenta, TRUE), 1);
    EXPECT_TRUE(dialog->isLayered());
    // The key-coloured square of the top layer was blackened by the keyed blit, so the cut
    // follows the bottom layer: paint a key-coloured corner into it.
    dialog->clearLayers();
    auto bottom = solid(200, 100, kBlue);
    QPainter(bottom.get()).fillRect(0, 0, 30, 30, toQColor(kMagenta));
    const RECT whole = rect(0, 0, 200, 100);
    dialog->addLayerBitmap(std::move(bottom), &whole, 2, "");
    // The key and the cut were set before clearLayers and still hold, so composing alone yields
    // the new mask.
    dialog->composeBackground();
    const QRegion shape = dialog->mask();
    EXPECT_FALSE(shape.contains(QPoint(5, 5)));
    EXPECT_TRUE(shape.contains(QPoint(50, 50)));
    // Same column as the cut point but below the 30 x 30 square, so the cut follows the square and
    // not a whole strip.
    EXPECT_TRUE(shape.contains(QPoint(5, 40)));

    EXPECT_EQ(dialog->setTransparency(kMagenta, kMagenta, FALSE), 1);
    // For a QWidget an empty mask means that nothing is cut away.
    EXPECT_TRUE(dialog->mask().isEmpty());
}

TEST_F(CSkinDialogTest, DisableLayeredWindowsSticksForTheRun) {
    setDisableLayered(1);
    CSkinDialog second;
    // The first request for a cut reads the setting while it is 1. The fixture's own dialog was
    // built earlier with the value at 0, so building and sizing a dialog do not trigger the
    // lookup.
    EXPECT_EQ(second.setTransparency(kMagenta, kRed, TRUE), 0);
    EXPECT_EQ(second.blitKey(), kRed);  // the blit key is kept all the same
    EXPECT_FALSE(second.isLayered());
    setDisableLayered(0);
    second.clearLayers();
    // Neither writing 0 back, nor clearing layers, nor a new dialog brings layering back;
    // forgetShapingLookup in SetUp is what does so for the next test.
    CSkinDialog third;
    EXPECT_EQ(third.setTransparency(kMagenta, kMagenta, TRUE), 0);
    EXPECT_FALSE(CSkinDialog::layeredWindowsAvailable());
}

TEST_F(CSkinDialogTest, DraggingTheClientAreaMovesTheWindow) {
    dialog->move(100, 100);
    dialog->show();
    QWidget* client = dialog->clientArea();
    const QPointF start = client->mapToGlobal(QPointF(10, 10));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), start, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &press);
    // In a move event Qt reports no changed button, and the held one only in the button state. The
    // global point is (30, 20) past the press, which takes the window from (100, 100) to (130,
    // 120).
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), start + QPointF(30, 20), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, 30), start + QPointF(30, 20),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(client, &release);
    EXPECT_EQ(dialog->pos(), QPoint(130, 120));

    dialog->setDragByClient(FALSE);
    QApplication::sendEvent(client, &press);
    QApplication::sendEvent(client, &move);
    EXPECT_EQ(dialog->pos(), QPoint(130, 120));
}

}  // namespace

namespace {

// Broken skin bitmaps are refused with a trace line naming the file; the window composes from
// the layers that did load.
TEST_F(CSkinDialogTest, BrokenSkinBitmapsAreRefusedWithALogLine) {
    TempDir work;
    const std::string good = TempDir::read(JV_CLASSIC_SKIN_DIR "/BackgroundMain.bmp");
    // The edits below write to header bytes up to offset 33, so an empty or tiny file must stop
    // the test here.
    ASSERT_GT(good.size(), 1000u);
    std::string topDown = good;
    // Inverting all four bytes turns a height h into -(h + 1), for example 100 into -101. Only the
    // sign matters for the row order.
    topDown[22] = static_cast<char>(~topDown[22]);  // height negated: a top-down bitmap
    topDown[23] = static_cast<char>(~topDown[23]);
    topDown[24] = static_cast<char>(~topDown[24]);
    topDown[25] = static_cast<char>(~topDown[25]);
    std::string huge = good;
    // Offsets 18 and 22 are width and height, lowest byte first: A0 86 01 00 is 0x000186A0, or
    // 100000. The length 4 is given because the last byte is a zero, which would end a plain C
    // string early.
    for (int i : {18, 22})  // 100000 x 100000
        huge.replace(static_cast<size_t>(i), 4, std::string("\xA0\x86\x01\x00", 4));
    std::string rle = good;
    rle[30] = 1;  // BI_RLE8
    const std::pair<const char*, std::string> files[] = {
        {"truncated.bmp", good.substr(0, good.size() / 2)},
        {"topdown.bmp", topDown},
        {"rle.bmp", rle},
        {"text.bmp", "just some text, not a picture"},
        {"huge.bmp", huge},
    };
    testsupport::LogCapture log;
    ASSERT_TRUE(log.opened());
    const RECT whole = rect(0, 0, 200, 100);
    dialog->addLayerBitmap(solid(4, 4, kBlue), &whole, 0, "");
    for (const auto& [name, bytes] : files) {
        TempDir::write(work.file(name), bytes);
        // A refused file returns 1 just as a missing one does, so the refusal shows only in the
        // layer count and the log.
        EXPECT_EQ(dialog->addLayerFile(work.file(name), &whole, 0, name), 1) << name;
    }
    EXPECT_EQ(dialog->layerCount(), 1);
    dialog->composeBackground();
    EXPECT_EQ(at(dialog->windowBitmap(), 100, 50), kBlue);
    const std::string text = log.text();
    for (const auto& [name, bytes] : files)
        EXPECT_NE(text.find(std::string("DIBSection::LoadFile ") + work.file(name).str()),
                  std::string::npos)
            << name << "\n"
            << text;
}

}  // namespace
