// Workspace construction, the peak record layout and the status prompt padding.
#include "core/workspace.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/little_endian.h"

namespace oreval {
namespace {

// One row per field of the 86-byte peak record: offset and member.
struct FloatField {
  std::size_t Offset;
  float TPeak::*Member;
};
struct FlagField {
  std::size_t Offset;
  bool TPeak::*Member;
};

constexpr FloatField kFloatFields[] = {
    {0, &TPeak::Position},    {10, &TPeak::Intensity}, {20, &TPeak::Area},      {26, &TPeak::Fwhm},
    {32, &TPeak::WhmLeft},    {42, &TPeak::WhmRight},  {52, &TPeak::ExpoLeft},  {62, &TPeak::ExpoRight},
    {72, &TPeak::IntBreadth}, {78, &TPeak::BetaLeft},  {82, &TPeak::BetaRight},
};
constexpr FlagField kFlagFields[] = {
    {4, &TPeak::RefinePosition},  {14, &TPeak::RefineIntensity}, {40, &TPeak::RefineWhmLeft},
    {46, &TPeak::RefineWhmRight}, {56, &TPeak::RefineExpoLeft},  {66, &TPeak::RefineExpoRight},
};

// Fifteen 16-bit slots of the record carry, for entries 0..9, the control ids of the entry's row in the peak
// editor (its nine fields, then its six refine buttons): First + Stride × entry. They belong to the file layout
// only: a written file holds them whether or not the editor ran, and readers ignore them.
struct TRowSlot {
  std::size_t Offset;
  int First;
  int Stride;
};
constexpr TRowSlot kRowSlots[] = {
    {6, 671, 9},  {16, 672, 9}, {24, 673, 9}, {30, 674, 9}, {36, 675, 9}, {48, 676, 9}, {58, 677, 9}, {68, 678, 9},
    {76, 679, 9}, {8, 601, 6},  {18, 602, 6}, {38, 603, 6}, {50, 604, 6}, {60, 605, 6}, {70, 606, 6},
};

}  // namespace

TPeakRecord PeakToRecord(const TPeak& peak, int entry) {
  TPeakRecord record{};
  for (const auto& f : kFloatFields) PutFloatLE(record.data() + f.Offset, peak.*(f.Member));
  for (const auto& f : kFlagFields) PutInt16LE(record.data() + f.Offset, peak.*(f.Member) ? 1 : 0);
  if (entry >= 0 && entry < kMaxPeaks)
    for (const auto& s : kRowSlots)
      PutInt16LE(record.data() + s.Offset, static_cast<int16_t>(s.First + s.Stride * entry));
  return record;
}

TPeak PeakFromRecord(const uint8_t* record) {
  TPeak peak;
  for (const auto& f : kFloatFields) peak.*(f.Member) = GetFloatLE(record + f.Offset);
  for (const auto& f : kFlagFields) peak.*(f.Member) = GetInt16LE(record + f.Offset) == 1;
  return peak;
}

TPointRange ScanPoints(const TScan& scan) {
  const int capacity = static_cast<int>(std::min(scan.Angles.size(), scan.Intensities.size()));
  return {0, std::clamp<int>(scan.Count, 0, capacity)};
}

std::string PaddedStatus(const std::string& prompt, std::size_t width) {
  std::string text = prompt;
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void RefreshStatusPrompt(Workspace& ws) {
  if (ws.State.PickingRange || ws.State.PickingPeaks) return;
  const std::string& now = ws.State.StatusText;
  const auto showing = [&](const char* prompt) { return now == PaddedStatus(prompt); };
  const bool standing = showing(kPromptLoad) || showing(kPromptDefineRange) || showing(kPromptSelectPeaks) ||
                        showing(kPromptStartFit) || showing(kPromptUnzoom) || showing(kPromptFitDone);
  if (!standing) return;
  const char* prompt = nullptr;
  if (ws.State.NoData)
    prompt = kPromptLoad;
  else if (ws.Fit.NoRange)
    prompt = kPromptDefineRange;
  else if (ws.Fit.PeakCount <= 0)
    prompt = kPromptSelectPeaks;
  else if (showing(kPromptStartFit) || showing(kPromptFitDone))
    return;
  else  // peaks with fitted widths are a fit's results (a finished or a restored fit)
    prompt = ws.Fit.Peaks[0].Fwhm > 0 ? kPromptFitDone : kPromptStartFit;
  ws.State.StatusText = PaddedStatus(prompt);
}

Workspace::Workspace() {
  State.StatusText = PaddedStatus(kPromptLoad);
  // The main window's constructor refines every parameter of every peak entry by default.
  for (int i = 0; i < kMaxPeaks; ++i) {
    TPeak& p = Fit.Peaks[i];
    p.RefinePosition = p.RefineIntensity = p.RefineWhmLeft = p.RefineWhmRight = true;
    p.RefineExpoLeft = p.RefineExpoRight = true;
  }
}

namespace {
constexpr std::pair<TWeighting, const char*> kWeightingNames[] = {
    {TWeighting::Poisson, "poisson"}, {TWeighting::Counts, "counts"}, {TWeighting::Unit, "unit"}};
}  // namespace

const char* WeightingName(TWeighting weighting) {
  for (const auto& [w, name] : kWeightingNames)
    if (w == weighting) return name;
  return "poisson";
}

std::optional<TWeighting> WeightingFromName(std::string_view name) {
  for (const auto& [w, known] : kWeightingNames) {
    const std::string_view k(known);
    if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        }))
      return w;
  }
  return std::nullopt;
}

}  // namespace oreval
