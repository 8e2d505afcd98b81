#include "core/render/SvgFonts.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImageReader>
#include <QString>

#include <filesystem>

namespace dotwren {

namespace {

bool isSvgFormat(const QByteArray& format) { return format == "svg" || format == "svgz"; }

} // namespace

bool isSvg(std::span<const std::uint8_t> bytes)
{
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return isSvgFormat(QImageReader(&buffer).format());
}

// Only a regular file is opened: a pipe would wait for a writer.
bool isSvgFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error)
        && isSvgFormat(QImageReader::imageFormat(QString::fromStdString(path)));
}

bool canDrawSvgText() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

std::unique_ptr<QCoreApplication> makeOffscreenApplication()
{
    // The platform named on the command line wins over QT_QPA_PLATFORM, which may name a display.
    static int argc = 3;
    static char name[] = "dotwren";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = { name, option, platform, nullptr };
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace dotwren
