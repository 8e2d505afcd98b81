#include "core/base/FileBytes.h"

#include "core/base/Failure.h"

#include <QFile>

namespace dotwren {

std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure("Cannot read " + path);
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure("Cannot read " + path);
    return std::vector<std::uint8_t>(data.begin(), data.end());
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
