// Page conventions shared by every plot page.
#pragma once

namespace oreval {

// Plots are laid out in a 640 × 480 frame of plot units drawn on a 1920 × 1440 page.
inline constexpr double kPlotWidth = 640;
inline constexpr double kPlotHeight = 480;
inline constexpr double kPageWidth = 1920;
inline constexpr double kPageHeight = 1440;
inline constexpr double kPlotToPage = kPageWidth / kPlotWidth;

}  // namespace oreval
