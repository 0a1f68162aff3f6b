// Levenberg–Marquardt engine: one damped Gauss–Newton step per call with the fit's ties, trial limits and
// quality figures; Gauss–Jordan solver and covariance sort. Method after Levenberg (1944) and Marquardt (1963),
// in the step-per-call form that keeps its working arrays between the calls of one pass.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fit/fit_options.h"
#include "fit/nr_arrays.h"
#include "fit/param_layout.h"
#include "fit/profile_model.h"

namespace oreval {

// The damping λ starts at 0.001 and is divided by 25 after an accepted step, multiplied after a rejected one.
// It is held in double within [kMinimumLambda, kMaximumLambda], so that a long run of accepted steps never
// reaches 0 (the value that asks for the covariance and releases the pass) and a long run of rejected ones never
// overflows; below 10⁻¹⁶ the step is the undamped one anyway. Each new value is rounded to float precision,
// which keeps the traditional protocol's results bit for bit.
inline constexpr double kInitialLambda = static_cast<double>(0.001f);
inline constexpr double kLambdaFactor = 25.0;
inline constexpr double kMinimumLambda = 1.401298464324817e-45;  // the smallest float above 0
inline constexpr double kMaximumLambda = 1e30;

inline constexpr const char* kCaptionPreparing = "Preparing may take a while ...";
inline constexpr const char* kCaptionFitting = "Fitting State";

// The engine and the driver reach the user only through this. The desktop program implements it over its
// fitting-state dialog; calls come from the thread that runs the fit (see fit/fit_driver.h).
class TFitReporter {
 public:
  virtual ~TFitReporter() = default;
  // The dialog's caption; flashing while a pass prepares.
  virtual void Caption(const std::string& /*caption*/, bool /*flashing*/) {}
  // A message box with an OK button; the computation continues when it returns.
  virtual void Notice(const std::string& /*text*/, const std::string& /*caption*/) {}
  // New values for the dialog.
  virtual void State(const TFitProgress& /*progress*/) {}
};

// Fit points, 1-based, entries 1..Ndata.
struct TFitData {
  const float* X = nullptr;    // degrees 2θ
  const float* Y = nullptr;    // counts
  const float* Sig = nullptr;  // standard deviations
  int Ndata = 0;
};

struct TFitQuality {
  float Reliability = 0;    // percent
  float ResidualError = 0;  // percent
};

// Per-pass buffers of the coefficient evaluation (data in double, Jacobian chunks, per-thread sums).
struct TCoefficientScratch;
struct TCoefficientScratchDeleter {
  void operator()(TCoefficientScratch* s) const;
};
using TCoefficientScratchPtr = std::unique_ptr<TCoefficientScratch, TCoefficientScratchDeleter>;

// Engine state of one pass, made by the initialising call and released by MarquardtRelease.
struct TMarquardtState {
  nr::TNrVector<float> trial;   // 1..ma
  nr::TNrVector<double> beta;   // 1..ma, first mfit used
  nr::TNrVector<double> delta;  // 1..ma
  nr::TNrMatrix<double> rhs;    // 1..mfit × 1..1
  int mfit = 0;
  float chisqOld = 0;
  TFitQuality Quality;  // of the last evaluation, accepted or not
  int Evaluations = 0;  // of χ² and the curvature, trials that failed the limits not counted
  TCoefficientScratchPtr Scratch;
};

// One step. lambda < 0 initialises the pass; lambda = 0 computes the covariance into covar and releases.
// Matrices hold doubles (rows and columns 1..ma at least); the parameters stay floats.
// A trial that is not finite, leaves the limits, or whose model overflows or is undefined is rejected like a
// worse one: the parameters never take a non-finite value. Throws ArithmeticFault, naming the cause, when the
// accepted parameters give no finite model or the normal equations are not finite or singular, and
// nr::AllocationFailure when memory is short.
void MarquardtStep(TMarquardtState& state, TFitReporter& dialog, const TFitData& data, float* a, const int16_t* ia,
                   int ma, nr::TNrMatrix<double>& covar, nr::TNrMatrix<double>& alpha, float& chisq,
                   const TFitOptions& options, double& lambda);

// χ², the curvature matrix alpha (mfit × mfit, symmetric), the gradient beta[1..mfit] and the quality figures
// for the parameter vector a. Sums run in double.
void MarquardtCoefficients(const TFitData& data, const float* a, const int16_t* ia, int ma,
                           nr::TNrMatrix<double>& alpha, double* beta, float& chisq, const TFitOptions& options,
                           TFitQuality& quality, TCoefficientScratchPtr& scratch);
void MarquardtCoefficients(const TFitData& data, const float* a, const int16_t* ia, int ma,
                           nr::TNrMatrix<double>& alpha, double* beta, float& chisq, const TFitOptions& options,
                           TFitQuality& quality);

// Solves a·x = b in place by Gauss–Jordan elimination with full pivoting: a becomes its inverse, b the
// solutions. A singular system is reported ("gaussj error 2") and then throws ArithmeticFault.
void gaussj(nr::TNrMatrix<double>& a, int n, nr::TNrMatrix<double>& b, int m, TFitReporter& notices);

// Spreads the mfit × mfit covariance into the full ma × ma order, zero for held parameters.
void SortCovariance(nr::TNrMatrix<double>& covar, int ma, const int16_t* ia, int mfit);

void MarquardtRelease(TMarquardtState& state);

}  // namespace oreval
