#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace dotwren {

// Files larger than this (a video dropped by mistake) are not read.
inline constexpr qint64 largestIntakeFile = qint64(1) << 30;

// A folder gives its PDFs and images, one level deep, hidden entries left out, in the file manager's
// name order (case-insensitive, digits by value); anything else gives the path itself.
QStringList expandLocation(const QString& path);

// The whole content of a regular file of at most largestIntakeFile bytes; none for anything else
// (missing, a folder, a pipe, a socket or a device, which could block or never end) or when reading fails.
std::optional<QByteArray> readIntakeFile(const QString& path);

// Why readIntakeFile gives none for the path, and what to do, in words for the user.
std::string intakeFailure(const QString& path);

} // namespace dotwren
