#include "jobs/pipeline/JobFile.h"

#include "core/base/Failure.h"

#include <QFile>
#include <QString>

namespace dotwren {

namespace {

bool writeAll(QFile& file, const std::vector<std::uint8_t>& bytes)
{
    const auto size = static_cast<qint64>(bytes.size());
    return file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
}

} // namespace

size_t writeJobFile(const std::string& path, size_t count, const std::function<std::vector<std::uint8_t>()>& next)
{
    QFile file(QString::fromStdString(path));
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    size_t total = 0;
    for (size_t index = 0; written && index < count; ++index) {
        const std::vector<std::uint8_t> job = next();
        written = writeAll(file, job);
        total += job.size();
    }
    // A short write or a failed close is a failure too.
    written = written && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        throw Failure("Cannot write " + path);
    return total;
}

} // namespace dotwren
