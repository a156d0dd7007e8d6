// SPDX-License-Identifier: MIT
#pragma once

// SIGTERM, SIGINT and SIGHUP end the companion's event loop with 0, so that
// it ends its saver on the way out (systemctl --user stop, Ctrl-C). Call
// after the QCoreApplication is made.
void quitOnStopSignals();
