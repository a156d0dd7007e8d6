// SPDX-License-Identifier: MIT
// Whole terrain frames after hours and days of running: they look like the
// first hour's, and they are the precise reference's picture pixel by pixel.
#include "framestatistics.h"
#include "shaderprobe.h"
#include "stillframe.h"
#include "terrainframe.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <memory>

namespace {

constexpr double kHour = 1800.0;       // animation time units: one unit is two seconds
constexpr double kFrameSpacing = 30.0; // units between the frames of a set: a minute, 15 world units
constexpr int kWindowFrames = 6;       // frames averaged into one look
// The first hour's looks, window by window, give the range of each figure;
// a long run may go beyond it by this share of its width. llvmpipe's own sine
// of the finest octaves' huge arguments roughens the texture at 7 days by
// about 0.3 widths; the single-precision program overshoots by 0.8 widths at
// 24 h and by 2 to 7 at 72 h.
constexpr double kRangeMargin = 0.5;
const QSize kLookSize(160, 90);
const QSize kPixelSize(80, 45); // about a million lattice points to hash on the GPU
// Rounding of float against double positions and the last bits of normals.
constexpr double kMaxPixelsOff = 0.02; // share of pixels off by more than the frame tolerance
constexpr int kMaxHashRounds = 40;     // a ray that follows other hashes visits other points

// Running times as animation time (units), unlike longrunprobe's milliseconds.
void addAnimationTimes(bool withFirstMinute)
{
    QTest::addColumn<double>("time");
    if (withFirstMinute)
        QTest::newRow("1 min") << 30.0;
    QTest::newRow("8 h") << 8 * kHour;
    QTest::newRow("24 h") << 24 * kHour;
    QTest::newRow("72 h") << 72 * kHour;
    QTest::newRow("7 days") << 7 * 24 * kHour;
}

QString stem(const char *what)
{
    return QDir::current().filePath(QStringLiteral("longrun-%1-%2")
                                        .arg(QLatin1String(what), QString::fromLatin1(QTest::currentDataTag()))
                                        .replace(QLatin1Char(' '), QLatin1Char('-')));
}

} // namespace

class TestLongRunFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void framesLookLikeTheFirstHour_data() { addAnimationTimes(false); }
    void framesLookLikeTheFirstHour();
    void framesMatchPreciseReference_data() { addAnimationTimes(true); }
    void framesMatchPreciseReference();

private:
    FrameStatistics look(double from, QString *error);
    // The precise reference's frame with the driver's hashes, and whether
    // every pixel had them.
    QImage preciseFrame(QSize size, double time, bool *complete);

    StatisticsRange m_firstHour;
    std::unique_ptr<ShaderProbe> m_probe;
};

FrameStatistics TestLongRunFrames::look(double from, QString *error)
{
    QVector<FrameStatistics> frames;
    for (int k = 0; k < kWindowFrames && error->isEmpty(); ++k) {
        const QImage frame = renderStillFrame(kLookSize, from + k * kFrameSpacing, error);
        frames.append(FrameStatistics::of(frame));
    }
    return FrameStatistics::mean(frames);
}

QImage TestLongRunFrames::preciseFrame(QSize size, double time, bool *complete)
{
    LatticeHashes hashes;
    PreciseTerrainReference precise;
    precise.hashes = &hashes;
    QImage image(size, QImage::Format_RGB32);
    QVector<QPoint> unsettled;
    for (int row = 0; row < size.height(); ++row) {
        for (int column = 0; column < size.width(); ++column)
            unsettled.append(QPoint(column, row));
    }
    // A pixel is settled once it is drawn with no hash missing; the others
    // are drawn again after the points they missed are hashed on the GPU.
    for (int round = 0; round < kMaxHashRounds && !unsettled.isEmpty(); ++round) {
        QVector<QPoint> next;
        for (const QPoint &pixel : qAsConst(unsettled)) {
            const quint64 misses = hashes.misses();
            image.setPixel(pixel, referencePixel(precise, size, pixel.x(), pixel.y(), time));
            if (hashes.misses() != misses)
                next.append(pixel);
        }
        const QVector<Vec2> missing = hashes.takeMissing();
        const QVector<float> values = m_probe->hashes(missing);
        if (values.size() != missing.size())
            break;
        for (int k = 0; k < missing.size(); ++k)
            hashes.insert(missing.at(k), values.at(k));
        unsettled = next;
    }
    *complete = unsettled.isEmpty();
    return image;
}

void TestLongRunFrames::initTestCase()
{
    // Every window of consecutive frames that fits in the first hour.
    QVector<FrameStatistics> frames;
    QString error;
    for (double time = 0.0; time <= kHour; time += kFrameSpacing) {
        const QImage frame = renderStillFrame(kLookSize, time, &error);
        QVERIFY2(!frame.isNull(), qPrintable(error));
        frames.append(FrameStatistics::of(frame));
    }
    QVector<FrameStatistics> windows;
    for (int first = 0; first + kWindowFrames <= frames.size(); ++first)
        windows.append(FrameStatistics::mean(frames.mid(first, kWindowFrames)));
    m_firstHour = StatisticsRange::over(windows);
    qInfo("first hour, lowest:  %s", qPrintable(m_firstHour.low.describe()));
    qInfo("first hour, highest: %s", qPrintable(m_firstHour.high.describe()));

    m_probe = std::make_unique<ShaderProbe>();
    QVERIFY2(m_probe->error().isNull(), qPrintable(m_probe->error()));
}

void TestLongRunFrames::framesLookLikeTheFirstHour()
{
    QFETCH(double, time);
    QString error;
    const FrameStatistics statistics = look(time, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    qInfo("%s", qPrintable(statistics.describe()));
    const QString outside = m_firstHour.outside(statistics, kRangeMargin);
    if (!outside.isEmpty()) {
        renderStillFrame(kLookSize, time, &error).save(stem("look") + QStringLiteral(".png"));
        QFAIL(qPrintable(
            QStringLiteral("unlike the first hour: %1 (first frame saved as %2.png)").arg(outside, stem("look"))));
    }
}

void TestLongRunFrames::framesMatchPreciseReference()
{
    QFETCH(double, time);
    QString error;
    const QImage actual = renderStillFrame(kPixelSize, time, &error);
    QVERIFY2(!actual.isNull(), qPrintable(error));

    // The driver's sine of the finest octaves' arguments is its own after
    // some 12 hours, so the reference hashes the lattice points it visits
    // on the GPU; the C library's hashes are compared too, for the record.
    bool complete = false;
    const QImage expected = preciseFrame(kPixelSize, time, &complete);
    QVERIFY2(m_probe->error().isNull(), qPrintable(m_probe->error()));
    const FrameDifference difference = compareFrames(actual, expected);
    const FrameDifference ownHashes =
        compareFrames(actual, referenceFrame(PreciseTerrainReference(), kPixelSize, time));
    qInfo("%.2f%% of pixels match the precise reference (%.2f%% with the C library's sine)%s",
          100.0 * (1.0 - difference.badFraction()), 100.0 * (1.0 - ownHashes.badFraction()),
          complete ? "" : "; some pixels still hashed by the C library");
    if (difference.badFraction() > kMaxPixelsOff) {
        actual.save(stem("pixels") + QStringLiteral("-actual.png"));
        expected.save(stem("pixels") + QStringLiteral("-expected.png"));
        QFAIL(qPrintable(QStringLiteral("the frame differs from the precise reference: %1; saved %2-actual.png "
                                        "and -expected.png")
                             .arg(difference.describe(), stem("pixels"))));
    }
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TestLongRunFrames test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_longrunframes.moc"
