// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A copy of the tests' shared Wine prefix that one test may change (install
// into, set the display's scaling) without the others seeing it. While it
// lives, WINEPREFIX names it for every Windows program the test starts; at
// its end its Wine server is stopped and the copy removed.
class PrivateWinePrefix
{
public:
    PrivateWinePrefix();
    ~PrivateWinePrefix();

    PrivateWinePrefix(const PrivateWinePrefix &) = delete;
    PrivateWinePrefix &operator=(const PrivateWinePrefix &) = delete;

    bool isReady() const { return m_ready; }
    QString failure() const { return m_failure; }
    QString path() const { return m_path; }
    // The prefix's C: drive, as a Linux path.
    QString driveC() const;

private:
    QTemporaryDir m_folder;
    QString m_path;
    QByteArray m_shared;
    bool m_ready = false;
    QString m_failure;
};

// The registry under Wine, through Windows' own reg.exe in the current
// prefix.
namespace WineRegistry {
// The value's data as reg.exe prints it (a DWORD as 0x...); empty when the
// key or the value does not exist.
QString value(const QString &key, const QString &name);
bool keyExists(const QString &key);
// Every "NAME TYPE DATA" line under the key and its subkeys.
QStringList listing(const QString &key);
bool setString(const QString &key, const QString &name, const QString &data);
bool setDword(const QString &key, const QString &name, int data);
} // namespace WineRegistry
