// SPDX-License-Identifier: MIT
#include "displayaccess.h"

#include <cstring>

QString platformArgumentOf(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return QString();
}
