// The rules of the Derivative Options dialog ("DIALOG_4"): what it shows and what Okay stores.
#pragma once

#include <functional>
#include <string>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

// The dialog's fields: the check box and the four texts as typed.
struct TDerivativeFields {
  bool Show = false;   // "Show derivative"
  std::string Points;  // half width of the filter window in points
  std::string Degree;  // of the fitted polynomial
  std::string Order;   // of the derivative
  std::string Scale;   // factor on the plotted derivative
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
