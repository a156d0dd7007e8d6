// SPDX-License-Identifier: MIT
#include "waitfor.h"

#include <QElapsedTimer>
#include <QTest>

bool waitFor(const std::function<bool()> &condition, int timeoutMs, int pollMs)
{
    if (condition())
        return true;
    QElapsedTimer sinceLook;
    sinceLook.start();
    const bool held = QTest::qWaitFor(
        [&] {
            if (sinceLook.elapsed() < pollMs)
                return false;
            sinceLook.restart();
            return condition();
        },
        timeoutMs);
    // One last look, in case the deadline came between two.
    return held || condition();
}
