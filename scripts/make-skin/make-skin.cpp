// Paints the default skin "JVClassic": every bitmap the skin check requires (and the pause
// button's Hover and In pictures) and the skin definition SkinDef.jvsd, whose places and
// sizes come from the same numbers as the pictures. A dark theme meant to be read from across
// a room: large buttons, light text on near-black, one amber accent.
//
// Usage: make-skin <output folder> [<splash file>]   (run through scripts/make-skin.sh)
//
// With a splash file it also paints the program's built-in start-up picture, 500 x 250,
// whose see-through parts are pure red (the key colour of the splash window).
//
// Transparent parts are painted in the key colour of the definition. Anti-aliased edges are
// blended against the colour the picture will sit on, and only pixels that no shape touches
// get the key colour, so no pink fringe shows around a shape.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The palette.
const QColor kKey(255, 0, 255);  // ColorTransparentMain and ColorTransparentPanel
const QColor kMainTop(24, 28, 36);
const QColor kMainBottom(10, 12, 16);
// Halfway between kMainTop and kMainBottom, channel by channel: (24 + 10) / 2 = 17, (28 + 12) / 2
// = 20, (36 + 16) / 2 = 26. The panel frames are blended against it because one frame spans a
// stretch of the window's gradient. If either end changes, this has to be worked out again.
const QColor kMainMid(17, 20, 26);
// The inside of the panels. The definition also gives it to the lists as their background, so a
// list and the frame around it show one colour, and the control box has its corners blended
// against it.
const QColor kPanel(22, 27, 34);
const QColor kPanelEdge(44, 52, 64);
// The inside of the control box, and so the colour against which the transport buttons, playlist
// buttons and sliders are blended. If it changed here without those pictures being painted again,
// a rim of the old colour would show around them.
const QColor kBox(28, 34, 43);
const QColor kBoxEdge(48, 57, 70);
const QColor kFace(36, 43, 54);
const QColor kFaceHover(44, 52, 65);
const QColor kRing(64, 75, 92);
const QColor kInk(238, 238, 238);
const QColor kAccent(255, 176, 0);
const QColor kAccentLight(255, 200, 70);
const QColor kAccentDark(200, 136, 0);
// Ink for shapes that stand on amber, where the light kInk would have little contrast.
const QColor kDark(16, 19, 24);
const QColor kDanger(217, 68, 60);
const QColor kDangerDark(168, 48, 42);
// The groove of the position slider and the colour under the scroll bar parts.
const QColor kTrack(18, 22, 27);

// Geometry shared by the pictures and the definition.
const int kBorderWidth = 6;
// The border values are copied into the definition as they are; no picture takes its size from
// them.
const int kBorderHorz = 8;
const int kBorderVert = 8;
const int kBorderPanel = 10;
// The inside of the box is filled from top to bottom by the transport buttons (y 12 to 80), the
// position slider (100 to 128) and the playlist buttons (148 to 248), which leaves 14 pixels
// below. Making one row taller means moving those under it.
const int kBoxWidth = 440;
const int kBoxHeight = 262;
const int kTitleButton = 44;
const int kTransport = 68;
const int kTransportY = 12;
// The volume slider stands upright at the right of the transport row and the position
// slider; the transport buttons and the position slider share the width left of it.
const int kVolumeWidth = 28;
const int kVolumeHeight = 120;
// 440 - 14 - 28 = 398, so the volume slider ends 14 pixels before the right edge of the box.
const int kVolumeX = kBoxWidth - 14 - kVolumeWidth;
// 398 - 20 = 378. Placed at x = 10, the position slider ends at 388, which leaves 10 pixels on
// either side of it, up to the box edge and up to the volume slider.
const int kSliderWidth = kVolumeX - 20;
// Also the width and height of both knobs, so the volume knob follows this number and not
// kVolumeWidth. The two are equal at 28; keep them so, or the knob no longer matches the width of
// its slider.
const int kSliderHeight = 28;
const int kSliderY = 100;
const int kOpWidth = 82;
const int kOpHeight = 100;
const int kOpY = 148;

// The values index kStateNames, so both lists must keep the same order.
enum State { Out, Hover, In };
// These become part of the file names, as in ButtonStop + Hover + .bmp; renaming one renames a
// picture of each button.
const char* const kStateNames[] = {"Out", "Hover", "In"};

// The colours of one button in one state. The ring is painted first over the full shape and the
// face on top of it, slightly smaller, so the ring shows as an edge; the ink is for the icon and
// the label.
struct Look {
    QColor face;
    QColor ring;
    QColor ink;
};

// A picture in the making: the image, painted over the colour it will sit on, and the
// silhouette of its shapes, which decides where the key colour goes.
class Canvas {
public:
    // A new QImage holds undefined pixels, so both are filled here. The picture starts as the
    // colour it will sit on, which gives soft edges something to blend with, and the silhouette
    // starts empty.
    Canvas(int width, int height, const QColor& under)
        : image_(width, height, QImage::Format_RGB32),
          cover_(width, height, QImage::Format_ARGB32_Premultiplied) {
        image_.fill(under);
        cover_.fill(Qt::transparent);
    }

    QImage& image() { return image_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    // Paints on the picture; what is painted does not count as silhouette.
    void paint(const std::function<void(QPainter&)>& draw) {
        // The painter lives for this call alone, so its pen, font and brush do not carry over to
        // the next call, and it has let go of the image before save() reads it.
        QPainter p(&image_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p);
    }

    // Marks a shape as part of the silhouette.
    void cover(const QPainterPath& shape) {
        QPainter p(&cover_);
        // With smoothing on, a pixel that the shape merely grazes also gets some alpha. It
        // therefore counts as covered and keeps its blended colour in save().
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, Qt::black);
    }
    // For pictures that fill their whole rectangle: no pixel is left for the key colour.
    void coverAll() { cover_.fill(Qt::black); }

