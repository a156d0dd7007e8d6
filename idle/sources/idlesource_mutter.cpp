// SPDX-License-Identifier: MIT
#include "idlesources.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

// GNOME's compositor speaks no idle protocol; its IdleMonitor service does
// the same on the session bus. An idle watch fires each time the user has
// been idle for its interval; a user-active watch fires once, at the next
// input. Mutter holds its idle watches while GNOME's session manager has an
// idle inhibitor (its InhibitedActions), and lets them fire when the last
// one goes, counting from the last input.
class MutterIdleSource : public IdleSource
{
    Q_OBJECT

public:
    explicit MutterIdleSource(const QDBusConnection &bus);
    ~MutterIdleSource() override;

    bool watch(int timeoutMs, QString *why);
    QString name() const override { return QStringLiteral("GNOME's org.gnome.Mutter.IdleMonitor"); }

private slots:
    void watchFired(uint id);

private:
    uint addWatch(const QDBusMessage &call, QString *why);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_serviceWatcher;
    uint m_idleWatch = 0;
    uint m_activeWatch = 0;
};

MutterIdleSource::MutterIdleSource(const QDBusConnection &bus)
    : m_bus(bus)
    , m_serviceWatcher(kService, bus, QDBusServiceWatcher::WatchForUnregistration)
{
    connect(&m_serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { emit lost(QStringLiteral("GNOME's IdleMonitor left the session bus")); });
}

MutterIdleSource::~MutterIdleSource()
{
    for (uint id : {m_idleWatch, m_activeWatch}) {
        if (id == 0)
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("RemoveWatch"));
        m_bus.call(call << id, QDBus::NoBlock);
    }
}

uint MutterIdleSource::addWatch(const QDBusMessage &call, QString *why)
{
    const QDBusReply<uint> reply = m_bus.call(call);
    if (!reply.isValid()) {
        *why = QStringLiteral("GNOME's IdleMonitor refused a watch: %1").arg(reply.error().message());
        return 0;
    }
    return reply.value();
}

bool MutterIdleSource::watch(int timeoutMs, QString *why)
{
    // Connected first, so that no firing is missed.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("AddIdleWatch"));
    m_idleWatch = addWatch(call << quint64(timeoutMs), why);
    return m_idleWatch != 0;
}

void MutterIdleSource::watchFired(uint id)
{
    if (id == m_idleWatch) {
        QString why;
        m_activeWatch = addWatch(
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("AddUserActiveWatch")), &why);
        if (m_activeWatch == 0) {
            emit lost(why);
            return;
        }
        emit idle();
    } else if (id == m_activeWatch && id != 0) {
        m_activeWatch = 0;
        emit active();
    }
}

} // namespace

std::unique_ptr<IdleSource> mutterIdleSource(int timeoutMs, QString *why)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *why = QStringLiteral("no session bus, so no GNOME IdleMonitor");
        return nullptr;
    }
    if (!bus.interface()->isServiceRegistered(kService)) {
        *why = QStringLiteral("no %1 on the session bus").arg(kService);
        return nullptr;
    }
    auto source = std::make_unique<MutterIdleSource>(bus);
    if (!source->watch(timeoutMs, why))
        return nullptr;
    return source;
}

#include "idlesource_mutter.moc"
