// The fit file's trailer: the ending, the figures and the covariance of the fit it holds.
#include "fit/fit_file_trailer.h"

#include <cmath>
#include <cstring>

#include "core/little_endian.h"
#include "fit/profile_model.h"

namespace oreval {
namespace {

constexpr std::size_t kFixedSize = 36;
constexpr std::size_t kSignatureSize = 8;

// The stop reasons and weightings in their stored order.
constexpr TStopReason kStopReasons[] = {TStopReason::Converged, TStopReason::IterationLimit, TStopReason::StoppedByUser,
                                        TStopReason::Fault};
constexpr TWeighting kWeightings[] = {TWeighting::Poisson, TWeighting::Counts, TWeighting::Unit};

template <typename T, std::size_t N>
int16_t CodeOf(const T (&table)[N], T value) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<int16_t>(i);
  return 0;
}

void PutFloats(std::vector<uint8_t>& out, const float* v, std::size_t n) {
  const std::size_t at = out.size();
  out.resize(at + 4 + 4 * n);
  PutInt32LE(out.data() + at, static_cast<int32_t>(n));
  for (std::size_t i = 0; i < n; ++i) PutFloatLE(out.data() + at + 4 + 4 * i, v[i]);
}

// Whether the peak table restored from the file still is what a fit with these parameters left: then the
// parameters are taken exactly as the fit left them.
bool PeakTableIsTheFits(const Workspace& ws, const std::vector<float>& params) {
  if (params.size() != ws.Fit.Params.size()) return false;
  for (std::size_t i = 1; i < params.size(); ++i) {
    const double a = ws.Fit.Params[i], b = params[i];
    if (!std::isfinite(b) || std::fabs(a - b) > 1e-5 * std::max(std::fabs(a), std::fabs(b)) + 1e-30) return false;
  }
  return true;
}

}  // namespace

void AppendFitTrailer(const Workspace& ws, std::vector<uint8_t>& bytes) {
  const TFitModel& fit = ws.Fit;
  if (!fit.Results.Ending.Known) return;
  const std::size_t at = bytes.size();
  bytes.resize(at + kFixedSize);
  uint8_t* b = bytes.data() + at;
  std::memcpy(b, kFitTrailerSignature, kSignatureSize);
  PutInt16LE(b + 8, CodeOf(kStopReasons, fit.Results.Ending.StopReason));
  PutInt16LE(b + 10, CodeOf(kWeightings, fit.Results.Ending.Weighting));
  PutInt32LE(b + 12, fit.Results.TotalIterations);
  PutFloatLE(b + 16, fit.Results.Chisq);
  PutFloatLE(b + 20, fit.Results.ChisqOld);
  PutFloatLE(b + 24, fit.Results.Reliability);
  PutFloatLE(b + 28, fit.Results.ResidualError);
  bytes.resize(at + kFixedSize - 4);  // the Params count starts the variable part
  PutFloats(bytes, fit.Params.data(), fit.Params.size());
  const std::size_t c =
      fit.Results.Covariance.size() == fit.Results.CovarianceParams.size() * fit.Results.CovarianceParams.size() &&
              fit.Results.CovarianceParams.size() <= fit.Params.size() &&
              std::equal(fit.Results.CovarianceParams.begin(), fit.Results.CovarianceParams.end(), fit.Params.begin())
          ? fit.Results.Covariance.size()
          : 0;
  const std::size_t cat = bytes.size();
  bytes.resize(cat + 4 + 8 * c);
  PutInt32LE(bytes.data() + cat, static_cast<int32_t>(c));
  for (std::size_t i = 0; i < c; ++i) PutDoubleLE(bytes.data() + cat + 4 + 8 * i, fit.Results.Covariance[i]);
}

void ReadFitTrailer(Workspace& ws, const std::vector<uint8_t>& bytes, std::size_t offset) {
  TFitModel& fit = ws.Fit;
  fit.Results.Ending = {};
  fit.Results.Chisq = fit.Results.ChisqOld = fit.Results.Reliability = fit.Results.ResidualError = 0;
  fit.Results.TotalIterations = 0;
  fit.Results.Covariance.clear();
  fit.Results.CovarianceParams.clear();
  if (offset > bytes.size() || bytes.size() - offset < kFixedSize) return;
  const uint8_t* b = bytes.data() + offset;
  if (std::memcmp(b, kFitTrailerSignature, kSignatureSize) != 0) return;
  const int16_t reason = GetInt16LE(b + 8), weighting = GetInt16LE(b + 10);
  if (reason < 0 || reason >= static_cast<int16_t>(std::size(kStopReasons)) || weighting < 0 ||
      weighting >= static_cast<int16_t>(std::size(kWeightings)))
    return;
  const std::size_t end = bytes.size() - offset;
  const auto p = static_cast<std::size_t>(std::max<int32_t>(GetInt32LE(b + 32), 0));
  if (p != fit.Params.size() || end < kFixedSize + 4 * p + 4) return;
  const uint8_t* cells = b + kFixedSize + 4 * p;
  const auto c = static_cast<std::size_t>(std::max<int32_t>(GetInt32LE(cells), 0));
  if (c > (end - kFixedSize - 4 * p - 4) / 8) return;

  fit.Results.Ending = {true, kStopReasons[reason], kWeightings[weighting]};
  fit.Results.TotalIterations = GetInt32LE(b + 12);
  fit.Results.Chisq = GetFloatLE(b + 16);
  fit.Results.ChisqOld = GetFloatLE(b + 20);
  fit.Results.Reliability = GetFloatLE(b + 24);
  fit.Results.ResidualError = GetFloatLE(b + 28);
  std::vector<float> params(p);
  for (std::size_t i = 0; i < p; ++i) params[i] = GetFloatLE(b + kFixedSize + 4 * i);
  if (!PeakTableIsTheFits(ws, params)) return;  // edited after the fit: its covariance no longer applies
  std::copy(params.begin(), params.end(), fit.Params.begin());
  const auto n = static_cast<std::size_t>(std::lround(std::sqrt(static_cast<double>(c))));
  if (c == 0 || n * n != c || n > p) return;
  fit.Results.Covariance.resize(c);
  for (std::size_t i = 0; i < c; ++i) fit.Results.Covariance[i] = GetDoubleLE(cells + 4 + 8 * i);
  fit.Results.CovarianceParams.assign(params.begin(), params.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace oreval
