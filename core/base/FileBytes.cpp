#include "core/base/FileBytes.h"

#include "core/base/Failure.h"

#include <QFile>

namespace dotwren {

std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    // Straight into the result, without Qt's buffer: a big scan or photo is held once, not copied.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Failure("Cannot read " + path);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(file.size()));
    const qint64 read = file.read(reinterpret_cast<char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    if (read < 0)
        throw Failure("Cannot read " + path);
    bytes.resize(static_cast<size_t>(read));
    // A pipe has no size, and a file may grow while it is read: what is left comes after.
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure("Cannot read " + path);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    QFile file(QString::fromStdString(path));
    const auto size = static_cast<qint64>(bytes.size());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.flush())
        throw Failure("Cannot write " + path);
}

} // namespace dotwren
