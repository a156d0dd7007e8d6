// SPDX-License-Identifier: MIT
#include "scopedenvironment.h"

ScopedEnvironment::~ScopedEnvironment()
{
    // Last set, first restored, so a name set twice gets its first value back.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
}

void ScopedEnvironment::set(const char *name, const QByteArray &value)
{
    m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value);
}

void ScopedEnvironment::unset(const char *name)
{
    m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qunsetenv(name);
}
