// SPDX-License-Identifier: MIT
#include "windowsresources.h"

#include <QtEndian>

namespace {

// Makes no bounds check: callers must ensure that at + 2 bytes exist. The offset need not be
// aligned.
quint16 u16(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(data.constData()) + at);
}

quint32 u32(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(data.constData()) + at);
}

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays 40. Offsets count from the start of
// the whole block, also for nested nodes.
int alignTo4(int offset)
{
    return (offset + 3) & ~3;
}

constexpr int kIconDirHeader = 6;
constexpr int kIcoEntrySize = 16;   // ICONDIRENTRY in a file
constexpr int kGroupEntrySize = 14; // GRPICONDIRENTRY in a resource

// A version node: wLength, wValueLength, wType, key, padding, value, padding, children.
bool readNode(const QByteArray &data, int at, int end, VersionNode *node, int *next)
{
    if (at + 6 > end)
        return false;
    const int length = u16(data, at);
    const int valueLength = u16(data, at + 2);
    const int type = u16(data, at + 4);
    const int nodeEnd = at + length;
    // A node of length 0 would leave the caller's cursor in place and its loop would never end, so
    // anything shorter than the fixed header is rejected.
    if (length < 6 || nodeEnd > end)
        return false;

    // Scans the key in 16-bit units and stops on its terminator, or at the node's end if there is
    // none.
    int cursor = at + 6;
    while (cursor + 2 <= nodeEnd && u16(data, cursor) != 0)
        cursor += 2;
    if (cursor + 2 > nodeEnd)
        return false;
    node->key =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + at + 6), (cursor - at - 6) / 2);
    // Skips the terminator and the padding. For VS_VERSION_INFO at offset 0, the terminator is at
    // 6 + 30 = 36, so the value starts at 40.
    cursor = alignTo4(cursor + 2);

    node->isText = type == 1;
    // Text values give their length in 16-bit characters, binary ones in bytes.
    const int valueBytes = node->isText ? valueLength * 2 : valueLength;
    if (cursor + valueBytes > nodeEnd)
        return false;
    node->value = data.mid(cursor, valueBytes);
    cursor = alignTo4(cursor + valueBytes);

    // The rest of the node is children. Each is bounded by this node's end, and one malformed
    // child makes the whole read fail.
    while (cursor < nodeEnd) {
        VersionNode child;
        int after = 0;
        if (!readNode(data, cursor, nodeEnd, &child, &after))
            return false;
        node->children.append(child);
        cursor = alignTo4(after);
    }
    *next = nodeEnd;
    return true;
}

} // namespace

QList<IconEntry> readIconDirectory(const QByteArray &data, bool isGroup)
{
    // The header holds a reserved 0, type 1 for icons and the count. Malformed data gives an empty
    // list.
    if (data.size() < kIconDirHeader || u16(data, 0) != 0 || u16(data, 2) != 1)
        return {};
    const int count = u16(data, 4);
    const int entrySize = isGroup ? kGroupEntrySize : kIcoEntrySize;
    // Checks the whole table before any entry is read: six entries need 102 bytes in a file and 90
    // in a group.
    if (data.size() < kIconDirHeader + count * entrySize)
        return {};

    QList<IconEntry> entries;
    for (int i = 0; i < count; ++i) {
        const int at = kIconDirHeader + i * entrySize;
        IconEntry entry;
        // One byte can't hold 256, so the format stores it as 0.
        entry.width = uchar(data.at(at)) ? uchar(data.at(at)) : 256;
        entry.height = uchar(data.at(at + 1)) ? uchar(data.at(at + 1)) : 256;
        entry.bitCount = u16(data, at + 6);
        entry.bytes = u32(data, at + 8);
        // Both entry layouts agree in their first 12 bytes; a group then has a 16-bit id, a file a
        // 32-bit offset.
        entry.idOrOffset = isGroup ? u16(data, at + 12) : u32(data, at + 12);
        entries.append(entry);
    }
    return entries;
}

bool isPng(const QByteArray &image)
{
    return image.startsWith("\x89PNG\r\n\x1a\n");
}

// Returns 0 for data it doesn't recognise or that is too short.
int iconImageBitCount(const QByteArray &image)
{
    if (isPng(image)) {
        // IHDR: bit depth at 24, colour type at 25 (6 = RGBA).
        if (image.size() < 26)
            return 0;
        // Four channels of 8 bits make 32.
        return image.at(24) == 8 && image.at(25) == 6 ? 32 : 0;
    }
    constexpr quint32 kBitmapInfoHeaderSize = 40;
    if (image.size() < 16 || u32(image, 0) != kBitmapInfoHeaderSize)
        return 0;
    return u16(image, 14);
}

// Searches direct children only. The pointer refers into this node's list and is valid only while
// that list is unchanged.
const VersionNode *VersionNode::child(const QString &name) const
{
    for (const VersionNode &node : children) {
        if (node.key == name)
            return &node;
    }
    return nullptr;
}

QString VersionNode::text() const
{
    QString result = QString::fromUtf16(reinterpret_cast<const char16_t *>(value.constData()), value.size() / 2);
    // The stored length may include the terminator, which would otherwise stay in the string and
    // spoil comparisons.
    while (result.endsWith(QChar(0)))
        result.chop(1);
    return result;
}

// The result is meaningful only when *ok is true; after a failure the root may be partly filled.
VersionNode readVersionInfo(const QByteArray &data, bool *ok)
{
    VersionNode root;
    int next = 0;
    *ok = readNode(data, 0, data.size(), &root, &next);
    return root;
}
