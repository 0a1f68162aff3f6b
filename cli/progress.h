// A one-line progress bar on a terminal: frames done of the total, the rate and the time left.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace oreval::batch {

// The bar's text for done of total after seconds: "[####......] 120/1000 frames  85.2/s  0:10 left".
std::string ProgressText(std::size_t done, std::size_t total, double seconds);

class TProgressBar {
 public:
  // Draws nothing unless enabled (standard error is a terminal).
  TProgressBar(std::ostream& out, std::size_t total, bool enabled);
  // Redraws at most ten times a second, and always for the last frame.
  void Update(std::size_t done);
  // Clears the line so that messages after it start at its beginning.
  void Finish();

 private:
  std::ostream& Out_;
  std::size_t Total_;
  bool Enabled_;
  std::chrono::steady_clock::time_point Start_, Drawn_;
  std::size_t Width_ = 0;
};

}  // namespace oreval::batch
