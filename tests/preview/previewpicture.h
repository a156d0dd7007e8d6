// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>

// What the preview shows, judged without depending on the exact terrain:
// sky at the top, more than one colour, and nowhere the host's own colour.
struct PreviewPicture
{
    // Empty when the picture looks like the landscape; otherwise what is wrong.
    static QString fault(const QImage &picture, QRgb hostColour);

    // Saves the picture beside the test for a look after a failure; returns the path.
    static QString save(const QImage &picture, const QString &name);
};
