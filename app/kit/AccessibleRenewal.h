#pragma once

class QObject;

namespace dotwren {

// Drops the accessible interface made for an object so far, so that the next one comes from the
// factories installed now. Interfaces are made once per object on first use, and with a screen reader on
// that can happen while the object is still being built, before its own factory could know it.
void renewAccessible(QObject* object);

} // namespace dotwren
