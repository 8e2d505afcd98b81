#include "core/base/OutputFile.h"

#include "core/base/Failure.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

namespace dotwren {

namespace {

// A device or a pipe: something that is there and is neither a regular file nor a folder.
bool isSpecialFile(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

} // namespace

OutputFile::OutputFile(const std::string& path)
    : m_path(path)
{
    if (!open())
        failed();
}

bool OutputFile::open()
{
    const QString name = QString::fromStdString(m_path);
    if (isSpecialFile(m_path))
        m_file = std::make_unique<QFile>(name);
    else
        m_file = std::make_unique<QSaveFile>(name);
    return m_file->open(QIODevice::WriteOnly);
}

void OutputFile::write(std::span<const std::uint8_t> bytes)
{
    const auto size = static_cast<qint64>(bytes.size());
    if (m_file->write(reinterpret_cast<const char*>(bytes.data()), size) != size)
        failed();
}

void OutputFile::commit()
{
    auto* const saved = dynamic_cast<QSaveFile*>(m_file.get());
    // A short write or a failed close is a failure too.
    const bool written = saved ? saved->commit() : m_file->flush();
    if (!saved)
        m_file->close();
    if (!written || m_file->error() != QFileDevice::NoError)
        failed();
}

bool OutputFile::canCreate(const std::string& path)
{
    try {
        const OutputFile tried(path);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

void OutputFile::failed() const { throw Failure("Cannot write " + m_path); }

} // namespace dotwren
