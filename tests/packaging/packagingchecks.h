// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the packaging tests share: what an install holds, and readers of the
// texts it installs.

// ms: cpack installs, strips the program and runs dpkg-shlibdeps, on a busy machine.
constexpr int kPackageTimeoutMs = 240000;

// Every file an install puts under its prefix, with its mode; a link with its target.
extern const QStringList kInstalledFiles;
// The host scripts, under the prefix.
extern const QStringList kHostScripts;

// A file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);
// "path mode" for a file, "path -> target" for a link, relative to root.
QStringList filesUnder(const QString &root);
// The first group of every match, in order.
QStringList capturedAll(const QString &pattern, const QString &text);
// A text as the man page writes it: every hyphen escaped.
QString manEscaped(QString text);
// The man page's text between ".SH name" and the next section.
QString manSection(const QString &page, const QString &name);
// The text of a gzip file, decompressed.
QString gunzipped(const QString &path);
// One field of a changelog as dpkg-parsechangelog reads it.
QString changelogField(const QString &text, const char *name);
