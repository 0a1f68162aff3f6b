// Synthetic step scans with known split Pearson VII peaks (optionally Kα1/Kα2 doublets) on a linear
// background, with or without Poisson noise, for benchmarks and fit tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/workspace.h"
#include "fit/profile_model.h"

namespace oreval::synthetic {

struct TPeakTruth {
  double Position, Height, WhmLeft, WhmRight, ExpoLeft, ExpoRight;
};

struct TCase {
  std::string Name;
  double First = 0, Step = 0;  // degrees 2θ
  int Count = 0;
  std::vector<TPeakTruth> Peaks;
  double Constant = 0, Slope = 0;  // background b3 + b2·x
  bool Doublet = false;
};

// (a) one split peak, 300 points.
inline TCase OneSplitPeak() {
  return {"one split peak", 28.0, 0.015, 300, {{30.0, 5000, 0.08, 0.12, 1.5, 2.5}}, 40.0, 1.0, false};
}
// (b) five partly overlapping peaks, 1000 points.
inline TCase FiveOverlapping() {
  return {"five overlapping peaks",
          40.0,
          0.01,
          1000,
          {{42.0, 3000, 0.10, 0.12, 1.8, 2.2},
           {42.45, 1500, 0.11, 0.13, 1.5, 2.0},
           {44.5, 8000, 0.09, 0.10, 2.5, 3.0},
           {45.0, 2500, 0.12, 0.14, 1.3, 1.6},
           {47.3, 4000, 0.15, 0.18, 2.0, 2.0}},
          60.0,
          0.5,
          false};
}
// (c) ten peaks over 60°, 12000 points.
inline TCase TenPeaksWide() {
  TCase c{"ten peaks over 60 degrees", 20.0, 0.005, 12000, {}, 30.0, 0.4, false};
  for (int j = 0; j < 10; ++j)
    c.Peaks.push_back({24.0 + 5.7 * j, 2000.0 + 1700.0 * ((j * 7) % 10), 0.07 + 0.006 * j, 0.09 + 0.007 * j,
                       1.2 + 0.25 * (j % 5), 1.6 + 0.3 * (j % 4)});
  return c;
}
// (d) one Kα1/Kα2 doublet, 400 points.
inline TCase OneDoublet() {
  return {"one doublet", 43.0, 0.01, 400, {{44.5, 6000, 0.07, 0.09, 1.7, 2.1}}, 50.0, 0.0, true};
}

// The noise-free intensity at x, the model the fit uses.
inline double TrueIntensity(const TCase& c, double x) {
  const int ma = ParamCount(static_cast<int>(c.Peaks.size()));
  std::vector<float> a(static_cast<std::size_t>(ma) + 1);
  for (std::size_t j = 0; j < c.Peaks.size(); ++j) {
    const TPeakTruth& p = c.Peaks[j];
    float* q = PeakEntries(a.data(), static_cast<int>(j));
    q[1] = static_cast<float>(p.Height);
    q[2] = static_cast<float>(p.Position);
    q[3] = static_cast<float>((std::pow(2.0, 1.0 / p.ExpoLeft) - 1.0) / (p.WhmLeft * p.WhmLeft));
    q[4] = static_cast<float>(p.ExpoLeft);
    q[5] = static_cast<float>((std::pow(2.0, 1.0 / p.ExpoRight) - 1.0) / (p.WhmRight * p.WhmRight));
    q[6] = static_cast<float>(p.ExpoRight);
  }
  const int peaks = static_cast<int>(c.Peaks.size());
  a[static_cast<std::size_t>(BackgroundParamIndex(peaks, 2))] = static_cast<float>(c.Slope);
  a[static_cast<std::size_t>(BackgroundParamIndex(peaks, 3))] = static_cast<float>(c.Constant);
  TProfileOptions options;
  options.Doublet = c.Doublet;
  std::vector<double> ad(a.begin(), a.end());
  std::vector<int> column(static_cast<std::size_t>(ma) + 1, 0);
  std::vector<double> jac(1);
  double y = 0;
  const TModelBlock block{&x, 1, &y, jac.data(), 1, column.data()};
  EvaluateModelBlock(options, ad.data(), ma, block);
  return y;
}

// Loads the case into ws as a scan (Poisson counts when seed is not 0) with the whole scan as range, the
// doublet option, and starting peaks displaced from the truth the way a user's picks and estimates are.
inline void Load(Workspace& ws, const TCase& c, unsigned seed) {
  std::mt19937 rng(seed);
  ws.Scan.Count = c.Count;
  for (int i = 0; i < c.Count; ++i) {
    const double x = c.First + c.Step * i;
    double y = TrueIntensity(c, x);
    if (seed != 0) y = static_cast<double>(std::poisson_distribution<long>(y)(rng));
    ws.Scan.Angles[static_cast<std::size_t>(i)] = static_cast<float>(x);
    ws.Scan.Intensities[static_cast<std::size_t>(i)] = static_cast<float>(y);
  }
  ws.Scan.FirstAngle = ws.Scan.Angles[0];
  ws.Scan.LastAngle = ws.Scan.Angles[static_cast<std::size_t>(c.Count - 1)];
  ws.Scan.Step = static_cast<float>(c.Step);
  ws.State.NoData = false;
  ws.Fit.FitLow = ws.Scan.FirstAngle;
  ws.Fit.FitHigh = ws.Scan.LastAngle;
  ws.Fit.NoRange = false;
  ws.Fit.SeparateAlpha2 = c.Doublet;
  ws.Fit.PeakCount = static_cast<int>(c.Peaks.size());
  for (std::size_t j = 0; j < c.Peaks.size(); ++j) {
    const TPeakTruth& p = c.Peaks[j];
    TPeak& s = ws.Fit.Peaks[j];
    const double w = 0.5 * (p.WhmLeft + p.WhmRight);
    s.Position = static_cast<float>(p.Position + 0.2 * w);
    s.Intensity = static_cast<float>(0.85 * p.Height);
    s.WhmLeft = s.WhmRight = static_cast<float>(1.25 * w);
    s.ExpoLeft = s.ExpoRight = 2.0f;
  }
  ws.Fit.Background = {0, 0, 0, static_cast<float>(c.Constant + c.Slope * c.First)};
}

}  // namespace oreval::synthetic
