// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Readers for the Windows resource formats the executable carries, written
// from the formats' layouts so they share nothing with the resource compiler.

struct IconEntry
{
    int width = 0; // 256 is stored as 0
    int height = 0;
    int bitCount = 0;
    quint32 bytes = 0;
    quint32 idOrOffset = 0; // resource id in a group, file offset in an .ico
};

// An icon directory: the header of an .ico file (isGroup false) or the
// RT_GROUP_ICON resource (isGroup true). Empty on a malformed directory.
QList<IconEntry> readIconDirectory(const QByteArray &data, bool isGroup);

// The pixel depth of one icon image: 32 for a PNG (RGBA) or the bitmap
// header's bit count; 0 when neither.
int iconImageBitCount(const QByteArray &image);
bool isPng(const QByteArray &image);

// One node of a VS_VERSIONINFO tree.
struct VersionNode
{
    QString key;
    QByteArray value; // raw bytes
    bool isText = false;
    QList<VersionNode> children;

    const VersionNode *child(const QString &name) const;
    QString text() const; // value as UTF-16 text without the terminating null
};

// Parses a version resource; ok is false on malformed data.
VersionNode readVersionInfo(const QByteArray &data, bool *ok);
