// The peak editor's window: widgets follow the editor's model under their control ids; OK, deletions and faults.
#include "ui/peak_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using namespace peakdlg;

struct PeakDialogTest : ::testing::Test {
  Workspace ws;
  void SetUp() override {
    ws.Fit.PeakCount = 2;
    for (int k = 0; k < 2; ++k) {
      TPeak& p = ws.Fit.Peaks[k];
      p.Position = 30.0f + static_cast<float>(k);
      p.Intensity = 500;
      p.Area = 42;
      p.WhmLeft = p.WhmRight = 0.2f;
      p.ExpoLeft = p.ExpoRight = 1.5f;
      p.RefinePosition = 1;
    }
  }
  static QLineEdit* Edit(TPeakDialog& d, int id) { return qobject_cast<QLineEdit*>(d.Control(id)); }
  static QAbstractButton* Button(TPeakDialog& d, int id) { return qobject_cast<QAbstractButton*>(d.Control(id)); }
};

TEST_F(PeakDialogTest, ShowsTheEditorsStateAndReadsBackOnOk) {
  TPeakEditor editor(ws);
  editor.SetUp();
  TPeakDialog dialog(editor);
  EXPECT_EQ(dialog.windowTitle(), "Peak Parameters");
  EXPECT_EQ(Button(dialog, kOk)->text(), " Okay ");
  EXPECT_EQ(Edit(dialog, 671)->text(), " 30.000");
  EXPECT_EQ(Edit(dialog, 671)->maxLength(), 19);
  EXPECT_EQ(qobject_cast<QLabel*>(dialog.Control(673))->text(), "    42");
  EXPECT_EQ(Edit(dialog, 689)->text(), "");  // row 3 unused
  EXPECT_TRUE(Button(dialog, 601)->isChecked());
  EXPECT_TRUE(Button(dialog, 662)->isChecked());
  EXPECT_FALSE(Button(dialog, 663)->isChecked());
  for (int id : {660, 670, 774, 791, 810, 811, 909}) EXPECT_NE(dialog.Control(id), nullptr) << id;

  Edit(dialog, 680)->setText("31.75");
  Button(dialog, 607)->click();  // row 2 position refine: off
  Button(dialog, kOk)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].Position, 31.75f);
  EXPECT_EQ(ws.Fit.Peaks[1].RefinePosition, 0);
  EXPECT_EQ(ws.Fit.Peaks[0].RefinePosition, 1);
}

TEST_F(PeakDialogTest, RowButtonAndDeletionUpdateTheWidgets) {
  TPeakEditor editor(ws);
  editor.SetUp();
  TPeakDialog dialog(editor);
  Button(dialog, 661)->click();
  for (int id = 601; id <= 606; ++id) EXPECT_FALSE(Button(dialog, id)->isChecked()) << id;
  EXPECT_FALSE(Button(dialog, 661)->isChecked());

  Edit(dialog, 680)->setText("33.5");
  Button(dialog, 900)->click();  // delete peak 1: peak 2 moves up with the value typed for it
  EXPECT_EQ(ws.Fit.PeakCount, 1);
  EXPECT_EQ(Edit(dialog, 671)->text(), " 33.500");
  EXPECT_EQ(Edit(dialog, 680)->text(), "");
}

// Each control id reaches the row, column or term it stands for.
TEST_F(PeakDialogTest, ControlIdsReachTheirRowsColumnsAndTerms) {
  TPeakEditor editor(ws);
  editor.SetUp();
  TPeakDialog dialog(editor);
  const TPeakEditorModel& m = editor.Model();

  Button(dialog, 660)->click();
  EXPECT_TRUE(m.Row(10).Refine(TRefineColumn::ExpoRight));
  EXPECT_TRUE(Button(dialog, 660)->isChecked());
  Button(dialog, 614)->click();
  EXPECT_TRUE(m.Row(3).Refine(TRefineColumn::Height));
  Button(dialog, 773)->click();
  EXPECT_FALSE(m.BackgroundRefines[2]);
  EXPECT_FALSE(Button(dialog, 773)->isChecked());

  Button(dialog, 788)->click();  // "+" of the left exponents
  for (int r = 1; r <= 10; ++r) EXPECT_TRUE(Button(dialog, RefineId(r, TRefineColumn::ExpoLeft))->isChecked()) << r;
  Button(dialog, 783)->click();  // "-" of the heights
  for (const TPeakRowModel& row : m.Rows) EXPECT_FALSE(row.Refine(TRefineColumn::Height));

  Button(dialog, kLockAll)->click();
  for (int id = 601; id <= 670; ++id) EXPECT_FALSE(Button(dialog, id)->isChecked()) << id;
  EXPECT_TRUE(Button(dialog, 774)->isChecked());  // the background terms are left alone
  Button(dialog, kUnlockAll)->click();
  for (int id = 601; id <= 670; ++id) EXPECT_TRUE(Button(dialog, id)->isChecked()) << id;

  EXPECT_EQ(FieldId(2, TPeakColumn::ExpoRight), 687);
  Edit(dialog, 687)->setText("2.5");
  Edit(dialog, 763)->setText("4.5");
  Button(dialog, 909)->click();  // peak 10 of 2: nothing deleted, the dialog set up again from the read values
  EXPECT_EQ(ws.Fit.PeakCount, 2);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].ExpoRight, 2.5f);
  EXPECT_FLOAT_EQ(ws.Fit.Background[2], 4.5f);
  EXPECT_EQ(Edit(dialog, 687)->text(), "2.5000");
}

TEST_F(PeakDialogTest, AFaultClosesTheDialog) {
  TPeakEditor editor(ws);
  editor.SetUp();
  TPeakDialog dialog(editor);
  Edit(dialog, 677)->setText("0");  // left exponent of a peak in use
  Button(dialog, kOk)->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(editor.Faulted());
}

// A refused OK keeps the dialog open with the typed text, so the user can correct the named field.
TEST_F(PeakDialogTest, ARefusedOkKeepsTheDialogOpen) {
  testing::ScriptedPlatform platform;
  TPeakEditor editor(ws, &platform);
  editor.SetUp();
  TPeakDialog dialog(editor);
  Edit(dialog, 685)->setText("-0.2");  // right half width of peak 2
  Button(dialog, kOk)->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(editor.Accepted());
  EXPECT_EQ(Edit(dialog, 685)->text(), "-0.2");
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, "WHMRight of peak 2 is negative.\nHalf widths must be positive!");
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].WhmRight, 0.2f);
  Edit(dialog, 685)->setText("0.25");
  Button(dialog, kOk)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].WhmRight, 0.25f);
}

}  // namespace
}  // namespace oreval
