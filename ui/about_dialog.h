// The About box ("DIALOG_2"), shown at start-up and by command 6.
#pragma once

#include <QDialog>

#include "core/version.h"

namespace oreval {

inline constexpr const char* kAboutCaption = "About Oreval!";
inline constexpr const char* kProductName = "Oreval!";
inline constexpr const char* kReleaseLine = "Release " OREVAL_VERSION;

// A plain dialog; the caller runs it modally.
QDialog* CreateAboutBox(QWidget* parent);

}  // namespace oreval
