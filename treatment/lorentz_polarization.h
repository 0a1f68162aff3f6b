// Lorentz-polarization correction for a textured sample between two Soller slits, and the rules of its
// parameter dialog ("LORENZ").
#pragma once

#include <functional>
#include <string>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

inline constexpr int kLorentzFieldLength = 19;  // characters read from each field and from the settings file

inline constexpr const char* kLorentzRefusedText =
    "Soller slits and sigma* must be numbers other than 0!\nThe intensities are unchanged.";

// The dialog's fields as typed; the settings file keeps these texts unchanged.
struct TLorentzFields {
  std::string GoniometerRadius;  // shown and kept only: the correction does not use it
  std::string Soller1;
  std::string Soller2;
  std::string Sigma;
};

// On opening: each field from its settings key, or its default text when the key is missing.
TLorentzFields LorentzDialogFields(const Workspace& ws);
// Button "Okay": every field (cut to 19 characters) written unchanged to the settings file in the order shown, then
// the Soller slits and sigma* read as numbers into SollerSlit1, SollerSlit2 and OrientationSigma.
void AcceptLorentzDialog(Workspace& ws, const TLorentzFields& fields);

// Runs the dialog modally on the fields shown on opening; true when it was closed with "Okay" (the fields then
// hold what the user confirmed), false when it was closed otherwise.
using TLorentzDialogRunner = std::function<bool(TLorentzFields&)>;

// Divides every point of the scan by L·T with the workspace's parameters, then adjusts the display. Refuses, leaving
// the data unchanged, when σ* or Δ² is 0 or an entry lies at 2θ = 0.
void ApplyLorentzPolarization(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust = {});

// Command 617: the dialog, then the correction when it was closed with "Okay"; closed otherwise (or without a
// runner) nothing changes.
void CMLorentzPolarization(Workspace& ws, Platform& platform, const TLorentzDialogRunner& runDialog,
                           const TDisplayAdjust& adjust = {});

}  // namespace oreval
