// SPDX-License-Identifier: MIT
#include "displayaccess.h"

#include <cstring>

QString platformArgumentOf(int argc, char *argv[])
{
    // The toolkit reads them all, so the last one names the platform.
    QString platform;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = QString::fromLocal8Bit(argv[++i]);
    }
    return platform;
}
