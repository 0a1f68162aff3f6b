// The toolbar's buttons and its press / release behaviour.
#include "display/toolbar_model.h"

#include <gtest/gtest.h>

namespace oreval {
namespace {

// Client x in the middle of button k.
int Over(int k) { return 1 + 35 * (k - 1) + 16; }

TEST(ToolbarModel, ButtonsMapToTheirCommandsPicturesAndHints) {
  const int commands[] = {2, 204, 203, 202, 4, 110, 105, 101};
  const auto buttons = ToolbarButtons();
  ASSERT_EQ(buttons.size(), 8u);
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ToolbarCommand(k), commands[k - 1]);
    EXPECT_EQ(buttons[k - 1].PressedPicture, buttons[k - 1].RaisedPicture + 2000);
    EXPECT_EQ(ToolbarButtonAt(Over(k)), k);
  }
  EXPECT_STREQ(buttons[2].Hint, "Select peaks to fit");
  // Numbers just outside 1 to 8 yield 0, meaning no command.
  EXPECT_EQ(ToolbarCommand(0), 0);
  EXPECT_EQ(ToolbarCommand(9), 0);
  // Buttons are 35 pixels wide and touch: button 1 covers x = 0 to 34, button 8 covers 245 to 279.
  EXPECT_EQ(ToolbarButtonAt(34), 1);
  EXPECT_EQ(ToolbarButtonAt(35), 2);
  EXPECT_EQ(ToolbarButtonAt(279), 8);
  EXPECT_EQ(ToolbarButtonAt(280), 0);  // right of the eighth button: nothing
}

TEST(ToolbarModel, PressAndReleaseOverTheSameButtonSendsIt) {
  TToolbarModel bar;
  bar.Press(Over(2));
  EXPECT_TRUE(bar.DrawnPressed(2));
  // Release reports the button number, not its command, and 0 for nothing sent.
  EXPECT_EQ(bar.Release(Over(2)), 2);
  EXPECT_FALSE(bar.DrawnPressed(2));
  EXPECT_EQ(bar.Held(), 0);
}

TEST(ToolbarModel, ReleaseOverAnotherButtonSendsNothing) {
  TToolbarModel bar;
  bar.Press(Over(3));
  bar.Move(Over(4));
  EXPECT_FALSE(bar.DrawnPressed(3));
  EXPECT_FALSE(bar.DrawnPressed(4));
  // The caption follows the pointer to button 4, while button 3 stays the held one and is drawn
  // pressed again on return.
  EXPECT_EQ(bar.Caption(), "Start fit!");
  bar.Move(Over(3));
  EXPECT_TRUE(bar.DrawnPressed(3));
  bar.Move(Over(4));
  EXPECT_EQ(bar.Release(Over(4)), 0);
  for (int k = 1; k <= 8; ++k) EXPECT_FALSE(bar.DrawnPressed(k));
}

TEST(ToolbarModel, LeavingOverTheCaptionReleasesAndRestoresTheCaption) {
  TToolbarModel bar;
  bar.Move(Over(7));
  EXPECT_EQ(bar.Caption(), "Copy to Clipboard");
  bar.Press(Over(7));
  // Leaving also ends the hold; without that the release below, over the same button, would still
  // send 7.
  bar.LeaveClient();
  EXPECT_EQ(bar.Caption(), "Toolbar");
  EXPECT_EQ(bar.Held(), 0);
  EXPECT_FALSE(bar.DrawnPressed(7));
  EXPECT_EQ(bar.Release(Over(7)), 0);  // the release after leaving sends nothing

  // 281 lies past the last button, which ends at 279, so neither hint nor press applies.
  bar.Move(281);
  EXPECT_EQ(bar.Caption(), "Toolbar");
  bar.Press(281);
  EXPECT_EQ(bar.Release(281), 0);
}

}  // namespace
}  // namespace oreval
