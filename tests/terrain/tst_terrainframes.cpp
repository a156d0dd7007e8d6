// SPDX-License-Identifier: MIT
// Whole terrain frames from the GPU against the C++ reference, and proof that
// the tolerance used tells a correct picture from plausible wrong ones.
#include "stillframe.h"
#include "terrainframe.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QOpenGLContext>
#include <QOffscreenSurface>
#include <QOpenGLFunctions>
#include <QTest>
#include <QTransform>

#include <functional>

namespace {

// Draws the moving terrain on the GPU at fixed sizes and times and holds each picture against the
// one the C++ reference computes. The second test turns the question round: it feeds deliberately
// altered reference pictures through the same comparison and fails if one is accepted. Both tests
// take their correct picture from one cache, and both judge by compareFrames and withinTolerance,
// so a change of tolerance has to satisfy the two at once. The altered pictures travel through the
// data table as functions and are computed only when a row runs.
QString rendererName()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return QStringLiteral("no OpenGL");
    // The text belongs to the context, so it is copied into a QString while that context is still
    // current.
    return QString::fromLatin1(reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER)));
}

using Variant = std::function<QImage(QSize, float)>;

QImage transposed(const QImage &image)
{
    // The matrix sends pixel (x, y) to (y, x), so a 90x160 picture comes back as 160x90.
    return image.transformed(QTransform(0, 1, 1, 0, 0, 0));
}

// The correct reference frames, computed once: each costs a fraction of a second.
QImage correctFrame(QSize size, float time)
{
    static QHash<QString, QImage> frames;
    // The key, such as 160x90@10, names no terrain: the cache holds frames of a default
    // TerrainReference only. An altered terrain must go to referenceFrame directly.
    const QString key = QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(double(time));
    auto found = frames.find(key);
    if (found == frames.end())
        found = frames.insert(key, referenceFrame(TerrainReference(), size, time));
    return *found;
}

} // namespace

// Lets addColumn and QFETCH carry a Variant; it has to stand at global scope, ahead of their use.
Q_DECLARE_METATYPE(Variant)

class TestTerrainFrames : public QObject
{
    Q_OBJECT

private slots:
    void gpuFrameMatchesReference_data();
    void gpuFrameMatchesReference();
    void toleranceRejectsWrongPictures_data();
    void toleranceRejectsWrongPictures();
};

void TestTerrainFrames::gpuFrameMatchesReference_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("time");
    for (const QSize size : {QSize(160, 90), QSize(97, 61)}) {
        for (const float time : {0.0f, 10.0f, 1000.0f}) {
            const QByteArray name = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height()) + " at "
                + QByteArray::number(double(time));
            QTest::newRow(name.constData()) << size << time;
        }
    }
}

void TestTerrainFrames::gpuFrameMatchesReference()
{
    QFETCH(QSize, size);
    QFETCH(float, time);
    QString error;
    const QImage actual = renderStillFrame(size, time, &error);
    // Checked before the size, so that a failed rendering reports its own error instead of a size
    // mismatch.
    QVERIFY2(!actual.isNull(), qPrintable(error));
    QCOMPARE(actual.size(), size);
    const QImage expected = correctFrame(size, time);

    const FrameDifference difference = compareFrames(actual, expected);
    if (!difference.withinTolerance()) {
        const QString stem = QDir::current().filePath(
            QStringLiteral("terrain-%1x%2-t%3").arg(size.width()).arg(size.height()).arg(double(time)));
        actual.save(stem + QStringLiteral("-actual.png"));
        expected.save(stem + QStringLiteral("-expected.png"));
        // Passing the three strings to one arg call keeps a percent sign in the path or
        // description from being taken for a placeholder.
        QFAIL(qPrintable(QStringLiteral("GPU frame (%1) differs from the reference: %2; "
                                        "saved %3-actual.png and -expected.png")
                             .arg(rendererName(), difference.describe(), stem)));
    }
}

void TestTerrainFrames::toleranceRejectsWrongPictures_data()
{
    QTest::addColumn<Variant>("variant");
    const TerrainReference right;
    // The inner function owns its altered copy, because it runs after this data function has
    // returned.
    const auto withConstant = [right](std::function<void(TerrainReference &)> change) {
        TerrainReference wrong = right;
        change(wrong);
        return Variant([wrong](QSize size, float time) { return referenceFrame(wrong, size, time); });
    };
    QTest::newRow("mirrored left to right")
        << Variant([](QSize size, float time) { return correctFrame(size, time).mirrored(true, false); });
    QTest::newRow("upside down") << Variant(
        [](QSize size, float time) { return correctFrame(size, time).mirrored(false, true); });
    // Rendered at 90x160 and turned back to 160x90, the picture has the right size and only its
    // content is wrong.
    QTest::newRow("transposed") << Variant(
        [right](QSize size, float time) { return transposed(referenceFrame(right, size.transposed(), time)); });
    QTest::newRow("aspect not applied") << withConstant([](TerrainReference &t) { t.aspectCorrection = false; });
    QTest::newRow("size in half-density pixels")
        << Variant([right](QSize size, float time) { return referenceFrame(right, size, time, size / 2); });
    QTest::newRow("hash scale 63360") << withConstant([](TerrainReference &t) { t.hashScale = 63360.0f; });
    QTest::newRow("eight octaves") << withConstant([](TerrainReference &t) { t.octaves = 8; });
    QTest::newRow("ambient 0.45") << withConstant([](TerrainReference &t) { t.ambient = 0.45f; });
    QTest::newRow("diffuse 2.0") << withConstant([](TerrainReference &t) { t.diffuse = 2.0f; });
    QTest::newRow("light from -x") << withConstant([](TerrainReference &t) {
        t.light = normalize(Vec3{-1.0f, 1.0f, 0.0f});
    });
    // Plain sky has blue 0.6, so this is off by 0.05, about 13 steps of 255.
    QTest::newRow("sky blue 0.65") << withConstant([](TerrainReference &t) { t.skyColour = {0.3f, 0.4f, 0.65f}; });
    QTest::newRow("camera 0.1 higher") << withConstant([](TerrainReference &t) { t.cameraBaseHeight = 1.6f; });
}

void TestTerrainFrames::toleranceRejectsWrongPictures()
{
    QFETCH(Variant, variant);
    // Loops instead of data rows: a variant has to be rejected at all four combinations of size
    // and time, not just at one.
    for (const QSize size : {QSize(160, 90), QSize(97, 61)}) {
        for (const float time : {0.0f, 1000.0f}) {
            // A wrong picture of another size, or none, would fail for that alone.
            const QImage wrong = variant(size, time);
            QCOMPARE(wrong.size(), size);
            const FrameDifference difference = compareFrames(wrong, correctFrame(size, time));
            // The condition is negated: here a picture within tolerance is the failure.
            QVERIFY2(!difference.withinTolerance(),
                     qPrintable(QStringLiteral("%1x%2 at %3 passes as correct: %4")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(double(time))
                                    .arg(difference.describe())));
        }
    }
}

int main(int argc, char *argv[])
{
    // The application object has to exist before the tests create surfaces and contexts.
    QApplication application(argc, argv);
    TestTerrainFrames test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terrainframes.moc"
