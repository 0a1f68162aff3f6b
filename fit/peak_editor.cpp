// The peak editor's rules: set-up, read-back through the ids stored in the entries, buttons, deletions.
#include "fit/peak_editor.h"

#include <algorithm>

#include "core/arith_fault.h"
#include "core/numtext.h"
#include "fit/param_layout.h"
#include "fit/profile_model.h"

namespace oreval {

using namespace peakdlg;

namespace {

constexpr const char* kFieldFormats[kFieldsPerRow] = {"%7.3f", "%6.0f", "%6.0f", "%5.3f", "%2.3f",
                                                      "%2.3f", "%3.4f", "%3.4f", "%3.3f"};

const std::string kEmpty;

// The nine displayed values and the six refine flags of an entry, in column order.
float FieldValue(const TPeak& p, int column) {
  const float values[kFieldsPerRow] = {p.Position, p.Intensity, p.Area,      p.Fwhm,      p.WhmLeft,
                                       p.WhmRight, p.ExpoLeft,  p.ExpoRight, p.IntBreadth};
  return values[column];
}

int16_t* FieldIds(TPeak& p, int column) {
  int16_t* ids[kFieldsPerRow] = {&p.PositionEditId, &p.IntensityEditId, &p.AreaEditId,
                                 &p.FwhmEditId,     &p.WhmLeftEditId,   &p.WhmRightEditId,
                                 &p.ExpoLeftEditId, &p.ExpoRightEditId, &p.IntBreadthEditId};
  return ids[column];
}

int16_t* ButtonIds(TPeak& p, int column) {
  int16_t* ids[6] = {&p.PositionButtonId, &p.IntensityButtonId, &p.WhmLeftButtonId,
                     &p.WhmRightButtonId, &p.ExpoLeftButtonId,  &p.ExpoRightButtonId};
  return ids[column];
}

bool* RefineFlags(TPeak& p, int column) {
  bool* flags[6] = {&p.RefinePosition, &p.RefineIntensity, &p.RefineWhmLeft,
                    &p.RefineWhmRight, &p.RefineExpoLeft,  &p.RefineExpoRight};
  return flags[column];
}

bool IsRefineButton(int id) {
  return (id >= kFirstRefine && id <= kLastRefine) || (id >= kFirstBackgroundRefine && id < kFirstBackgroundRefine + 4);
}

}  // namespace

std::string PeakFieldText(int column, float value) {
  if (value == 0 || column < 0 || column >= kFieldsPerRow) return {};
  return CFormat(kFieldFormats[column], static_cast<double>(value));
}

std::string BackgroundFieldText(float value) {
  if (value == 0) return {};
  return CFormat("%3.4f", static_cast<double>(value));
}

void TPeakEditor::SetUp() {
  TFitModel& fit = Ws_.Fit;
  for (int e = std::max<int>(fit.PeakCount, 0); e < kRows; ++e) fit.Peaks[static_cast<std::size_t>(e)] = TPeak{};

  for (int e = 0; e < kRows; ++e) {
    TPeak& peak = fit.Peaks[static_cast<std::size_t>(e)];
    for (int c = 0; c < kFieldsPerRow; ++c) {
      const int id = FieldId(e + 1, c);
      *FieldIds(peak, c) = static_cast<int16_t>(id);
      Texts_[id] = PeakFieldText(c, FieldValue(peak, c));
    }
  }
  for (int b = 0; b < 4; ++b)
    Texts_[kFirstBackground + b] = BackgroundFieldText(fit.Background[static_cast<std::size_t>(b)]);

  for (int e = 0; e < kRows; ++e) {
    TPeak& peak = fit.Peaks[static_cast<std::size_t>(e)];
    for (int c = 0; c < 6; ++c) {
      const int id = RefineId(e + 1, c);
      *ButtonIds(peak, c) = static_cast<int16_t>(id);
      Checks_[id] = *RefineFlags(peak, c) == 1;
    }
  }
  for (int b = 0; b < 4; ++b)
    Checks_[kFirstBackgroundRefine + b] = fit.BackgroundRefine[static_cast<std::size_t>(b)] == 1;

  // The rows in use look pressed; after a deletion the row that fell out of use is released again.
  for (int r = 0; r < kRows; ++r) Pressed_[r] = r < fit.PeakCount;
  OkText_ = kOkText;
}

const std::string& TPeakEditor::Text(int id) const {
  const auto it = Texts_.find(id);
  return it == Texts_.end() ? kEmpty : it->second;
}

void TPeakEditor::SetText(int id, const std::string& text) { Texts_[id] = text; }

bool TPeakEditor::Checked(int id) const {
  const auto it = Checks_.find(id);
  return it != Checks_.end() && it->second;
}

void TPeakEditor::SetChecked(int id, bool checked) { Checks_[id] = checked; }

bool TPeakEditor::RowPressed(int row) const { return row >= 1 && row <= kRows && Pressed_[row - 1]; }

double TPeakEditor::Number(int id) const {
  if (id == 0) return 0;
  return AtoF(std::string_view(Text(id)).substr(0, kFieldLength));
}

void TPeakEditor::ReadPeakDialog() {
  TFitModel& fit = Ws_.Fit;
  for (int b = 0; b < 4; ++b)
    fit.Background[static_cast<std::size_t>(b)] = static_cast<float>(Number(kFirstBackground + b));

  for (int e = 0; e < kRows; ++e) {
    TPeak& p = fit.Peaks[static_cast<std::size_t>(e)];
    p.Position = static_cast<float>(Number(p.PositionEditId));
    p.Intensity = static_cast<float>(Number(p.IntensityEditId));
    p.WhmLeft = static_cast<float>(Number(p.WhmLeftEditId));
    p.WhmRight = static_cast<float>(Number(p.WhmRightEditId));
    p.ExpoLeft = static_cast<float>(Number(p.ExpoLeftEditId));
    p.ExpoRight = static_cast<float>(Number(p.ExpoRightEditId));
    fit.Params[static_cast<std::size_t>(PeakParamIndex(e, TPeakParam::Position))] = p.Position;
    fit.Params[static_cast<std::size_t>(PeakParamIndex(e, TPeakParam::Height))] = p.Intensity;
  }

  // The refine flags belong to the rows, whatever entry a deletion moved there.
  for (int e = 0; e < kRows; ++e)
    for (int c = 0; c < 6; ++c)
      *RefineFlags(fit.Peaks[static_cast<std::size_t>(e)], c) = Checked(RefineId(e + 1, c)) ? 1 : 0;
  for (int b = 0; b < 4; ++b)
    fit.BackgroundRefine[static_cast<std::size_t>(b)] = Checked(kFirstBackgroundRefine + b) ? 1 : 0;
}

std::string TPeakEditor::CheckFields() const {
  // A negative half width would be squared into a valid-looking width parameter, and an exponent outside the
  // limits makes every trial step fail: the fit would report success with the starting values. A zero keeps
  // its arithmetic-fault message.
  const TFitModel& fit = Ws_.Fit;
  const float minimum = Ws_.Settings.MinimumPearsonExponent;
  for (int e = 0; e < std::min<int>(fit.PeakCount, kRows); ++e) {
    const TPeak& p = fit.Peaks[static_cast<std::size_t>(e)];
    const std::pair<int16_t, const char*> widths[] = {{p.WhmLeftEditId, "WHMLeft"}, {p.WhmRightEditId, "WHMRight"}};
    for (const auto& [id, name] : widths)
      if (Number(id) < 0) return CFormat("%s of peak %d is negative.\nHalf widths must be positive!", name, e + 1);
    const std::pair<int16_t, const char*> exponents[] = {{p.ExpoLeftEditId, "Expo_left"},
                                                         {p.ExpoRightEditId, "Expo_r"}};
    for (const auto& [id, name] : exponents) {
      const double m = Number(id);
      if (m != 0 && (m < minimum || m > kMaximumExponent))
        return CFormat("%s of peak %d is %g.\nExponents must lie between %g and %g!", name, e + 1, m,
                       static_cast<double>(minimum), static_cast<double>(kMaximumExponent));
    }
  }
  return {};
}

bool TPeakEditor::ReadAndConvert() {
  ClearFloatingPointFlags();
  ReadPeakDialog();
  PeaksToParams(Ws_);
  try {
    CheckFloatingPoint();
  } catch (const ArithmeticFault&) {
    ClearFloatingPointFlags();
    Faulted_ = true;
    return false;
  }
  return true;
}

void TPeakEditor::DeletePeak(int p) {
  TFitModel& fit = Ws_.Fit;
  const int count = std::min<int>(fit.PeakCount, kMaxPeaks);
  if (p < count) {
    for (int k = p; k <= count; ++k)
      fit.Peaks[static_cast<std::size_t>(k - 1)] = fit.Peaks[static_cast<std::size_t>(k)];
    for (int k = count; k < kRows; ++k) fit.Peaks[static_cast<std::size_t>(k)] = TPeak{};
    fit.PeakCount = static_cast<int16_t>(count - 1);
  } else if (p == count) {
    fit.PeakCount = static_cast<int16_t>(count - 1);
  }
}

TPeakCommandResult TPeakEditor::Command(int id) {
  if (id >= kFirstDelete && id < kFirstDelete + kRows) {
    DeletePeak(id - kFirstDelete + 1);
    if (!ReadAndConvert()) return TPeakCommandResult::Fault;
    SetUp();
    return TPeakCommandResult::Refresh;
  }
  if (IsRefineButton(id)) {
    Checks_[id] = !Checked(id);
    return TPeakCommandResult::None;
  }
  if (id >= kFirstRowButton && id < kFirstRowButton + kRows) {
    const int row = id - kFirstRowButton + 1;
    bool& toggle = Ws_.Fit.RowToggle[static_cast<std::size_t>(row - 1)];
    toggle = toggle == 1 ? 0 : 1;
    for (int c = 0; c < 6; ++c) Checks_[RefineId(row, c)] = toggle == 1;
    Pressed_[row - 1] = toggle == 1;
    return TPeakCommandResult::None;
  }
  if (id == kOk) {
    Refusal_ = CheckFields();
    if (!Refusal_.empty()) {
      if (Platform_) Platform_->Message(Refusal_, kRefusedCaption, TMsgIcon::Stop, true);
      return TPeakCommandResult::None;
    }
    if (!ReadAndConvert()) return TPeakCommandResult::Fault;
    Accepted_ = true;
    return TPeakCommandResult::Close;
  }
  if (id >= kFirstColumnButton && id < kFirstColumnButton + 12) {
    const int column = (id - kFirstColumnButton) / 2;
    const bool check = (id - kFirstColumnButton) % 2 == 0;
    for (int row = 1; row <= kRows; ++row) Checks_[RefineId(row, column)] = check;
    return TPeakCommandResult::None;
  }
  if (id == kUnlockAll || id == kLockAll) {
    const bool unlock = id == kUnlockAll;
    for (int b = kFirstRefine; b <= kLastRefine; ++b) Checks_[b] = unlock;
    for (bool& pressed : Pressed_) pressed = unlock;
    return TPeakCommandResult::None;
  }
  return TPeakCommandResult::None;
}

void CMEditPeaks(Workspace& ws, Platform& platform, const TPeakDialogRunner& run) {
  TPeakEditor editor(ws, &platform);
  editor.SetUp();
  if (run) run(editor);
  if (editor.Faulted()) platform.Message(kFaultText, kFaultCaption, TMsgIcon::Stop, true);
  platform.Repaint();
}

}  // namespace oreval
