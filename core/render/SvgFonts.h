#pragma once

#include <QCoreApplication>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace dotwren {

// Qt draws an SVG's text with its font database, which only a GUI application has: without one Qt
// ends the process instead of failing. Processes without a display make theirs on the offscreen
// platform, which needs no display and draws text as any other.

// Whether Qt reads the bytes as an SVG drawing (plain or gzip-compressed).
bool isSvg(std::span<const std::uint8_t> bytes);

// Whether the file is a regular file that Qt reads as an SVG drawing.
bool isSvgFile(const std::string& path);

// Whether this process can draw an SVG's text.
bool canDrawSvgText();

// A GUI application named "dotwren" on the offscreen platform.
std::unique_ptr<QCoreApplication> makeOffscreenApplication();

} // namespace dotwren