    // Writes a copy in which the pixels outside the silhouette carry the key colour; image_ itself
    // stays as painted. False when the file cannot be written.
    bool save(const QString& path, const QColor& key = kKey) {
        QImage out = image_;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                // The test is for exactly zero. An edge pixel with alpha 1 is kept, since
                // replacing partly covered pixels would make the outline jagged.
                if (qAlpha(cover_.pixel(x, y)) == 0)
                    out.setPixel(x, y, key.rgb());
            }
        }
        // The format is named, so the result is a bitmap whatever the suffix of the path; the
        // splash path comes from the command line and may end in anything.
        return out.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
    }

private:
    QImage image_;
    QImage cover_;
};

// Set by main() before the first picture is painted; save() and writeDefinition() build their
// paths from it.
QString outputDir;
// Counts files that could not be written. Painting goes on after a failure, so one run reports
// each of them, and main() turns the count into the exit code.
int failures = 0;

void save(Canvas& canvas, const QString& name) {
    const QString path = outputDir + "/" + name;
    if (!canvas.save(path)) {
        std::fprintf(stderr, "make-skin: cannot write %s\n", qPrintable(path));
        ++failures;
    }
}

QPainterPath roundedRect(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath circle(const QPointF& centre, qreal radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// The size is in pixels, not points, so the lettering keeps its place in the picture whatever
// resolution the screen reports. If the font is not installed, Qt takes another one and the
// lettering may come out wider or narrower.
QFont boldFont(int pixels) {
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// ---- icons, drawn into a square box ----

void triangleRight(QPainter& p, const QRectF& box, const QColor& ink) {
    QPainterPath path;
    path.moveTo(box.left(), box.top());
    path.lineTo(box.right(), box.center().y());
    path.lineTo(box.left(), box.bottom());
    path.closeSubpath();
    p.fillPath(path, ink);
}

void triangleLeft(QPainter& p, const QRectF& box, const QColor& ink) {
    QPainterPath path;
    path.moveTo(box.right(), box.top());
    path.lineTo(box.left(), box.center().y());
    path.lineTo(box.right(), box.bottom());
    path.closeSubpath();
    p.fillPath(path, ink);
}

void iconPlay(QPainter& p, const QRectF& b, const QColor& ink) {
    // The triangle starts 12% in from the left. Its centre of gravity then lies at 0.12 + 0.88 / 3
    // = 0.41 of the box instead of 0.33, so it looks less pushed to the left inside a round
    // button.
    const qreal h = b.height();
    triangleRight(p, QRectF(b.left() + h * 0.12, b.top(), h * 0.88, h), ink);
}

void iconPause(QPainter& p, const QRectF& b, const QColor& ink) {
    // For the 28 pixel box each bar is 8.4 wide: one from 3.36 to 11.76, the other from 16.24 to
    // 24.64, with the same margin on both sides.
    const qreal w = b.width() * 0.3;
    p.fillPath(roundedRect(QRectF(b.left() + b.width() * 0.12, b.top(), w, b.height()), 2), ink);
    p.fillPath(roundedRect(QRectF(b.right() - b.width() * 0.12 - w, b.top(), w, b.height()), 2),
               ink);
}

void iconStop(QPainter& p, const QRectF& b, const QColor& ink) {
    p.fillPath(roundedRect(b.adjusted(b.width() * 0.06, b.height() * 0.06, -b.width() * 0.06,
                                      -b.height() * 0.06),
                           3),
               ink);
}

void iconSkip(QPainter& p, const QRectF& b, const QColor& ink, bool forward) {
    // Two triangles and a bar fill the width exactly, because each triangle gives up half a bar.
    // In a 30 pixel box, half is 15 and the bar 3.6, so forward has triangles at 0 to 13.2 and
    // 13.2 to 26.4 and the bar at 26.4 to 30. Backward is the mirror image.
    const qreal half = b.width() / 2;
    const qreal bar = b.width() * 0.12;
    if (forward) {
        triangleRight(p, QRectF(b.left(), b.top(), half - bar / 2, b.height()), ink);
        triangleRight(p, QRectF(b.left() + half - bar / 2, b.top(), half - bar / 2, b.height()),
                      ink);
        p.fillRect(QRectF(b.right() - bar, b.top(), bar, b.height()), ink);
    } else {
        p.fillRect(QRectF(b.left(), b.top(), bar, b.height()), ink);
        triangleLeft(p, QRectF(b.left() + bar, b.top(), half - bar / 2, b.height()), ink);
        triangleLeft(p, QRectF(b.left() + half + bar / 2, b.top(), half - bar / 2, b.height()),
                     ink);
    }
}

void iconDie(QPainter& p, const QRectF& b, const QColor& ink, const QColor& face) {
    p.fillPath(roundedRect(b, b.width() * 0.2), ink);
    const qreal r = b.width() * 0.09;
    const qreal lo = 0.27;
    const qreal hi = 0.73;
    // The five of a die, as fractions of the box. The pips are painted in the face colour over the
    // inked square, so they look like holes in it.
    const QPointF pips[] = {{lo, lo}, {hi, lo}, {0.5, 0.5}, {lo, hi}, {hi, hi}};
    for (const QPointF& pip : pips) {
        p.fillPath(
            circle(QPointF(b.left() + pip.x() * b.width(), b.top() + pip.y() * b.height()), r),
            face);
    }
}

// The angle is the direction the arrow points, in radians, with y growing downwards: 0 points
// right and -pi/2 points up. The two rear corners lie at the given size from the tip, 0.5 radians
// to either side, so the head is about 0.88 of the size long.
void arrowHead(QPainter& p, const QPointF& tip, qreal angle, qreal size, const QColor& ink) {
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip.x() - size * std::cos(angle - 0.5), tip.y() - size * std::sin(angle - 0.5));
    head.lineTo(tip.x() - size * std::cos(angle + 0.5), tip.y() - size * std::sin(angle + 0.5));
    head.closeSubpath();
    p.fillPath(head, ink);
}

void iconShuffle(QPainter& p, const QRectF& b, const QColor& ink) {
    QPen pen(ink, b.width() * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal l = b.left();
    // The lines stop 16% before the right edge, inside the arrow heads, which reach back about 23%
    // from it. If they ran up to the edge, their round caps would stick out past the tips.
    const qreal r = b.right() - b.width() * 0.16;
    const qreal t = b.top() + b.height() * 0.22;
    const qreal bo = b.bottom() - b.height() * 0.22;
    QPainterPath a;
    a.moveTo(l, t);
    // Both curves leave and arrive horizontally, since each control point has the height of its
    // nearer end. That lets the heads be drawn with angle 0.
    a.cubicTo(l + b.width() * 0.45, t, l + b.width() * 0.35, bo, r, bo);
    QPainterPath c;
    c.moveTo(l, bo);
    c.cubicTo(l + b.width() * 0.45, bo, l + b.width() * 0.35, t, r, t);
    p.drawPath(a);
    p.drawPath(c);
    // drawPath() needed a pen; it is switched off again so that a shape drawn later with the same
    // painter gets no outline by accident.
    p.setPen(Qt::NoPen);
    arrowHead(p, QPointF(b.right(), bo), 0, b.width() * 0.26, ink);
    arrowHead(p, QPointF(b.right(), t), 0, b.width() * 0.26, ink);
}

void iconTrash(QPainter& p, const QRectF& b, const QColor& ink) {
    // Heights are also taken from the width, so the box must be square; the same goes for the
    // folder and the disk.
    const qreal w = b.width();
    p.fillPath(roundedRect(QRectF(b.left() + w * 0.05, b.top() + w * 0.12, w * 0.9, w * 0.12), 2),
               ink);
    // The handle reaches down to 0.14 and the lid begins at 0.12; the overlap keeps a smoothed
    // seam from showing between them.
    p.fillRect(QRectF(b.left() + w * 0.36, b.top(), w * 0.28, w * 0.14), ink);
    QPainterPath can;
    can.moveTo(b.left() + w * 0.14, b.top() + w * 0.3);
    can.lineTo(b.right() - w * 0.14, b.top() + w * 0.3);
    can.lineTo(b.right() - w * 0.22, b.bottom());
    can.lineTo(b.left() + w * 0.22, b.bottom());
    can.closeSubpath();
    p.fillPath(can, ink);
}

void iconFolder(QPainter& p, const QRectF& b, const QColor& ink, const QColor& face) {
    const qreal w = b.width();
    QPainterPath folder;
    folder.moveTo(b.left(), b.top() + w * 0.12);
    folder.lineTo(b.left() + w * 0.36, b.top() + w * 0.12);
    folder.lineTo(b.left() + w * 0.46, b.top() + w * 0.24);
    folder.lineTo(b.right(), b.top() + w * 0.24);
    folder.lineTo(b.right(), b.bottom() - w * 0.06);
    folder.lineTo(b.left(), b.bottom() - w * 0.06);
    folder.closeSubpath();
    p.fillPath(folder, ink);
    // An arrow out of the folder: loading a playlist.
    const QPointF tip(b.center().x(), b.top() + w * 0.36);
    // The shaft begins 0.14 below the tip, inside the head, whose base lies about 0.23 below it,
    // so the two join without a gap. Both use the face colour and look cut out of the folder.
    p.fillRect(QRectF(tip.x() - w * 0.06, tip.y() + w * 0.14, w * 0.12, w * 0.3), face);
    arrowHead(p, tip, -M_PI / 2, w * 0.26, face);
}

void iconDisk(QPainter& p, const QRectF& b, const QColor& ink, const QColor& face) {
    const qreal w = b.width();
    QPainterPath disk;
    disk.moveTo(b.left(), b.top());
    disk.lineTo(b.right() - w * 0.2, b.top());
    disk.lineTo(b.right(), b.top() + w * 0.2);
    disk.lineTo(b.right(), b.bottom());
    disk.lineTo(b.left(), b.bottom());
    disk.closeSubpath();
    p.fillPath(disk, ink);
    // The shutter is cut out in the face colour first, and then its slot is put back in ink. In
    // the other order the shutter would cover the slot.
    p.fillRect(QRectF(b.left() + w * 0.2, b.top(), w * 0.5, w * 0.3), face);
    p.fillRect(QRectF(b.left() + w * 0.52, b.top() + w * 0.04, w * 0.12, w * 0.2), ink);
    p.fillPath(roundedRect(QRectF(b.left() + w * 0.16, b.top() + w * 0.5, w * 0.68, w * 0.4), 2),
               face);
}

void iconMenu(QPainter& p, const QRectF& b, const QColor& ink) {
    const qreal bar = b.height() * 0.16;
    for (int i = 0; i < 3; ++i) {
        // The free height is shared between two steps, so the first bar touches the top of the box
        // and the last one the bottom: for 20 pixels the bars are 3.2 high and start at 0, 8.4 and
        // 16.8.
        const qreal y = b.top() + i * (b.height() - bar) / 2;
        p.fillPath(roundedRect(QRectF(b.left(), y, b.width(), bar), bar / 2), ink);
    }
}

void iconMinimize(QPainter& p, const QRectF& b, const QColor& ink) {
    const qreal bar = b.height() * 0.16;
    p.fillPath(roundedRect(QRectF(b.left(), b.bottom() - bar, b.width(), bar), bar / 2), ink);
}

void frameSquare(QPainter& p, const QRectF& r, const QColor& ink, qreal line) {
    QPainterPath outer = roundedRect(r, 2);
    // The top line is 1.8 times as thick as the others, like a window's title bar. Subtracting the
    // inner shape leaves the middle unpainted, so the button face shows through.
    QPainterPath inner = roundedRect(r.adjusted(line, line * 1.8, -line, -line), 1);
    p.fillPath(outer.subtracted(inner), ink);
}

void iconMaximize(QPainter& p, const QRectF& b, const QColor& ink) {
    frameSquare(p, b, ink, b.width() * 0.12);
}

void iconRestore(QPainter& p, const QRectF& b, const QColor& ink, const QColor& face) {
    // Two squares of 72% overlap: in a 20 pixel box each is 14.4 wide, the rear one at the top
    // right and the front one at the bottom left.
    const qreal s = b.width() * 0.72;
    frameSquare(p, QRectF(b.right() - s, b.top(), s, s), ink, b.width() * 0.1);
    const QRectF front(b.left(), b.bottom() - s, s, s);
    // Wipes out the part of the rear frame that lies behind the front window, so this must come
    // after the rear frame and before the front one.
    p.fillRect(front, face);
    frameSquare(p, front, ink, b.width() * 0.1);
}

void iconExit(QPainter& p, const QRectF& b, const QColor& ink) {
    // The round caps reach half a pen width beyond the box, 1.6 pixels for a box of 20, so the box
    // needs some room around it.
    QPen pen(ink, b.width() * 0.16, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(b.topLeft(), b.bottomRight());
    p.drawLine(b.topRight(), b.bottomLeft());
    p.setPen(Qt::NoPen);
}

void iconGrip(QPainter& p, const QRectF& b, const QColor& ink) {
    QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    for (int i = 1; i <= 3; ++i) {
        // Three parallel diagonals that cut off the lower right corner; for a box of 12 they start
        // 4, 8 and 12 pixels from that corner.
        const qreal d = b.width() * i / 3;
        p.drawLine(QPointF(b.right() - d, b.bottom()), QPointF(b.right(), b.bottom() - d));
    }
    p.setPen(Qt::NoPen);
}

// ---- buttons ----

Look transportLook(State state) {
    switch (state) {
        case Hover:
            return {kFaceHover, kAccent, kAccent};
        // Pressed swaps light and dark: the face turns amber, so the ink has to turn dark to stay
        // readable.
        case In:
            return {kAccent, kAccent, kDark};
        // Covers Out and gives the function a result for any other value.
        default:
            return {kFace, kRing, kInk};
    }
}

// Play is amber at rest too, so hovering and pressing show as a lighter and a darker amber, with
// dark ink in all three states.
Look playLook(State state) {
    switch (state) {
        case Hover:
            return {kAccentLight, kAccentLight, kDark};
        case In:
            return {kAccentDark, kAccentDark, kDark};
        default:
            return {kAccent, kAccent, kDark};
    }
}

// At rest the same as transportLook(), so the exit button turns red only under the pointer or when
// pressed.
Look exitLook(State state) {
    switch (state) {
        case Hover:
            return {kDanger, kDanger, QColor(255, 255, 255)};
        case In:
            return {kDangerDark, kDangerDark, QColor(255, 255, 255)};
        default:
            return {kFace, kRing, kInk};
    }
}

using Icon = std::function<void(QPainter&, const QRectF&, const Look&)>;

void roundButton(const QString& name, int size, const QColor& under, const Look& look,
                 qreal iconSize, const Icon& icon) {
    Canvas c(size, size, under);
    const QPointF centre(size / 2.0, size / 2.0);
    // Half a pixel smaller than the picture, which keeps the smoothed rim inside it. For 68 pixels
    // the ring's radius is 33.5 and the face's 30.5, so 3 pixels of ring stay visible.
    const QPainterPath outer = circle(centre, size / 2.0 - 0.5);
    c.cover(outer);
    c.paint([&](QPainter& p) {
        p.fillPath(outer, look.ring);
        // The light centre lies a quarter of the size above the middle (y = 17 for 68 pixels), so
        // the face looks lit from above.
        QRadialGradient shade(centre.x(), centre.y() - size * 0.25, size * 0.7);
        shade.setColorAt(0, look.face.lighter(112));
        shade.setColorAt(1, look.face);
        p.fillPath(circle(centre, size / 2.0 - 3.5), shade);
        icon(p, QRectF(centre.x() - iconSize / 2, centre.y() - iconSize / 2, iconSize, iconSize),
             look);
    });
    save(c, name);
}

void squareButton(const QString& name, int width, int height, qreal radius, const QColor& under,
                  const Look& look, const std::function<void(QPainter&)>& content) {
    Canvas c(width, height, under);
    // The edge runs through the middle of the outermost pixels, so those are half blended with the
    // colour under the button. The pixels outside the rounded corners are the ones that get the
    // key colour.
    const QPainterPath outer = roundedRect(QRectF(0.5, 0.5, width - 1, height - 1), radius);
    c.cover(outer);
    c.paint([&](QPainter& p) {
        p.fillPath(outer, look.ring);
        QLinearGradient shade(0, 0, 0, height);
        shade.setColorAt(0, look.face.lighter(110));
        shade.setColorAt(1, look.face);
        // Inset by 2 pixels with a radius smaller by 2, which keeps the ring equally wide round
        // the corners. The radius passed in must therefore be greater than 2.
        p.fillPath(roundedRect(QRectF(2.5, 2.5, width - 5, height - 5), radius - 2), shade);
        content(p);
    });
    save(c, name);
}

void transportButtons() {
    struct {
        const char* name;
        std::function<void(QPainter&, const QRectF&, const QColor&)> icon;
        qreal size;
    } buttons[] = {
        {"ButtonReverse",
         [](QPainter& p, const QRectF& b, const QColor& ink) { iconSkip(p, b, ink, false); }, 30},
        {"ButtonStop", iconStop, 26},
        {"ButtonPause", iconPause, 28},
        {"ButtonFastForward",
         [](QPainter& p, const QRectF& b, const QColor& ink) { iconSkip(p, b, ink, true); }, 30},
    };
    // Twelve pictures, four buttons in three states. The inner lambda refers to the loop's button,
    // which is fine because roundButton() calls it before returning.
    for (const auto& button : buttons) {
        for (State state : {Out, Hover, In}) {
            roundButton(QString(button.name) + kStateNames[state] + ".bmp", kTransport, kBox,
                        transportLook(state), button.size,
                        [&](QPainter& p, const QRectF& b, const Look& look) {
                            button.icon(p, b, look.ink);
                        });
        }
    }
    // Play is painted apart from the others since it has colours of its own and a larger icon, 32
    // pixels.
    for (State state : {Out, Hover, In}) {
        roundButton(
            QString("ButtonPlay") + kStateNames[state] + ".bmp", kTransport, kBox, playLook(state),
            32, [](QPainter& p, const QRectF& b, const Look& look) { iconPlay(p, b, look.ink); });
    }
}

void playlistButtons() {
    struct {
        const char* name;
        const char* label;
        std::function<void(QPainter&, const QRectF&, const Look&)> icon;
    } buttons[] = {
        {"ButtonRandom", "RANDOM",
         [](QPainter& p, const QRectF& b, const Look& l) { iconDie(p, b, l.ink, l.face); }},
        {"ButtonShuffle", "SHUFFLE",
         [](QPainter& p, const QRectF& b, const Look& l) { iconShuffle(p, b, l.ink); }},
        {"ButtonClear", "CLEAR",
         [](QPainter& p, const QRectF& b, const Look& l) { iconTrash(p, b, l.ink); }},
        {"ButtonLoad", "LOAD",
         [](QPainter& p, const QRectF& b, const Look& l) { iconFolder(p, b, l.ink, l.face); }},
        {"ButtonSave", "SAVE",
         [](QPainter& p, const QRectF& b, const Look& l) { iconDisk(p, b, l.ink, l.face); }},
    };
    for (const auto& button : buttons) {
        for (State state : {Out, Hover, In}) {
            const Look look = transportLook(state);
            squareButton(QString(button.name) + kStateNames[state] + ".bmp", kOpWidth, kOpHeight,
                         14, kBox, look, [&](QPainter& p) {
                             const qreal icon = 38;
                             // Centred across: (82 - 38) / 2 = 22. The icon takes y 16 to 54 and
                             // the label 62 to 88 of the 100 pixels.
                             button.icon(p, QRectF((kOpWidth - icon) / 2, 16, icon, icon), look);
                             // Text is drawn with the pen, not the brush, so it must be set here;
                             // an icon such as the shuffle arrows leaves the pen switched off.
                             p.setPen(look.ink);
                             p.setFont(boldFont(14));
                             p.drawText(QRectF(0, 62, kOpWidth, 26), Qt::AlignCenter, button.label);
                             p.setPen(Qt::NoPen);
                         });
        }
    }
}

void titleButtons() {
    struct {
        const char* name;
        std::function<void(QPainter&, const QRectF&, const Look&)> icon;
        bool danger;
    } buttons[] = {
        {"ButtonMenu", [](QPainter& p, const QRectF& b, const Look& l) { iconMenu(p, b, l.ink); },
         false},
        {"ButtonMinimize",
         [](QPainter& p, const QRectF& b, const Look& l) { iconMinimize(p, b, l.ink); }, false},
        {"ButtonMaximize",
         [](QPainter& p, const QRectF& b, const Look& l) { iconMaximize(p, b, l.ink); }, false},
        {"ButtonRestore",
         [](QPainter& p, const QRectF& b, const Look& l) { iconRestore(p, b, l.ink, l.face); },
         false},
        {"ButtonExit", [](QPainter& p, const QRectF& b, const Look& l) { iconExit(p, b, l.ink); },
         true},
    };
    for (const auto& button : buttons) {
        for (State state : {Out, Hover, In}) {
            // The flag is set for the exit button alone and picks the red look for it.
            const Look look = button.danger ? exitLook(state) : transportLook(state);
            squareButton(
                QString(button.name) + kStateNames[state] + ".bmp", kTitleButton, kTitleButton, 10,
                kMainTop, look, [&](QPainter& p) {
                    const qreal icon = 20;
                    button.icon(
                        p, QRectF((kTitleButton - icon) / 2, (kTitleButton - icon) / 2, icon, icon),
                        look);
                });
        }
    }
    // The grip is blended against the lower end of the window's gradient, where the buttons above
    // used the upper end. It is 24 pixels wide with a box of 12 for the lines.
    for (State state : {Out, Hover, In}) {
        const Look look = transportLook(state);
        squareButton(QString("ButtonResize") + kStateNames[state] + ".bmp", 24, 24, 6, kMainBottom,
                     look, [&](QPainter& p) { iconGrip(p, QRectF(6, 6, 12, 12), look.ink); });
    }
}

void logo() {
    const int width = 300;
    const int height = kTitleButton;
    for (State state : {Out, Hover, In}) {
        Canvas c(width, height, kMainTop);
        const QColor text = state == Out ? kInk : state == Hover ? kAccentLight : kAccentDark;
        const QColor bars = state == In ? kAccentDark : kAccent;
        QFont font = boldFont(30);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 5);
        // The silhouette is the lettering and the bars, so the title row shows around them.
        QPainterPath shape;
        const qreal barHeights[] = {0.45, 0.8, 0.6, 1.0, 0.7};
        for (int i = 0; i < 5; ++i) {
            // The bars stand on a common base at y = 37 and grow upwards: the tallest is 30 high
            // and starts at y = 7, the shortest is 13.5 high and starts at 23.5.
            const qreal h = 30 * barHeights[i];
            shape.addRoundedRect(QRectF(8 + i * 9, 37 - h, 6, h), 2, 2);
        }
        QPainterPath lettering;
        // The point is the left end of the baseline, not the upper corner of the text. As a path,
        // the lettering can be both painted and used as silhouette.
        lettering.addText(70, 34, font, "JUKOVANT");
        c.paint([&](QPainter& p) {
            p.fillPath(shape, bars);
            p.fillPath(lettering, text);
        });
        QPainterPath all = shape.united(lettering);
        // A stroke 2 wide reaches 1 pixel beyond the outline, so the letters keep a thin rim of
        // the title row's colour before the key colour begins.
        QPainterPathStroker grow;
        grow.setWidth(2);
        c.cover(all.united(grow.createStroke(all)));
        save(c, QString("ButtonLogo") + kStateNames[state] + ".bmp");
    }
}

void sliders() {
    {
        Canvas c(kSliderWidth, kSliderHeight, kBox);
        const QPainterPath track =
            roundedRect(QRectF(2.5, kSliderHeight / 2.0 - 6, kSliderWidth - 5, 12), 6);
        c.cover(track);
        c.paint([&](QPainter& p) {
            // Ring colour over the whole track, then the groove 1.5 pixels smaller on each side,
            // so that the difference shows as an edge.
            p.fillPath(track, kRing);
            p.fillPath(roundedRect(QRectF(4, kSliderHeight / 2.0 - 4.5, kSliderWidth - 8, 9), 4.5),
                       kTrack);
        });
        save(c, "ButtonProgressBackground.bmp");
    }
    {
        // Loud at the top: the wedge widens upwards.
        Canvas c(kVolumeWidth, kVolumeHeight, kBox);
        QPainterPath wedge;
        // y grows downwards, so the tip at y = 116 is the quiet end and the 18 pixel wide side at
        // y = 4 the loud one.
        wedge.moveTo(kVolumeWidth / 2.0, kVolumeHeight - 4);
        wedge.lineTo(5, 4);
        wedge.lineTo(kVolumeWidth - 5, 4);
        wedge.closeSubpath();
        // The outline is the wedge plus a stroke that reaches 1 pixel beyond it. It has to be the
        // silhouette too; with the bare wedge as silhouette, part of the edge would be replaced by
        // the key colour.
        QPainterPathStroker edge;
        edge.setWidth(2);
        edge.setJoinStyle(Qt::RoundJoin);
        const QPainterPath outline = wedge.united(edge.createStroke(wedge));
        c.cover(outline);
        c.paint([&](QPainter& p) {
            p.fillPath(outline, kRing);
            // Runs from bottom to top, so position 0 is the quiet end in the groove's colour and
            // position 1 the amber-brown at the loud end.
            QLinearGradient fill(0, kVolumeHeight, 0, 0);
            fill.setColorAt(0, kTrack);
            fill.setColorAt(1, QColor(120, 86, 10));
            p.fillPath(wedge, fill);
        });
        save(c, "ButtonVolumeBackground.bmp");
    }
    // Both sliders get the same round knob: radius 13 for the dark rim, 11 for the amber face and
    // 3.5 for the dot in the middle.
    for (const char* name : {"ButtonProgressKnob.bmp", "ButtonVolumeKnob.bmp"}) {
        Canvas c(kSliderHeight, kSliderHeight, kBox);
        const QPointF centre(kSliderHeight / 2.0, kSliderHeight / 2.0);
        const QPainterPath knob = circle(centre, kSliderHeight / 2.0 - 1);
        c.cover(knob);
        c.paint([&](QPainter& p) {
            p.fillPath(knob, kAccentDark);
            QRadialGradient shade(centre.x(), centre.y() - 5, 16);
            shade.setColorAt(0, kAccentLight);
            shade.setColorAt(1, kAccent);
            p.fillPath(circle(centre, kSliderHeight / 2.0 - 3), shade);
            p.fillPath(circle(centre, 3.5), kDark);
        });
        save(c, name);
    }
}

void scrollParts() {
    const int width = 26;
    const int part = 32;
    {
        Canvas c(width, 8, kTrack);
        c.coverAll();
        // All 8 rows are alike, so the picture can be repeated or stretched downwards without a
        // visible seam.
        c.paint([&](QPainter& p) { p.fillRect(QRectF(12, 0, 2, 8), QColor(36, 43, 54)); });
        save(c, "ScrollBackground.bmp");
    }
    for (bool up : {true, false}) {
        Canvas c(width, part, kTrack);
        c.coverAll();
        c.paint([&](QPainter& p) {
            p.fillPath(roundedRect(QRectF(2, 2, width - 4, part - 4), 6), kFace);
            QPen pen(kInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            const qreal mid = part / 2.0;
            // The sign turns the chevron over. For up, dy = -4 puts the ends at y = 20 and the
            // point at y = 12; for down they change places.
            const qreal dy = up ? -4 : 4;
            QPainterPath chevron;
            chevron.moveTo(width / 2.0 - 6, mid - dy);
            chevron.lineTo(width / 2.0, mid + dy);
            chevron.lineTo(width / 2.0 + 6, mid - dy);
            p.drawPath(chevron);
        });
        save(c, up ? "ScrollUpArrow.bmp" : "ScrollDownArrow.bmp");
    }
    {
        Canvas c(width, part, kTrack);
        c.coverAll();
        c.paint([&](QPainter& p) {
            p.fillPath(roundedRect(QRectF(4, 2, width - 8, part - 4), 7), QColor(92, 104, 122));
            // Three grip lines, 5 pixels apart round the middle: they start at y = 10, 15 and 20
            // and are 2 high.
            for (int i = -1; i <= 1; ++i)
                p.fillRect(QRectF(8, part / 2.0 + i * 5 - 1, width - 16, 2), QColor(150, 160, 176));
        });
        save(c, "ScrollButton.bmp");
    }
}

void backgrounds() {
    {
        // Stretched over the whole window: a soft vertical gradient.
        Canvas c(8, 256, kMainMid);
        c.coverAll();
        c.paint([&](QPainter& p) {
            QLinearGradient fill(0, 0, 0, 256);
            fill.setColorAt(0, kMainTop);
            fill.setColorAt(1, kMainBottom);
            p.fillRect(QRectF(0, 0, 8, 256), fill);
        });
        save(c, "BackgroundMain.bmp");
    }
    // The three panels: nine-part frames whose 16-pixel corners are rounded.
    for (const char* name :
         {"BackgroundPlaylist.bmp", "BackgroundLibrary.bmp", "BackgroundAlbumArt.bmp"}) {
        // Three parts of 16 pixels each way. The corner radius of 12 plus the half pixel of inset
        // stays below 16, so the curve lies wholly in the corner parts and the parts between them
        // have straight edges.
        Canvas c(48, 48, kMainMid);
        const QPainterPath outer = roundedRect(QRectF(0.5, 0.5, 47, 47), 12);
        c.cover(outer);
        c.paint([&](QPainter& p) {
            p.fillPath(outer, kPanelEdge);
            p.fillPath(roundedRect(QRectF(1.5, 1.5, 45, 45), 11), kPanel);
        });
        save(c, name);
    }
    {
        Canvas c(kBoxWidth, kBoxHeight, kPanel);
        // The picture has exactly the size that the definition gives the control box. Its corners
        // are blended against the panel's colour, and the inner shape, inset by 1 more pixel,
        // leaves a thin edge.
        const QPainterPath outer = roundedRect(QRectF(0.5, 0.5, kBoxWidth - 1, kBoxHeight - 1), 16);
        c.cover(outer);
        c.paint([&](QPainter& p) {
            p.fillPath(outer, kBoxEdge);
            p.fillPath(roundedRect(QRectF(1.5, 1.5, kBoxWidth - 3, kBoxHeight - 3), 15), kBox);
        });
        save(c, "ButtonBackground.bmp");
    }
}

void albumArt() {
    const int size = 300;
    Canvas c(size, size, kPanel);
    c.coverAll();
    c.paint([&](QPainter& p) {
        p.fillRect(QRectF(0, 0, size, size), kPanel);
        const QPointF centre(size / 2.0, size / 2.0);
        p.fillPath(circle(centre, 128), QColor(8, 9, 12));
        p.setBrush(Qt::NoBrush);
        // Fourteen grooves, at radius 122, 117 and so on down to 57; 52 is no longer drawn, which
        // leaves a plain ring before the label at 46.
        for (int r = 122; r > 52; r -= 5) {
            p.setPen(QPen(QColor(28, 31, 37), 1));
            p.drawEllipse(centre, r, r);
        }
        // A soft sheen across the grooves.
        QPainterPath sheen;
        sheen.moveTo(centre);
        // A slice of 40 degrees starting at 30, counted anticlockwise from the right. The second
        // slice starts at 210, exactly opposite. White with an alpha of 18 out of 255 lightens the
        // disc by about 7% and lets the grooves show.
        sheen.arcTo(QRectF(centre.x() - 124, centre.y() - 124, 248, 248), 30, 40);
        sheen.closeSubpath();
        // The middle is cut out at radius 48, just outside the label, so the slices end before it.
        p.fillPath(sheen.subtracted(circle(centre, 48)), QColor(255, 255, 255, 18));
        sheen = QPainterPath();
        sheen.moveTo(centre);
        sheen.arcTo(QRectF(centre.x() - 124, centre.y() - 124, 248, 248), 210, 40);
        sheen.closeSubpath();
        p.fillPath(sheen.subtracted(circle(centre, 48)), QColor(255, 255, 255, 18));
        p.setPen(Qt::NoPen);
        QRadialGradient label(centre, 46);
        label.setColorAt(0, kAccentLight);
        label.setColorAt(1, kAccent);
        p.fillPath(circle(centre, 46), label);
        p.fillPath(circle(centre, 6), kPanel);
    });
    save(c, "AlbumArtDefault.bmp");
}

// ---- the definition ----

QString rgb(const QColor& colour) {
    // The definition's form for a colour: kKey becomes 255,0,255.
    return QString("%1,%2,%3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// The font text: height, width, escapement, orientation, weight as eight hex digits, eight
// two-digit fields, then the face name.
QString font(int height, int weight, const char* face) {
    // A negative height is written as its 32-bit two's complement: -24 becomes FFFFFFE8, and a
    // weight of 400 becomes 00000190. Making the digits upper case also changes the face name, and
    // the last step restores Arial alone; another face would stay in capitals unless it is added
    // there.
    return QString("%1 00000000 00000000 00000000 %2 00 00 00 00 00 00 00 00 %3")
        .arg(static_cast<unsigned>(height), 8, 16, QChar('0'))
        .arg(static_cast<unsigned>(weight), 8, 16, QChar('0'))
        .arg(face)
        .toUpper()
        .replace("ARIAL", "Arial");
}

bool writeDefinition() {
    QStringList lines;
    // Starts a block with an empty line and a comment line.
    const auto section = [&lines](const char* title) { lines << "" << QString("# ") + title; };
    const auto put = [&lines](const QString& key, const QString& value) {
        lines << key + ": " + value;
    };
    // Writes four entries for one control, for example ProgressX, ProgressY, ProgressWidth and
    // ProgressHeight.
    const auto place = [&put](const char* name, int x, int y, int w, int h) {
        put(QString(name) + "X", QString::number(x));
        put(QString(name) + "Y", QString::number(y));
        put(QString(name) + "Width", QString::number(w));
        put(QString(name) + "Height", QString::number(h));
    };
    lines << "# JVClassic, the default skin of Jukovant."
          << "# Made by scripts/make-skin.sh together with the bitmaps of this folder."
          << "# Your own changes made in Settings/Display go to SkinDefCustom.jvsd.";

    section("Backgrounds: 0 stretched, 1 nine-part frame, 2 copied, 3 tiled");
    put("BackgroundMainType", "0");
    put("BackgroundPanelType", "1");
    // Must be the colour that Canvas::save() puts outside the silhouettes. Both come from kKey, so
    // a change there reaches the pictures and the definition together.
    put("ColorTransparentMain", rgb(kKey));
    put("ColorTransparentPanel", rgb(kKey));

    section("Margins in pixels");
    put("BorderWidth", QString::number(kBorderWidth));
    put("BorderHorz", QString::number(kBorderHorz));
    put("BorderVert", QString::number(kBorderVert));
    put("BorderPanel", QString::number(kBorderPanel));

    section("Lists");
    put("ColorBgNormal", rgb(kPanel));
    put("ColorFgNormal", "232,232,232");
    put("ColorBgHigh", "52,61,74");
    put("ColorFgHigh", "255,255,255");
    put("ColorBgSel", rgb(kAccent));
    put("ColorFgSel", rgb(kDark));
    put("ColorBgColHdr", rgb(kPanel));
    put("ColorFgColHdr", rgb(kAccent));
    put("ColorBgPanel", rgb(kPanel));
    put("ColorFgPanel", "255,255,255");
    put("FontTitles", font(-24, 400, "Arial"));
    put("FontColHdr", font(-20, 700, "Arial"));
    put("FontPanel", font(-22, 700, "Arial"));

    section("3-D edges (off: a flat look)");
    put("3dColHdrs", "0");
    put("3dDataWindows", "0");
    put("3dStatus", "0");
    // The groups yield twelve entries, an upper-left and a lower-right colour for the sunken and
    // the raised edge of each. They are written even though the three switches above are 0.
    for (const char* group : {"ColHdr", "Data", "Status"}) {
        put(QString("Color3d") + group + "InUL", "10,12,16");
        put(QString("Color3d") + group + "InLR", "58,68,82");
        put(QString("Color3d") + group + "OutUL", "30,36,45");
        put(QString("Color3d") + group + "OutLR", "70,80,96");
    }

    section("Text buttons");
    put("ColorButtonsFgOut", "232,232,232");
    put("ColorButtonsBgOut", rgb(kFace));
    put("ColorButtonsFgHover", rgb(kDark));
    put("ColorButtonsBgHover", rgb(kAccent));

    section("Secondary windows");
    put("OtherColorBg", rgb(kPanel));
    put("OtherColorFg", "232,232,232");
    put("OtherColorBtnFgOut", "232,232,232");
    put("OtherColorBtnBgOut", rgb(kFace));
    put("OtherColorBtnFgHover", rgb(kDark));
    put("OtherColorBtnBgHover", rgb(kAccent));
    put("OtherColorBtnFgIn", rgb(kDark));
    put("OtherColorBtnBgIn", rgb(kAccentDark));
    put("OtherBtn3d", "0");
    put("OtherBtnHover", "1");

    section("The control box and the places of its controls, relative to its corner");
    put("ControlBoxWidth", QString::number(kBoxWidth));
    put("ControlBoxHeight", QString::number(kBoxHeight));
    // Five buttons have six gaps in the width left of the volume slider: (398 - 340) / 6 = 9,
    // rounded down. The buttons start at 9, 86, 163, 240 and 317; the last ends at 385, and the
    // remainder widens the space before the volume slider to 13.
    const int gap = (kVolumeX - 5 * kTransport) / 6;
    const char* transport[] = {"Reverse", "Stop", "Play", "Pause", "Forward"};
    for (int i = 0; i < 5; ++i)
        place(transport[i], gap + i * (kTransport + gap), kTransportY, kTransport, kTransport);
    place("Progress", 10, kSliderY, kSliderWidth, kSliderHeight);
    place("Volume", kVolumeX, kTransportY, kVolumeWidth, kVolumeHeight);
    const char* ops[] = {"Random", "Shuffle", "Clear", "Load", "Save"};
    // Here the whole box width counts, as the volume slider ends above this row: (440 - 410) / 6 =
    // 5. The last button starts at 353 and ends at 435.
    const int opGap = (kBoxWidth - 5 * kOpWidth) / 6;
    for (int i = 0; i < 5; ++i)
        place(ops[i], opGap + i * (kOpWidth + opGap), kOpY, kOpWidth, kOpHeight);

    QFile file(outputDir + "/SkinDef.jvsd");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Each line ends in CR LF and is written as Latin-1, so text added above must stay within that
    // character set.
    for (const QString& line : lines) file.write((line + "\r\n").toLatin1());
    return file.error() == QFileDevice::NoError;
}

}  // namespace

// The start-up picture: a dark rounded card with the logo, the name and an amber edge, on
// pure red, which the splash window cuts away.
void splash(const QString& path) {
    const int width = 500;
    const int height = 250;
    const QColor red(255, 0, 0);
    // The corners outside the card get pure red through the second argument of save(), in place of
    // kKey.
    Canvas c(width, height, kMainBottom);
    const QPainterPath card = roundedRect(QRectF(1, 1, width - 2, height - 2), 36);
    c.cover(card);
    c.paint([&](QPainter& p) {
        QLinearGradient fill(0, 0, 0, height);
        fill.setColorAt(0, kMainTop);
        fill.setColorAt(1, kMainBottom);
        p.fillPath(card, fill);
        p.setPen(QPen(kAccent, 4));
        p.drawPath(roundedRect(QRectF(5, 5, width - 10, height - 10), 32));
        const qreal barHeights[] = {0.45, 0.8, 0.6, 1.0, 0.7, 0.5, 0.85};
        for (int i = 0; i < 7; ++i) {
            // Seven bars standing on y = 150, 14 wide and 22 apart. The tallest reaches up to y =
            // 60 and the last ends at x = 206, clear of the two lines of text that start at 232.
            const qreal h = 90 * barHeights[i];
            p.fillPath(roundedRect(QRectF(60 + i * 22, 150 - h, 14, h), 4), kAccent);
        }
        QFont title = boldFont(44);
        title.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        p.setFont(title);
        p.setPen(kInk);
        p.drawText(QRectF(40, 160, width - 80, 56), Qt::AlignHCenter | Qt::AlignVCenter,
                   "JUKOVANT");
        p.setFont(boldFont(22));
        p.setPen(kAccentLight);
        p.drawText(QRectF(232, 66, 240, 40), Qt::AlignLeft | Qt::AlignVCenter, "living-room");
        p.drawText(QRectF(232, 98, 240, 40), Qt::AlignLeft | Qt::AlignVCenter, "jukebox");
    });
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is made first, since saving does not create it; if that fails, no save is tried
    // and the failure is counted once.
    if (!QDir().mkpath(folder) || !c.save(path, red)) {
        std::fprintf(stderr, "make-skin: cannot write %s\n", qPrintable(path));
        ++failures;
    }
}

int main(int argc, char** argv) {
    // Fonts need the application object, so it comes before any painting. It also takes Qt's own
    // options out of argc, which is why the arguments are counted after it.
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make-skin <output folder> [<splash file>]\n");
        return 1;
    }
    outputDir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(outputDir)) {
        std::fprintf(stderr, "make-skin: cannot create %s\n", argv[1]);
        return 1;
    }
    // The order of the painting calls is free, as each picture starts from a canvas of its own.
    // What matters is that outputDir is set and its folder exists.
    backgrounds();
    albumArt();
    logo();
    titleButtons();
    transportButtons();
    playlistButtons();
    sliders();
    scrollParts();
    if (argc == 3)
        splash(QString::fromLocal8Bit(argv[2]));
    // Written even when pictures failed; the exit code then still reports the failure.
    if (!writeDefinition()) {
        std::fprintf(stderr, "make-skin: cannot write SkinDef.jvsd\n");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
