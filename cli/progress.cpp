// The progress bar of a long series.
#include "cli/progress.h"

#include <algorithm>

#include "core/numtext.h"

namespace oreval::batch {

std::string ProgressText(std::size_t done, std::size_t total, double seconds) {
  constexpr std::size_t kBar = 24;
  const std::size_t filled = total ? std::min(kBar, done * kBar / total) : kBar;
  std::string text = "[" + std::string(filled, '#') + std::string(kBar - filled, '.') + "] " + std::to_string(done) +
                     "/" + std::to_string(total) + " frames";
  if (done > 0 && seconds > 0) {
    const double rate = static_cast<double>(done) / seconds;
    const auto left = static_cast<long>(static_cast<double>(total - std::min(done, total)) / rate + 0.5);
    text += CFormat("  %.1f/s  %ld:%02ld left", rate, left / 60, left % 60);
  }
  return text;
}

TProgressBar::TProgressBar(std::ostream& out, std::size_t total, bool enabled)
    : Out_(out), Total_(total), Enabled_(enabled), Start_(std::chrono::steady_clock::now()), Drawn_(Start_) {}

void TProgressBar::Update(std::size_t done) {
  if (!Enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (done < Total_ && now - Drawn_ < std::chrono::milliseconds(100)) return;
  Drawn_ = now;
  const std::string text = ProgressText(done, Total_, std::chrono::duration<double>(now - Start_).count());
  // Blanks over the end of a longer earlier line.
  Out_ << '\r' << text << std::string(Width_ > text.size() ? Width_ - text.size() : 0, ' ') << std::flush;
  Width_ = text.size();
}

void TProgressBar::Finish() {
  if (!Enabled_ || Width_ == 0) return;
  Out_ << '\r' << std::string(Width_, ' ') << '\r' << std::flush;
  Width_ = 0;
}

}  // namespace oreval::batch
