// The rules of the Derivative Options dialog ("DIALOG_4"): what it shows and what Okay stores.
#pragma once

#include <functional>
#include <string>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

inline constexpr const char* kDerivativeCaption = "Derivative Options";
inline constexpr int kDerivShowId = 101;    // check box "Show derivative"
inline constexpr int kDerivPointsId = 120;  // "Number of points +/-"
inline constexpr int kDerivDegreeId = 121;  // "Degree of polynomial"
inline constexpr int kDerivOrderId = 122;   // "Order of derivative"
inline constexpr int kDerivScaleId = 123;   // "Scaling factor"

struct TDerivativeFields {
  bool Show = false;
  std::string Points, Degree, Order, Scale;
};

TDerivativeFields DerivativeDialogFields(const Workspace& ws);
// Okay: stores the fields and returns an empty text, or refuses settings the filter cannot use and
// returns the message to show (the workspace is then unchanged and the dialog stays open).
std::string AcceptDerivativeDialog(Workspace& ws, const TDerivativeFields& fields);

}  // namespace oreval

namespace oreval {

// Runs the dialog modally with the fields shown on opening; at Okay it calls accept, which returns a
// refusal to show (the dialog stays open) or an empty text (the dialog closes).
using TDerivativeAccept = std::function<std::string(const TDerivativeFields&)>;
using TDerivativeDialogRunner = std::function<void(const TDerivativeFields&, const TDerivativeAccept&)>;

// Command 619: the dialog, then the plot is repainted so the derivative shows or hides at once.
void CMDerivatives(Workspace& ws, Platform& platform, const TDerivativeDialogRunner& run);

}  // namespace oreval
