// Lorentz-polarization correction for a textured sample between two Soller slits, and the rules of its
// parameter dialog ("LORENZ").
#pragma once

#include <functional>
#include <string>

#include "core/platform.h"
#include "core/workspace.h"
#include "scanio/load_driver.h"

namespace oreval {

inline constexpr const char* kLorentzDialogResource = "LORENZ";
inline constexpr const char* kLorentzDialogCaption = "Lorentz Polarization Parameters";
inline constexpr const char* kLorentzNote = "(0.01 = perfect orientation to 45 = random)";
inline constexpr int kLorentzRadiusId = 101;
inline constexpr int kLorentzSoller1Id = 102;
inline constexpr int kLorentzSoller2Id = 103;
inline constexpr int kLorentzSigmaId = 104;
inline constexpr int kLorentzOkayId = 1;
inline constexpr int kLorentzFieldLength = 19;  // characters read from each field and from the settings file

inline constexpr const char* kLorentzRefusedText =
    "Soller slits and sigma* must be numbers other than 0!\nThe intensities are unchanged.";

// One edit field of the dialog: its control id, label, settings key and the text used when the key is missing.
struct TLorentzField {
  int Id;
  const char* Label;
  const char* Key;
  const char* DefaultText;
};
inline constexpr TLorentzField kLorentzFields[] = {
    {kLorentzRadiusId, "Gon. radius", "GoniometerRadius", "15"},
    {kLorentzSoller1Id, "Soller #1:", "Soller1", "6.6"},
    {kLorentzSoller2Id, "Soller #2:", "Soller2", "2"},
    {kLorentzSigmaId, "sigma*", "Sigma", ".01"},
};

// The dialog's field texts by control id; the Qt dialog moves them to and from its edit controls.
class TLorentzDialogState {
 public:
  // On opening: each field from its settings key, or the default text when the key is missing.
  void Open(const Workspace& ws);
  // Button "Okay": every field (cut to 19 characters) written unchanged to the settings file in the order
  // 101..104, then 102..104 read as numbers into SollerSlit1, SollerSlit2 and OrientationSigma.
  void Okay(Workspace& ws) const;

  const std::string& Text(int id) const;
  void SetText(int id, const std::string& text);

 private:
  std::string Texts_[4];
};

// Runs the dialog modally on an opened state; true when it was closed with "Okay" (the caller then applies
// Okay), false when it was closed otherwise.
using TLorentzDialogRunner = std::function<bool(TLorentzDialogState&)>;

// Divides every point of the scan by L·T with the workspace's parameters, then adjusts the display. Refuses, leaving
// the data unchanged, when σ* or Δ² is 0 or an entry lies at 2θ = 0.
void ApplyLorentzPolarization(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust = {});

// Command 617: the dialog, then the correction when it was closed with "Okay"; closed otherwise (or without a
// runner) nothing changes.
void CMLorentzPolarization(Workspace& ws, Platform& platform, const TLorentzDialogRunner& runDialog,
                           const TDisplayAdjust& adjust = {});

}  // namespace oreval
