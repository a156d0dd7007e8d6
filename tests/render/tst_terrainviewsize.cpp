// SPDX-License-Identifier: MIT
#include "qtstill.h"
#include "timebounds.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>

constexpr QSize kSlowView(640, 360); // several periods at this size on one llvmpipe thread (CMake sets it)
constexpr int kFloorWidth = 320;     // device pixels, the narrowest a view draws at
constexpr int kWatchedFrames = 10;
constexpr double kStillTime = 10.0; // animation time of the compared frames
constexpr int kLevels = 3;          // of 255: linear filtering's and the box average's rounding

// A still frame drawn at a fixed share of its size.
class ScaledStill : public QtStill
{
public:
    explicit ScaledStill(qreal scale)
    {
        pinRenderScale(scale);
        setTime(kStillTime);
    }
};

// The small frame scaled up as linear filtering does: each pixel centre
// samples between the four nearest texel centres, clamped at the edges.
static QImage scaledUpLinearly(const QImage &image, const QSize &size)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const auto axis = [](int to, int from, int n, int *low, int *high, double *weight) {
        const double u = std::max(0.0, (to + 0.5) * from / n - 0.5);
        *low = std::min(int(u), from - 1);
        *high = std::min(*low + 1, from - 1);
        *weight = u - *low;
    };
    QImage result(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        int y0, y1;
        double fy;
        axis(y, source.height(), size.height(), &y0, &y1, &fy);
        for (int x = 0; x < size.width(); ++x) {
            int x0, x1;
            double fx;
            axis(x, source.width(), size.width(), &x0, &x1, &fx);
            const auto channel = [&](int (*of)(QRgb)) {
                const double top = of(source.pixel(x0, y0)) * (1 - fx) + of(source.pixel(x1, y0)) * fx;
                const double bottom = of(source.pixel(x0, y1)) * (1 - fx) + of(source.pixel(x1, y1)) * fx;
                return int(std::lround(top * (1 - fy) + bottom * fy));
            };
            result.setPixel(x, y, qRgb(channel(qRed), channel(qGreen), channel(qBlue)));
        }
    }
    return result;
}

class TestTerrainViewSize : public QObject
{
    Q_OBJECT

private slots:
    void slowViewDrawsSmallerFromItsFirstFrame();
    void reducedFrameIsTheTerrainDrawnSmaller();
};

void TestTerrainViewSize::slowViewDrawsSmallerFromItsFirstFrame()
{
    QtCorvale view;
    view.resize(kSlowView);
    QSignalSpy shown(&view, &QOpenGLWidget::frameSwapped);
    QList<int> widths;
    connect(&view, &QOpenGLWidget::frameSwapped, &view, [&] { widths.append(view.renderSize().width()); });
    view.show();
    QVERIFY2(QTest::qWaitFor([&] { return shown.count() >= kWatchedFrames; }, kPictureMs),
             qPrintable(QStringLiteral("%1 frames shown").arg(shown.count())));

    const int full = qRound(kSlowView.width() * view.devicePixelRatioF());
    QVERIFY2(widths.first() < full,
             qPrintable(QStringLiteral("the first frame was drawn %1 wide").arg(widths.first())));
    for (const int width : widths)
        QVERIFY2(width >= kFloorWidth && width < full,
                 qPrintable(QStringLiteral("a frame was drawn %1 wide of %2").arg(width).arg(full)));
}

// The reduced view shows the frame drawn at the smaller size, scaled up:
// the same camera and framing, only coarser.
void TestTerrainViewSize::reducedFrameIsTheTerrainDrawnSmaller()
{
    ScaledStill reduced(0.5);
    reduced.resize(kFloorWidth, 180);
    QtStill small;
    small.setTime(kStillTime);
    small.resize(kFloorWidth / 2, 90);
    reduced.show();
    small.move(0, 200);
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reduced, kInProcessMs));
    QVERIFY(QTest::qWaitForWindowExposed(&small, kInProcessMs));

    const QImage actual = reduced.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(reduced.renderSize(), QSize(160, 90));
    const QImage expected = scaledUpLinearly(small.grabFramebuffer(), actual.size());

    int wrong = 0;
    QString first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(e)) <= kLevels && std::abs(qGreen(a) - qGreen(e)) <= kLevels
                && std::abs(qBlue(a) - qBlue(e)) <= kLevels)
                continue;
            if (wrong++ == 0)
                first = QStringLiteral("(%1, %2): #%3 against #%4")
                            .arg(x)
                            .arg(y)
                            .arg(a & 0xffffff, 6, 16, QChar('0'))
                            .arg(e & 0xffffff, 6, 16, QChar('0'));
        }
    }
    if (wrong) {
        actual.save(QStringLiteral("reduced-terrain-actual.png"));
        expected.save(QStringLiteral("reduced-terrain-expected.png"));
    }
    QVERIFY2(wrong == 0,
             qPrintable(QStringLiteral("%1 pixels differ, first %2 (frames saved as reduced-terrain-*.png in %3)")
                            .arg(wrong)
                            .arg(first, QDir::currentPath())));
}

QTEST_MAIN(TestTerrainViewSize)
#include "tst_terrainviewsize.moc"
