#pragma once

#include <QString>

#include <ostream>

// Qt's texts in GoogleTest's messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
