// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

class XWindowProbe;

// What the preview shows, judged without depending on the exact terrain:
// sky at the top, more than one colour, and nowhere the host's own colour.
struct PreviewPicture
{
    // Empty when the picture looks like the landscape; otherwise what is wrong.
    static QString fault(const QImage &picture, std::optional<QRgb> hostColour);

    // Waits until this area of the screen shows the landscape. On failure the
    // last picture is saved beside the test under `name`.
    static bool waitFor(XWindowProbe &x, const QRect &area, std::optional<QRgb> hostColour, const QString &name,
                        QString *failure);

    // Saves the picture beside the test for a look after a failure; returns the path.
    static QString save(const QImage &picture, const QString &name);
};
