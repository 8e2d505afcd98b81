#include "app/models/FileIntake.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QMimeDatabase>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dotwren {

namespace {

// PDFs and every image type that can be read. Decided by the name, as a folder listing with a
// prefetched type does, so a large folder is not opened file by file.
bool isDocument(const QMimeDatabase& types, const QFileInfo& entry)
{
    static const QList<QByteArray> imageTypes = QImageReader::supportedMimeTypes();
    const QMimeType type = types.mimeTypeForFile(entry, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return false;
    if (type.inherits(QStringLiteral("application/pdf")))
        return true;
    return std::any_of(imageTypes.begin(), imageTypes.end(),
        [&](const QByteArray& image) { return type.inherits(QString::fromLatin1(image)); });
}

QStringList folderDocuments(const QString& folder)
{
    // Without QDir::Hidden and QDir::System, hidden entries, pipes, sockets and devices are left out.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::NoSort);
    const QMimeDatabase types;
    QFileInfoList documents;
    for (const QFileInfo& entry : entries) {
        if (!entry.isHidden() && isDocument(types, entry))
            documents.append(entry);
    }
    // Qt's collator compares the C locale's texts byte by byte, which puts a10 before a2.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(documents.begin(), documents.end(),
        [&](const QFileInfo& a, const QFileInfo& b) { return collator.compare(a.fileName(), b.fileName()) < 0; });
    QStringList paths;
    for (const QFileInfo& document : documents)
        paths.append(document.filePath());
    return paths;
}

ssize_t readSome(int fd, char* into, size_t length)
{
    ssize_t got;
    do
        got = ::read(fd, into, length);
    while (got < 0 && errno == EINTR);
    return got;
}

// Reads to the end, but never more than the limit allows.
std::optional<QByteArray> readAll(int fd, qint64 expected)
{
    QByteArray bytes(expected, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < expected) {
        const ssize_t got = readSome(fd, bytes.data() + filled, size_t(expected - filled));
        if (got < 0)
            return std::nullopt;
        if (got == 0) {
            bytes.truncate(filled);
            return bytes;
        }
        filled += got;
    }
    // The file may have grown since it was measured.
    char more[65536];
    for (;;) {
        const ssize_t got = readSome(fd, more, sizeof more);
        if (got < 0 || bytes.size() + got > largestIntakeFile)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(more, got);
    }
}

} // namespace

QStringList expandLocation(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && info.isDir())
        return folderDocuments(path);
    return { path };
}

std::optional<QByteArray> readIntakeFile(const QString& path)
{
    // Opening without blocking and checking the opened file, not the path, keeps a pipe from hanging the
    // open and a file swapped in after a check from being read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status { };
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= largestIntakeFile)
        bytes = readAll(fd, status.st_size);
    ::close(fd);
    return bytes;
}

std::string intakeFailure(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return "The file is no longer there.";
    if (!info.isFile())
        return "It isn’t a document but a folder, a device or another special file.";
    if (info.size() > largestIntakeFile)
        return "The file is larger than 1 GiB, too large to print. Save it in smaller parts.";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "The file can’t be read (" + file.errorString().toStdString() + "). Check that you may open it.";
    return "The file couldn’t be read to its end. Try again.";
}

} // namespace dotwren
