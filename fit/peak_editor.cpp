// The peak editor's rules: set-up, read-back through the rows the entries are tied to, buttons, deletions.
#include "fit/peak_editor.h"

#include <algorithm>

#include "core/arith_fault.h"
#include "core/numtext.h"
#include "fit/param_layout.h"
#include "fit/profile_model.h"

namespace oreval {
namespace {

// Moves peak and background values between the fit model and the text fields of an editing dialog,
// and carries out its buttons. SetUp writes the model into the rows; ReadPeakDialog brings texts
// and refine marks back, finding each entry's text through EntryRows_. Command is the entry point
// for the buttons: toggles change the marks in the dialog model, while OK and deletion read the
// fields back and convert them to fit parameters. A floating-point fault in that conversion sets
// Faulted_, which CMEditPeaks reports once the dialog has run.
constexpr const char* kFieldFormats[kPeakColumns] = {"%7.3f", "%6.0f", "%6.0f", "%5.3f", "%2.3f",
                                                     "%2.3f", "%3.4f", "%3.4f", "%3.3f"};

// The nine displayed values of an entry, in column order.
float FieldValue(const TPeak& p, TPeakColumn column) {
  // The order must match both TPeakColumn and kFieldFormats, since the column number indexes all
  // of them.
  const float values[kPeakColumns] = {p.Position, p.Intensity, p.Area,      p.Fwhm,      p.WhmLeft,
                                      p.WhmRight, p.ExpoLeft,  p.ExpoRight, p.IntBreadth};
  return values[static_cast<std::size_t>(column)];
}

// The fields the read-back fills: the editable columns.
struct TReadField {
  TPeakColumn Column;
  float TPeak::*Member;
};
// Area, Fwhm and IntBreadth are displayed but left out here, so text in those fields does not
// reach the entry.
constexpr TReadField kReadFields[] = {
    {TPeakColumn::Position, &TPeak::Position}, {TPeakColumn::Intensity, &TPeak::Intensity},
    {TPeakColumn::WhmLeft, &TPeak::WhmLeft},   {TPeakColumn::WhmRight, &TPeak::WhmRight},
    {TPeakColumn::ExpoLeft, &TPeak::ExpoLeft}, {TPeakColumn::ExpoRight, &TPeak::ExpoRight},
};

// The refine flag of an entry behind each refine column.
using TRefineFlag = decltype(TPeak::RefinePosition);
// The position in this table is the index into a row's Refines, for showing the marks as well as
// for reading them back.
constexpr TRefineFlag TPeak::*kRefineFlags[kRefineColumns] = {&TPeak::RefinePosition, &TPeak::RefineIntensity,
                                                              &TPeak::RefineWhmLeft,  &TPeak::RefineWhmRight,
                                                              &TPeak::RefineExpoLeft, &TPeak::RefineExpoRight};

// Rows count from 1; a 0 in EntryRows_ marks an entry without a row and fails this test.
bool IsRow(int row) { return row >= 1 && row <= kPeakRows; }

// A field's number as atof reads it, from its first kPeakFieldLength characters.
double FieldNumber(const std::string& text) { return AtoF(std::string_view(text).substr(0, kPeakFieldLength)); }

}  // namespace

std::string PeakFieldText(TPeakColumn column, float value) {
  const auto c = static_cast<std::size_t>(column);
  // Zero shows as an empty field, which reads back as zero.
  if (value == 0 || c >= kPeakColumns) return {};
  // This text, not the stored float, is what a later read-back sees: %7.3f turns 28.45671 into
  // 28.457.
  return CFormat(kFieldFormats[c], static_cast<double>(value));
}

std::string BackgroundFieldText(float value) {
  if (value == 0) return {};
  return CFormat("%3.4f", static_cast<double>(value));
}

void TPeakEditor::SetUp() {
  TFitModel& fit = Ws_.Fit;
  // Entries past the count are reset first, so the unused rows below show empty fields and no old
  // peak stays behind.
  for (int e = std::max<int>(fit.PeakCount, 0); e < kPeakRows; ++e) fit.Peaks[static_cast<std::size_t>(e)] = TPeak{};

  for (int r = 1; r <= kPeakRows; ++r) {
    TPeak& peak = fit.Peaks[static_cast<std::size_t>(r - 1)];
    TPeakRowModel& row = Model_.Row(r);
    // Ties each entry to its own row again, which ends any shift left by a deletion.
    EntryRows_[static_cast<std::size_t>(r - 1)] = r;
    for (int c = 0; c < kPeakColumns; ++c) {
      const auto column = static_cast<TPeakColumn>(c);
      row.Field(column) = PeakFieldText(column, FieldValue(peak, column));
    }
    for (int c = 0; c < kRefineColumns; ++c) row.Refines[c] = peak.*kRefineFlags[c];
    // The rows in use look pressed; after a deletion the row that fell out of use is released again.
    row.Pressed = r <= fit.PeakCount;
  }
  for (std::size_t b = 0; b < kBackgroundTerms; ++b) {
    Model_.BackgroundFields[b] = BackgroundFieldText(fit.Background[b]);
    Model_.BackgroundRefines[b] = fit.BackgroundRefine[b];
  }
  Model_.OkText = kPeakOkText;
}

double TPeakEditor::Number(std::size_t e, TPeakColumn column) const {
  // An entry without a row reads as 0 in every column.
  const int row = e < EntryRows_.size() ? EntryRows_[e] : 0;
  if (!IsRow(row)) return 0;
  return FieldNumber(Model_.Row(row).Field(column));
}

void TPeakEditor::ReadPeakDialog() {
  TFitModel& fit = Ws_.Fit;
  for (std::size_t b = 0; b < kBackgroundTerms; ++b)
    fit.Background[b] = static_cast<float>(FieldNumber(Model_.BackgroundFields[b]));

  for (int e = 0; e < kPeakRows; ++e) {
    const auto entry = static_cast<std::size_t>(e);
    TPeak& p = fit.Peaks[entry];
    for (const TReadField& f : kReadFields) p.*(f.Member) = static_cast<float>(Number(entry, f.Column));
    // Entry 1 writes its position to index 8 and its height to 7. The loop runs over all rows, so
    // with two peaks the unused entry 2 writes to index 13, also the place of the first background
    // coefficient; the background may therefore enter Params only after this loop.
    fit.Params[static_cast<std::size_t>(PeakParamIndex(e, TPeakParam::Position))] = p.Position;
    fit.Params[static_cast<std::size_t>(PeakParamIndex(e, TPeakParam::Height))] = p.Intensity;
  }

  // The refine flags belong to the rows, whatever entry a deletion moved there.
  for (std::size_t e = 0; e < kPeakRows; ++e)
    for (std::size_t c = 0; c < kRefineColumns; ++c) fit.Peaks[e].*kRefineFlags[c] = Model_.Rows[e].Refines[c];
  for (std::size_t b = 0; b < kBackgroundTerms; ++b) fit.BackgroundRefine[b] = Model_.BackgroundRefines[b];
}

std::string TPeakEditor::CheckFields() const {
  // A negative half width would be squared into a valid-looking width parameter, and an exponent outside the
  // limits makes every trial step fail: the fit would report success with the starting values. A zero keeps
  // its arithmetic-fault message.
  const float minimum = Ws_.Settings.MinimumPearsonExponent;
  // Works on the field texts and changes nothing, so a refusal leaves the workspace as it was.
  // Only peaks in use are tested, and the first one at fault ends the search.
  for (int e = 0; e < std::min<int>(Ws_.Fit.PeakCount, kPeakRows); ++e) {
    const auto entry = static_cast<std::size_t>(e);
    const std::pair<TPeakColumn, const char*> widths[] = {{TPeakColumn::WhmLeft, "WHMLeft"},
                                                          {TPeakColumn::WhmRight, "WHMRight"}};
    for (const auto& [column, name] : widths)
      if (Number(entry, column) < 0)
        return CFormat("%s of peak %d is negative.\nHalf widths must be positive!", name, e + 1);
    const std::pair<TPeakColumn, const char*> exponents[] = {{TPeakColumn::ExpoLeft, "Expo_left"},
                                                             {TPeakColumn::ExpoRight, "Expo_r"}};
    for (const auto& [column, name] : exponents) {
      const double m = Number(entry, column);
      // With a minimum of 0.8, entries of 0.5 and 120 are refused while 0 passes on to the
      // conversion.
      if (m != 0 && (m < minimum || m > kMaximumExponent))
        return CFormat("%s of peak %d is %g.\nExponents must lie between %g and %g!", name, e + 1, m,
                       static_cast<double>(minimum), static_cast<double>(kMaximumExponent));
    }
  }
  return {};
}

bool TPeakEditor::ReadAndConvert() {
  // Flags raised by earlier work would otherwise be blamed on these fields.
  ClearFloatingPointFlags();
  ReadPeakDialog();
  PeaksToParams(Ws_);
  try {
    CheckFloatingPoint();
  } catch (const ArithmeticFault&) {
    // Cleared again so that the next check elsewhere does not report the same fault. The values
    // read are already in the workspace at this point.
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
    // Moves the later entries down together with their row numbers, while the texts stay where
    // they are. Deleting peak 2 of 4 leaves the entries tied to rows 1, 3, 4 and 5, so the
    // read-back fetches each peak's text from its old row.
    for (int k = p; k <= count; ++k) {
      fit.Peaks[static_cast<std::size_t>(k - 1)] = fit.Peaks[static_cast<std::size_t>(k)];
      EntryRows_[static_cast<std::size_t>(k - 1)] = EntryRows_[static_cast<std::size_t>(k)];
    }
    // Entries from the old count onwards lose their row, so the read-back fills them with zeros.
    for (int k = count; k < kPeakRows; ++k) {
      fit.Peaks[static_cast<std::size_t>(k)] = TPeak{};
      EntryRows_[static_cast<std::size_t>(k)] = 0;
    }
    fit.PeakCount = count - 1;
  } else if (p == count) {
    // For the last peak lowering the count is enough, as SetUp clears the entry afterwards. A row
    // beyond the count deletes nothing.
    fit.PeakCount = count - 1;
  }
}

TPeakCommandResult TPeakEditor::Command(const TPeakCommand& command) {
  const bool rowCommand = command.Kind == TPeakCommandKind::DeletePeak ||
                          command.Kind == TPeakCommandKind::ToggleRefine || command.Kind == TPeakCommandKind::ToggleRow;
  // Rejects a bad row before it is used as an index; the other commands do not look at Row.
  if (rowCommand && !IsRow(command.Row)) return TPeakCommandResult::None;
  switch (command.Kind) {
    case TPeakCommandKind::DeletePeak:
      // The order is essential: the deletion shifts EntryRows_, the read-back uses the shifted
      // table to save edits not yet taken over, and SetUp then rewrites the rows and resets the
      // table. After a fault SetUp is skipped.
      DeletePeak(command.Row);
      if (!ReadAndConvert()) return TPeakCommandResult::Fault;
      SetUp();
      return TPeakCommandResult::Refresh;
    case TPeakCommandKind::ToggleRefine: {
      bool& mark = Model_.Row(command.Row).Refine(command.Column);
      mark = !mark;
      return TPeakCommandResult::None;
    }
    case TPeakCommandKind::ToggleBackgroundRefine:
      if (command.Term >= 0 && command.Term < kBackgroundTerms) {
        bool& mark = Model_.BackgroundRefines[static_cast<std::size_t>(command.Term)];
        mark = !mark;
      }
      return TPeakCommandResult::None;
    case TPeakCommandKind::ToggleRow: {
      // The new state comes from RowToggle, not from Pressed, which SetUp derives from the peak
      // count. RowToggle lies in the workspace and so outlasts this editor.
      bool& toggle = Ws_.Fit.RowToggle[static_cast<std::size_t>(command.Row - 1)];
      toggle = !toggle;
      const bool on = toggle;
      TPeakRowModel& row = Model_.Row(command.Row);
      row.Refines.fill(on);
      row.Pressed = on;
      return TPeakCommandResult::None;
    }
    case TPeakCommandKind::Ok:
      // Checked before anything is read back, so a refused OK keeps the dialog open with its texts
      // untouched. Each OK replaces the previous refusal text, which is kept even when there is no
      // platform to show it.
      Refusal_ = CheckFields();
      if (!Refusal_.empty()) {
        if (Platform_) Platform_->Message(Refusal_, kPeakRefusedCaption, TMsgIcon::Stop, true);
        return TPeakCommandResult::None;
      }
      if (!ReadAndConvert()) return TPeakCommandResult::Fault;
      Accepted_ = true;
      return TPeakCommandResult::Close;
    case TPeakCommandKind::ColumnAll:
      // Covers unused rows as well, as do the two lock commands below.
      for (TPeakRowModel& row : Model_.Rows) row.Refine(command.Column) = command.On;
      return TPeakCommandResult::None;
    case TPeakCommandKind::UnlockAll:
    case TPeakCommandKind::LockAll: {
      const bool unlock = command.Kind == TPeakCommandKind::UnlockAll;
      for (TPeakRowModel& row : Model_.Rows) {
        row.Refines.fill(unlock);
        row.Pressed = unlock;
      }
      return TPeakCommandResult::None;
    }
  }
  return TPeakCommandResult::None;
}

void CMEditPeaks(Workspace& ws, Platform& platform, const TPeakDialogRunner& run) {
  TPeakEditor editor(ws, &platform);
  editor.SetUp();
  // The editor lives only for this call, so the runner must not keep a reference to it. Without a
  // runner the fields are set up and nothing is edited.
  if (run) run(editor);
  // Reported after the runner returns, so a Fault result only has to end the dialog.
  if (editor.Faulted()) platform.Message(kPeakFaultText, kPeakFaultCaption, TMsgIcon::Stop, true);
  platform.Repaint();
}

}  // namespace oreval
