// The stroked icon's fit into its frame and what it leaves untouched, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <limits>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "App/SvgPath/Qt/PainterPath.hpp"
#include "App/SvgPath/Qt/StrokedIcon.hpp"

using namespace orlix;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "AppSvgIconsTests";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

QImage drawn(const std::string& d, QSize frame, double lineWidth, bool fitBounds) {
    QImage image(frame, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    StrokedIcon::paint(painter, QRectF(QPointF(0, 0), QSizeF(frame)), d, Qt::black, lineWidth, fitBounds);
    painter.end();
    return image;
}

QRect inked(const QImage& image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST(StrokedIcon, FitTable) {
    struct Case {
        QRectF box;
        QSizeF frame;
        double lineWidth;
        QPointF from;
        QPointF to;
    };
    const Case cases[] = {
        // The design box in 30 x 30 with a 2-point line: scaled by 28/24, its corner at (1, 1).
        {QRectF(0, 0, 24, 24), QSizeF(30, 30), 2, QPointF(0, 0), QPointF(1, 1)},
        {QRectF(0, 0, 24, 24), QSizeF(30, 30), 2, QPointF(24, 24), QPointF(29, 29)},
        // A wide box in a square frame: the width decides, centred vertically.
        {QRectF(2, 5, 20, 10), QSizeF(15, 15), 1.8, QPointF(2, 5), QPointF(0.9, 7.5 - 10 * 13.2 / 20 / 2)},
        // A horizontal line: the height floor keeps the height term huge; the line lies on the middle.
        {QRectF(2, 12, 20, 0), QSizeF(15, 15), 1.8, QPointF(12, 12), QPointF(7.5, 7.5)},
        // A box offset from the origin in a tall frame: the height decides, centred horizontally.
        {QRectF(10, 10, 10, 20), QSizeF(40, 22), 2, QPointF(15, 20), QPointF(20, 11)},
    };
    for (const auto& c : cases) {
        const QPointF got = StrokedIcon::fit(c.box, c.frame, c.lineWidth).map(c.from);
        EXPECT_NEAR(got.x(), c.to.x(), 1e-9) << c.box.x() << "," << c.box.y();
        EXPECT_NEAR(got.y(), c.to.y(), 1e-9) << c.box.x() << "," << c.box.y();
    }
}

TEST(StrokedIcon, TheStrokeStaysInsideItsFrame) {
    app();
    // The tab strip's pulse line at 15 x 15, fitted to its own bounds.
    const QImage image = drawn("M 2,12 L 6.5,12 L 9.5,5 L 14.5,19 L 17.5,12 L 22,12", QSize(15, 15), 1.8, true);
    const QRect ink = inked(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.left(), 1);
    EXPECT_GE(ink.right(), 13);
    EXPECT_LE(ink.top(), 1);
    EXPECT_GE(ink.bottom(), 13);
}

TEST(StrokedIcon, NothingToDrawDrawsNothing) {
    app();
    for (const char* d : {"", " , ", "- .", "Q L 5 5", "M 1e999 1e999"}) {
        EXPECT_TRUE(inked(drawn(d, QSize(20, 20), 2, true)).isEmpty()) << d;
        EXPECT_TRUE(inked(drawn(d, QSize(20, 20), 2, false)).isEmpty()) << d;
    }
}

TEST(StrokedIcon, APointBeyondTheRangeIsLeftOutNotDrawnToInfinity) {
    app();
    using SvgPath::Element;
    const double inf = std::numeric_limits<double>::infinity();
    const SvgPath::Path path = {{Element::Kind::move, {}, {}, {0, 0}},
                                {Element::Kind::line, {}, {}, {4, 4}},
                                {Element::Kind::line, {}, {}, {inf, 0}},
                                {Element::Kind::line, {}, {}, {10, 10}},
                                {Element::Kind::line, {}, {}, {10, 2}}};
    const QPainterPath drawn = SvgPath::painterPath(path);
    EXPECT_EQ(drawn.boundingRect(), QRectF(0, 0, 10, 10));
    ASSERT_EQ(drawn.elementCount(), 4);
    EXPECT_TRUE(drawn.elementAt(2).isMoveTo()) << "the line after the lost point starts afresh";
}
