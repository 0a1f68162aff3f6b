// The About box ("DIALOG_2"), shown at start-up and by command 6.
#pragma once

#include <QDialog>

namespace oreval {

inline constexpr const char* kAboutCaption = "About Oreval!";
inline constexpr const char* kProductName = "Oreval!";
inline constexpr const char* kReleaseLine = "Beta Release 1.2.1  June 97";

// A plain dialog; the caller runs it modally.
QDialog* CreateAboutBox(QWidget* parent);

}  // namespace oreval
