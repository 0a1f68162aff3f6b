// The undo record of the intensity corrections.
#include "treatment/correction_undo.h"

#include <algorithm>
#include <cstring>

#include "core/commands.h"

namespace oreval {

namespace {

// Entries 0..Count, bounded by the arrays.
std::size_t SnapshotLength(const Workspace& ws) {
  // Entry 0 counts too, so a Count of 5 gives 6 values, or 4 if the array holds only 4; a Count of
  // 0 or less still gives entry 0.
  const std::size_t count = ws.Scan.Count > 0 ? static_cast<std::size_t>(ws.Scan.Count) + 1 : 1;
  return std::min(count, ws.Scan.Intensities.size());
}

std::vector<float> Snapshot(const Workspace& ws) {
  const auto& in = ws.Scan.Intensities;
  return std::vector<float>(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(SnapshotLength(ws)));
}

// Bitwise, so that a NaN left by a correction still matches itself.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace

// Must run before the first intensity changes, because it copies the current values. The record
// stays invalid until EndCorrection, so a correction that stops halfway offers no undo.
void BeginCorrection(Workspace& ws, bool restoresPeaks, bool adjustsDisplay) {
  TCorrectionUndo& undo = ws.CorrectionUndo;
  undo.Valid = false;
  undo.RestoresPeaks = restoresPeaks;
  undo.AdjustsDisplay = adjustsDisplay;
  undo.Path = ws.Scan.Path;
  undo.Count = ws.Scan.Count;
  undo.Before = Snapshot(ws);
  undo.After.clear();
  undo.Peaks = ws.Fit.Peaks;
  undo.PeakCount = ws.Fit.PeakCount;
}

void EndCorrection(Workspace& ws, Platform& platform) {
  TCorrectionUndo& undo = ws.CorrectionUndo;
  undo.After = Snapshot(ws);
  // A Count that changed during the correction would leave Before and After covering different
  // ranges, so such a record is never offered.
  undo.Valid = !ws.State.NoData && undo.Count == ws.Scan.Count;
  UpdateUndoCorrectionMenu(ws, platform);
}

bool CanUndoCorrection(const Workspace& ws) {
  const TCorrectionUndo& undo = ws.CorrectionUndo;
  // Path and Count are compared first because they are cheap; the last test copies the intensities
  // and fails once any later step has altered one of them.
  return undo.Valid && !ws.State.NoData && undo.Count == ws.Scan.Count && undo.Path == ws.Scan.Path &&
         SameBits(undo.After, Snapshot(ws));
}

void ClearCorrectionUndo(Workspace& ws) { ws.CorrectionUndo = TCorrectionUndo{}; }

void UpdateUndoCorrectionMenu(const Workspace& ws, Platform& platform) {
  platform.SetMenuEnabled(cmd::kUndoCorrection, CanUndoCorrection(ws));
}

void CMUndoCorrection(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  if (!CanUndoCorrection(ws)) {
    // The data may have changed since the item was enabled, so its state is refreshed here.
    UpdateUndoCorrectionMenu(ws, platform);
    return;
  }
  TCorrectionUndo& undo = ws.CorrectionUndo;
  std::copy(undo.Before.begin(), undo.Before.end(), ws.Scan.Intensities.begin());
  if (undo.RestoresPeaks) {
    ws.Fit.Peaks = undo.Peaks;
    ws.Fit.PeakCount = undo.PeakCount;
  }
  // Read before the clear, which resets the record that undo refers to.
  const bool adjustsDisplay = undo.AdjustsDisplay;
  ClearCorrectionUndo(ws);
  UpdateUndoCorrectionMenu(ws, platform);
  if (adjustsDisplay && adjust) {
    adjust();
  } else {
    platform.Repaint();
  }
}

}  // namespace oreval
