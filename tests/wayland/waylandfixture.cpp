// SPDX-License-Identifier: MIT
#include "waylandfixture.h"

#include "waitfor.h"

const QList<QSize> WaylandFixture::kOutputs{QSize(160, 100), QSize(128, 80)};
const QStringList WaylandFixture::kOutputNames{QStringLiteral("HEADLESS-1"), QStringLiteral("HEADLESS-2")};

bool isSky(QRgb pixel)
{
    return qBlue(pixel) > qRed(pixel) + 30 && qBlue(pixel) > 120 && qBlue(pixel) < 240;
}

bool WaylandFixture::startSession(QString *failure)
{
    m_session.reset(new SwaySession(kOutputs));
    *failure = m_session->failure();
    return m_session->isReady();
}

bool WaylandFixture::startNestedSession(QString *failure)
{
    m_session.reset();
    m_outer.reset(new SwaySession({QSize(400, 200)}));
    if (!m_outer->isReady()) {
        *failure = m_outer->failure();
        return false;
    }
    m_session.reset(new SwaySession(kOutputs, m_outer.data()));
    *failure = m_session->failure();
    return m_session->isReady();
}

void WaylandFixture::endSession()
{
    m_session.reset();
}

void WaylandFixture::endAll()
{
    m_runs.clear();
    m_session.reset();
    m_outer.reset();
}

ProgramRun *WaylandFixture::start(const QString &program, const QStringList &arguments, const QStringList &environment)
{
    RunOptions options;
    options.environment = m_session->clientEnvironment();
    // Pictures are compared at full size, whatever the machine's load.
    options.environment.insert(QStringLiteral("CORVALE_RENDER_SCALE"), QStringLiteral("1"));
    for (const QString &setting : environment)
        options.environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    m_runs.append(QSharedPointer<ProgramRun>(new ProgramRun(program, arguments, options)));
    return m_runs.last().data();
}

bool WaylandFixture::waitForTerrain(const QStringList &outputs, const QElapsedTimer &sinceStart, QString *failure,
                                    qint64 startedBeforeMs)
{
    // A cheap look first, until every output shows a sky at its top and
    // rock at its bottom, then the picture itself, which takes a search over
    // the views' clocks.
    QString shotFailure;
    const bool skies = waitFor(
        [&] {
            for (const QString &output : outputs) {
                const QImage shot = m_session->screenshot(output, false, &shotFailure);
                // Sky above, rock below: no one-colour window, no desktop.
                if (shot.isNull() || !isSky(shot.pixel(shot.width() / 2, 1))
                    || isSky(shot.pixel(shot.width() / 2, shot.height() - 2)))
                    return false;
            }
            return true;
        },
        kPictureMs, kToolPollMs);
    if (!skies) {
        *failure = QStringLiteral("no sky over rock on every output %1").arg(shotFailure);
        return false;
    }
    // The views' clocks started before their first frames were seen.
    const qint64 seenMs = sinceStart.elapsed();
    QStringList mismatches;
    const bool shown = waitFor(
        [&] {
            mismatches.clear();
            for (const QString &output : outputs) {
                const qint64 shotMs = sinceStart.elapsed();
                const QImage shot = m_session->screenshot(output, false, &shotFailure);
                if (shot.isNull()) {
                    mismatches << shotFailure;
                    continue;
                }
                const QString savedAs = m_files.filePath(QStringLiteral("%1.png").arg(output));
                shot.save(savedAs);
                const QString mismatch =
                    m_terrain.mismatch(shot, shotMs - seenMs, shotMs + startedBeforeMs + kPollMs, savedAs);
                if (!mismatch.isEmpty())
                    mismatches << QStringLiteral("%1: %2").arg(output, mismatch);
            }
            return mismatches.isEmpty();
        },
        kPictureMs, kToolPollMs);
    if (!shown)
        *failure = QStringLiteral("no terrain on every output: %1").arg(mismatches.join(QStringLiteral("; ")));
    return shown;
}
