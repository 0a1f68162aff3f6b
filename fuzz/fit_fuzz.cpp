// Fuzz target: a fit from clicks on a small scan made of the input, under every weighting and profile option.
// It must end with a stop reason and finite parameters (or a fault), never crash or hang.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/workspace.h"
#include "fit/fit_driver.h"
#include "fit/peak_start.h"

namespace {

// Reads the input front to back; zeros once it is used up.
struct TBytes {
  const uint8_t* Data;
  std::size_t Size, At = 0;
  unsigned Byte() { return At < Size ? Data[At++] : 0u; }
  unsigned Word() { return Byte() | Byte() << 8; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace oreval;
  TBytes in{data, size};
  auto ws = std::make_unique<Workspace>();
  const int count = 12 + static_cast<int>(in.Byte() % 200);
  const double step = 0.005 * (1 + in.Byte() % 20);
  const double first = 5 + in.Byte() % 150;
  const unsigned scale = in.Byte() % 6;  // counts from 0..65535 scaled down to zero-heavy data
  for (int i = 0; i < count; ++i) {
    ws->Scan.Angles[static_cast<std::size_t>(i)] = static_cast<float>(first + step * i);
    ws->Scan.Intensities[static_cast<std::size_t>(i)] = static_cast<float>(in.Word() >> (2 * scale));
  }
  ws->Scan.Count = count;
  ws->Scan.FirstAngle = ws->Scan.Angles[0];
  ws->Scan.LastAngle = ws->Scan.Angles[static_cast<std::size_t>(count - 1)];
  ws->Scan.Step = static_cast<float>(step);
  ws->State.NoData = false;
  ws->State.DispXMin = ws->Scan.FirstAngle;
  ws->State.DispXMax = ws->Scan.LastAngle;
  ws->Fit.FitLow = static_cast<float>(first + step * (in.Byte() % 4));
  ws->Fit.FitHigh = static_cast<float>(first + step * (count - 1 - static_cast<int>(in.Byte() % 4)));
  ws->Fit.NoRange = false;
  const unsigned options = in.Byte();
  ws->Settings.Weighting = static_cast<TWeighting>(options % 3);
  ws->Settings.FitUntilConverged = (options & 4) == 0;
  ws->Fit.ProfileType = 1 + static_cast<int>(options >> 3 & 3) % 3;
  ws->Fit.Symmetric = (options & 32) != 0;
  ws->Fit.SeparateAlpha2 = (options & 64) != 0;
  ws->Fit.SameShape = (options & 128) != 0;
  ws->Settings.MaxTotalIterations = 20;  // a bounded run: at most twenty times this when going on
  const int peaks = 1 + static_cast<int>(in.Byte() % 4);
  for (int p = 0; p < peaks; ++p) AddPickedPeak(*ws, first + step * (in.Byte() % static_cast<unsigned>(count)));

  TFitReporter quiet;
  TFitSummary summary;
  const TFitStatus status = FitHeadless(*ws, quiet, nullptr, &summary);
  if (status == TFitStatus::Completed) {
    for (float v : ws->Fit.Params)
      if (!std::isfinite(v)) std::abort();
    if (summary.StopReason == TStopReason::Fault) std::abort();
  } else if (status == TFitStatus::ArithmeticFault && summary.FaultCause.empty()) {
    std::abort();
  }
  return 0;
}
