// SPDX-License-Identifier: MIT
#include "waylandfixture.h"

#include <QFile>

const QList<QSize> WaylandFixture::kOutputs{QSize(160, 100), QSize(128, 80)};
const QStringList WaylandFixture::kOutputNames{QStringLiteral("HEADLESS-1"), QStringLiteral("HEADLESS-2")};

bool WaylandFixture::startSession(QString *failure)
{
    m_session.reset(new SwaySession(kOutputs));
    *failure = m_session->failure();
    return m_session->isReady();
}

bool WaylandFixture::startNestedSession(QString *failure)
{
    m_session.reset();
    // Small, since the inner outputs tile it and each look at their pictures
    // draws frames of their size.
    m_outer.reset(new SwaySession({QSize(200, 100)}));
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
    // A failure's logs then say when each view counted as seen or unseen.
    options.environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvale.visibility.debug=true"));
    for (const QString &setting : environment)
        options.environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    m_runs.append(QSharedPointer<ProgramRun>(new ProgramRun(program, arguments, options)));
    return m_runs.last().data();
}

bool WaylandFixture::waitForTerrain(const QStringList &outputs, const QElapsedTimer &sinceStart, QString *failure,
                                    qint64 startedBeforeMs, ViewClocks *clocks)
{
    const OutputShot shoot = [this](const QString &output, bool withPointer, QString *shotFailure) {
        return m_session->screenshot(output, withPointer, shotFailure);
    };
    const bool shown =
        ::waitForTerrain(shoot, outputs, sinceStart, &m_terrain, m_files.path(), failure, startedBeforeMs, clocks);
    // The failure names the pictures: they outlive the test, and so do the
    // programs' whole standard error, numbered in the order they started.
    if (!shown) {
        m_files.setAutoRemove(false);
        for (int i = 0; i < m_runs.size(); ++i) {
            QFile log(m_files.filePath(QStringLiteral("program-%1.log").arg(i + 1)));
            if (log.open(QIODevice::WriteOnly))
                log.write(m_runs.at(i)->errorOutput());
        }
    }
    return shown;
}
