// Text between the plain libraries (UTF-8 std::string) and Qt, and the object names dialogs give their controls.
#pragma once

#include <QString>
#include <string>

namespace oreval {

inline QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Dialog controls are named by their control id, so tests and the dialog rules find them by that id.
inline QString ControlName(int id) { return QStringLiteral("control_%1").arg(id); }

}  // namespace oreval
