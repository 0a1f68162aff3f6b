// The Warren–Averbach analysis on coefficient files made here from a known size and strain.
#include "analysis/multiple_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "analysis/step_file.h"
#include "core/numtext.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/size_strain_data.h"

namespace oreval {
namespace {

using testing::CoefficientFileText;
constexpr double kLambda = testing::kCopperLambdaMean;
// The spacing behind TwoTheta. By Bragg's law d = n·λ / (2 sin θ), so an angle of order n gives
// this value back only if it is taken together with its n.
constexpr double kD1 = testing::kNaClSpacing;

double TwoTheta(int order) { return testing::OrderTwoTheta(order); }

// A file that cannot be opened gives an empty vector, and the newline that ends the last line adds
// no entry, so size() is the number of lines written. In afour.dat index 0 is L = 0, whereas
// StrainRms and SizeCoefficients hold L = 0 at index 1.
std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct WarrenAverbach : ::testing::Test {
  testing::TempDir dir;

  // Coefficient files "s.fK" for the orders and the step file "s.a3" recording the angle of stepOrder.
  TMultipleLineInputs Make(const std::vector<int>& orders, double epsilon, double m = 5.0098, int lines = 256,
                           int stepOrder = 0, double lambda = kLambda) {
    TMultipleLineInputs in;
    for (int k : orders) {
      const std::string name = CFormat("s.f%d", k);
      dir.Write(name, CoefficientFileText(k, epsilon, m, lines));
      in.Orders.emplace_back(k, dir.File(name));
    }
    const int k0 = stepOrder ? stepOrder : orders.front();
    dir.Write("s.a3", StepFileText(m, testing::OrderTwoTheta(k0, kD1, lambda), k0, lambda));
    in.StepFile = dir.File("s.a3");
    in.Stem = "s";
    return in;
  }
};

TEST(FitStraightLine, LeastSquaresThroughThreePoints) {
  float b = 0, a = 0;
  // The vectors count from 1, ordinates first, and element 0 is padding. The points (1, 1.5), (4,
  // 0) and (9, −2.5) lie exactly on y = 2 − 0.5·x; the padding pair (0, 0) does not, so a fit that
  // included it would miss both values.
  FitStraightLine({0, 1.5, 0, -2.5}, {0, 1, 4, 9}, 3, b, a);
  EXPECT_NEAR(b, -0.5, 1e-6);
  EXPECT_NEAR(a, 2.0, 1e-6);
}

TEST(MultipleLineInputs, TakesUsedNamedOrdersAndResolvesNames) {
  Workspace ws;
  ws.Settings.StartDir = "/start/";
  ws.Scan.Stem = "quartz";
  ws.LineAnalysis.OrderFile = {"", "q.f2", "x", "/abs/q.f4", "q.f5", ""};
  ws.LineAnalysis.OrderUsed = {true, true, true, true, false, true};
  ws.LineAnalysis.FirstOrderAngle = 26.6f;
  ws.LineAnalysis.StepWavelength = 0.7107f;
  ws.Scan.LambdaMean = 1.541838f;
  const TMultipleLineInputs in = MultipleLineInputs(ws);
  ASSERT_EQ(in.Orders.size(), 2u) << "empty and one-character names switch their order off, as does the flag";
  EXPECT_EQ(in.Orders[0], (std::pair<int, std::string>{2, "/start/q.f2"}));
  EXPECT_EQ(in.Orders[1], (std::pair<int, std::string>{4, "/abs/q.f4"}));
  EXPECT_EQ(in.StepFile, "/start/q.a3") << "the step file belongs to the first used order";
  EXPECT_EQ(in.Stem, "q") << "named after the coefficient files, not after the loaded scan";
  EXPECT_FLOAT_EQ(static_cast<float>(in.FirstOrderAngle), 26.6f);
  EXPECT_FLOAT_EQ(static_cast<float>(in.Wavelength), 0.7107f) << "the wavelength asked for, not the loaded scan's";

  ws.LineAnalysis.StepFileName = "other.a3";
  EXPECT_EQ(MultipleLineInputs(ws).StepFile, "/start/other.a3");
}

TEST_F(WarrenAverbach, OrdersOneAndTwoRunFromZeroToFour) {
  const TMultipleLineResult r = RunMultipleLineAnalysis(Make({1, 2}, 0.002), dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.H2Max, 4);
  ASSERT_EQ(r.Lines.size(), 30u) << "lines L ≤ 30 are drawn";
  // The abscissa of a point is the order squared, so orders 1 and 2 lie at 1 and 4, and H2Max is
  // the largest of these squares.
  EXPECT_EQ(r.Lines[5].Points[0].first, 1);
  EXPECT_EQ(r.Lines[5].Points[1].first, 4);
  EXPECT_EQ(r.Texts.Orders, "Orders used:  1.  2.  ");
}

TEST_F(WarrenAverbach, SaysWhichOrdersCameFromFitsThatDidNotConverge) {
  TMultipleLineInputs in = Make({1, 2}, 0.002);
  dir.Write("s.a3", StepFileText(5.0098, TwoTheta(1), 1, kLambda, 1u << 2 | 1u << 3));
  const TMultipleLineResult r = RunMultipleLineAnalysis(in, dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  const auto notes = std::count_if(r.Notes.begin(), r.Notes.end(), [](const std::string& n) {
    return n.find("stopped before it converged") != n.npos;
  });
  EXPECT_EQ(notes, 1) << "order 2 only: order 3 is not used";
  EXPECT_NE(std::find_if(r.Notes.begin(), r.Notes.end(),
                         [](const std::string& n) { return n.rfind("The fit of order 2 stopped", 0) == 0; }),
            r.Notes.end());
}

TEST_F(WarrenAverbach, OrdersTwoAndFourUseTheStepFileOfOrderTwo) {
  const TMultipleLineResult r = RunMultipleLineAnalysis(Make({2, 4}, 0.001), dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.H2Max, 16);
  EXPECT_EQ(r.Lines[0].Points[0].first, 4);
  EXPECT_EQ(r.Lines[0].Points[1].first, 16);
  ASSERT_TRUE(r.FirstOrderSpacing);
  // Taken as an angle of order 1, the same reading would give half the spacing, because λ / (2 sin
  // θ) at order 2 is d/2.
  EXPECT_NEAR(*r.FirstOrderSpacing, kD1, 1e-4) << "the step file's angle is that of order 2";
  EXPECT_NEAR(*r.MeanStrain, 0.001, 2e-6);
}

TEST_F(WarrenAverbach, RecoversTheStrainAtEveryColumnLengthWhateverTheInterval) {
  for (const double m : {5.0098, 10.0196, 2.5049}) {
    SCOPED_TRACE(m);
    const TMultipleLineResult r = RunMultipleLineAnalysis(Make({1, 2, 3}, 0.0005, m), dir.Path());
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.M, m);
    EXPECT_EQ(r.LineCount, 256);
    EXPECT_EQ(r.N, 512);
    EXPECT_FALSE(r.StrainRms[1]) << "line 1 is L = 0";
    for (int line : {2, 11, 31, r.StrainLines}) EXPECT_NEAR(*r.StrainRms[line], 0.0005, 1e-6) << line;
    EXPECT_NEAR(*r.MeanStrain, 0.0005, 1e-6) << "lines past harmonic N/4 stay out of the mean";
    ASSERT_TRUE(r.StrainAtMeanSize);
    EXPECT_NEAR(*r.StrainAtMeanSize, 0.0005, 1e-6);
    EXPECT_NEAR(r.SizeCoefficients[2], std::exp(-m / 250), 0.02) << "conditioned, normalised";
  }
}

TEST_F(WarrenAverbach, StrainTextSaysWhatTheMeanCovers) {
  const TMultipleLineResult r = RunMultipleLineAnalysis(Make({1, 2}, 0.002), dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Texts.Strain,
            "Warren-Averbach,   <strain>: 0.200 % (mean over L = 5 to 416 Å)  strain at mean D: 0.200 %")
      << "order 2 falls below 0.001 of A(0) past 416 Å";
  EXPECT_EQ(r.Texts.Slope.rfind("Warren-Averbach,  <D> from slope: ", 0), 0u);
  EXPECT_NE(r.Texts.Distribution.find(" Å (may be too low due to truncation)"), std::string::npos);
  EXPECT_EQ(r.Texts.Stem, "s");
}

TEST_F(WarrenAverbach, SpacingFromTheStepFileOrTheFirstOrderAngle) {
  struct TCase {
    const char* Name;
    std::string StepText;  // empty: as made
    double FirstOrderAngle;
    bool StrainAvailable;
  };
  const TCase cases[] = {
      {"angle recorded", "", 0, true},
      {"one-number step file, angle and wavelength given", "5.0098", TwoTheta(1), true},
      {"one-number step file, no angle", "5.0098", 0, false},
      {"angle of order 3 cannot be order 1's", CFormat("5.0098 %.4f", TwoTheta(3)), 0, false},
      {"angle recorded with its order 3", CFormat("5.0098 %.4f 3", TwoTheta(3)), 0, true},
      {"angle and order recorded, no wavelength anywhere", CFormat("5.0098 %.4f 3", TwoTheta(3)), 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMultipleLineInputs in = Make({1, 2, 3}, 0.0005);
    if (!c.StepText.empty()) dir.Write("s.a3", c.StepText);
    in.FirstOrderAngle = c.FirstOrderAngle;
    // Older step files need the wavelength from the user; none is assumed.
    if (std::string(c.Name).find("no wavelength") == std::string::npos) in.Wavelength = kLambda;
    const TMultipleLineResult r = RunMultipleLineAnalysis(in, dir.Path());
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.MeanStrain.has_value(), c.StrainAvailable);
    EXPECT_EQ(r.StrainRms[20].has_value(), c.StrainAvailable);
    if (c.StrainAvailable) {
      EXPECT_NEAR(*r.MeanStrain, 0.0005, 1e-6);
      EXPECT_TRUE(r.Notes.empty());
    } else {
      ASSERT_EQ(r.Notes.size(), 1u);
      EXPECT_EQ(r.Notes[0].rfind("Strain not available: ", 0), 0u) << r.Notes[0];
      EXPECT_NE(r.Texts.Strain.find("<strain>: not available"), std::string::npos) << r.Texts.Strain;
      EXPECT_EQ(FileLines(dir.File("afour.dat"))[21].substr(FileLines(dir.File("afour.dat"))[21].find("  ")), "  nan");
    }
  }
}

TEST_F(WarrenAverbach, MolybdenumStepFileGivesTheRightStrain) {
  // Coefficients depend on L and d₁ only; the step file records the Mo Kα angle of order 1 and its wavelength.
  const double mo = 0.7107, eps = 0.00194;
  TMultipleLineInputs in = Make({1, 2, 3}, eps, 5.0098, 256, 1, mo);
  in.Wavelength = kLambda;  // a wavelength given as well does not override the recorded one
  TMultipleLineResult r = RunMultipleLineAnalysis(in, dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_NEAR(*r.FirstOrderSpacing, kD1, 1e-4);
  EXPECT_NEAR(*r.MeanStrain, eps, 1e-6);
  EXPECT_EQ(*r.Wavelength, mo);
  ASSERT_EQ(r.Notes.size(), 2u);
  EXPECT_EQ(r.Notes[0], "The step file records the wavelength 0.7107 Å; the 1.54184 Å given is not used");

  // The same angle in a step file of the older form: only the wavelength the user gives makes it a spacing.
  dir.Write("s.a3", CFormat("5.0098 %.6f 1", testing::OrderTwoTheta(1, kD1, mo)));
  in.Wavelength = 0;
  r = RunMultipleLineAnalysis(in, dir.Path());
  EXPECT_FALSE(r.MeanStrain);
  EXPECT_EQ(r.Notes[0],
            "Strain not available: the step file records no wavelength; give the wavelength of the scans (d1 is "
            "needed)");
  in.Wavelength = mo;
  EXPECT_NEAR(*RunMultipleLineAnalysis(in, dir.Path()).MeanStrain, eps, 1e-6);
  in.Wavelength = kLambda;  // what was assumed before the wavelength was recorded
  EXPECT_NEAR(*RunMultipleLineAnalysis(in, dir.Path()).MeanStrain, eps * kLambda / mo, 1e-5);
}

TEST_F(WarrenAverbach, MeanStrainOnlyWhereEveryOrderCarriesSignal) {
  TMultipleLineInputs in = Make({1, 2, 3}, 0.002);
  const TMultipleLineResult whole = RunMultipleLineAnalysis(in, dir.Path());
  ASSERT_TRUE(whole.Ok) << whole.Error;
  // Order 3 falls below 0.001 of A(0) near L = 290 Å: the mean stops there, with a note.
  const double floorL = (whole.StrainLines - 1) * whole.M;
  EXPECT_GT(floorL, 270);
  EXPECT_LT(floorL, 300);
  EXPECT_NEAR(*whole.MeanStrain, 0.002, 1e-5);
  EXPECT_NE(whole.Texts.Strain.find(CFormat("(mean over L = 5 to %.0f Å)", floorL)), std::string::npos)
      << whole.Texts.Strain;
  EXPECT_FALSE(whole.StrainRms[static_cast<std::size_t>(whole.StrainLines) + 1]) << "past the floor: noise";
  ASSERT_EQ(whole.Notes.size(), 1u);
  EXPECT_EQ(whole.Notes[0].rfind(CFormat("Strain read up to L = %.0f Å only", floorL), 0), 0u) << whole.Notes[0];

  // A deconvolution cut short: order 3 reads 0 from line 41 on (ln of the 1e-10 floor).
  std::string cut;
  const std::string full = testing::CoefficientFileText(3, 0.002, 5.0098, 256);
  std::size_t at = 0;
  for (int line = 1; line <= 256; ++line) {
    const std::size_t end = full.find('\n', at);
    cut += line <= 40 ? full.substr(at, end - at + 1) : "0\n";
    at = end + 1;
  }
  dir.Write("s.f3", cut);
  const TMultipleLineResult r = RunMultipleLineAnalysis(in, dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.StrainLines, 40);
  EXPECT_NEAR(*r.MeanStrain, 0.002, 1e-5);
  EXPECT_NE(r.Texts.Strain.find("(mean over L = 5 to 195 Å)"), std::string::npos) << r.Texts.Strain;
}

TEST_F(WarrenAverbach, LnARisingWithTheOrderGivesNoStrain) {
  // Order 1: size 250 Å; order 2: size 400 Å with strain, so ln A₂ > ln A₁ up to L ≈ 50 Å, below beyond.
  TMultipleLineInputs in = Make({1, 2}, 0.0);
  dir.Write("s.f2", testing::CoefficientFileText(2, 0.002, 5.0098, 256, 400));
  const TMultipleLineResult r = RunMultipleLineAnalysis(in, dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  int rising = 0;
  double sum = 0;
  int count = 0;
  for (int line = 2; line <= r.StrainLines; ++line) {
    const bool up = r.Lines.size() >= static_cast<std::size_t>(line) && r.Lines[line - 1].Slope > 0;
    if (up) ++rising;
    if (line <= 30) {
      EXPECT_EQ(r.StrainRms[line].has_value(), !up) << line;
    }
    if (r.StrainRms[line]) {
      sum += *r.StrainRms[line];
      ++count;
    }
  }
  EXPECT_GE(rising, 8);
  EXPECT_FALSE(r.StrainRms[2]) << "never |b|";
  EXPECT_TRUE(r.StrainRms[20]);
  ASSERT_TRUE(r.MeanStrain);
  EXPECT_NEAR(*r.MeanStrain, sum / count, 1e-12) << "the rising lines stay out of the mean";
  ASSERT_FALSE(r.Notes.empty());
  EXPECT_EQ(r.Notes.back().rfind("Strain not available at L = 5 to ", 0), 0u) << r.Notes.back();
  EXPECT_NE(r.Notes.back().find(": ln A rises with the order there; left out of the mean"), std::string::npos);
}

TEST_F(WarrenAverbach, ComputingWritesNothing) {
  TMultipleLineResult r = ComputeMultipleLineAnalysis(Make({1, 2}, 0.002));
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_FALSE(std::ifstream(dir.File("afour.dat")).good());
  EXPECT_TRUE(r.Files.empty());
  ASSERT_TRUE(WriteMultipleLineFiles(r, dir.Path()));
  EXPECT_EQ(r.Files, (std::vector<std::string>{dir.File("afour.dat"), dir.File("s.siz")}));
}

TEST_F(WarrenAverbach, WritesAfourAndTheDistributionFile) {
  const TMultipleLineResult r = RunMultipleLineAnalysis(Make({1, 2}, 0.002), dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Files, (std::vector<std::string>{dir.File("afour.dat"), dir.File("s.siz")}));
  const auto afour = FileLines(dir.File("afour.dat"));
  ASSERT_EQ(afour.size(), 257u);
  EXPECT_EQ(afour[0], kAfourHeader) << "the first line names the columns";
  EXPECT_EQ(afour[1], "1  nan") << "A_S(0) = 1; no strain at L = 0";
  EXPECT_NEAR(AtoF(afour[11]), std::exp(-10 * 5.0098 / 250), 1e-5) << "A_S before conditioning";
  EXPECT_NEAR(AtoF(afour[11].substr(afour[11].find("  "))), 0.2, 1e-3) << "strain in percent";
  EXPECT_EQ(FileLines(dir.File("s.siz")).size(), 124u);
}

TEST_F(WarrenAverbach, ZeroCoefficientGivesLnOfTheFloor) {
  TMultipleLineInputs in = Make({1, 2}, 0.002);
  // substr(2) removes the first line only because that line is one digit and a newline. The zero
  // put in its place is the L = 0 coefficient of order 2.
  std::string text = "0\n" + CoefficientFileText(2, 0.002, 5.0098, 256).substr(2);
  dir.Write("s.f2", text);
  const TMultipleLineResult r = RunMultipleLineAnalysis(in, dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  // The logarithm of 0 would be minus infinity and spoil the fitted line, so the value is held at
  // 1e-10, whose logarithm is about −23.03.
  EXPECT_DOUBLE_EQ(r.Lines[0].Points[1].second, std::log(1e-10));
}

TEST_F(WarrenAverbach, FilesOfUnequalLengthUseTheLinesEveryFileHas) {
  TMultipleLineInputs in = Make({1, 2, 3}, 0.002);
  dir.Write("s.f2", CoefficientFileText(2, 0.002, 5.0098, 200));
  const TMultipleLineResult r = RunMultipleLineAnalysis(in, dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.LineCount, 200);
  EXPECT_EQ(r.N, 400);
  ASSERT_FALSE(r.Notes.empty());
  EXPECT_EQ(r.Notes[0],
            "Coefficient files of unequal length (200 to 256 lines): the 200 lines every file has are used");
  EXPECT_EQ(FileLines(dir.File("afour.dat")).size(), 201u);
  EXPECT_EQ(FileLines(dir.File("s.siz")).size(), 96u);
}

TEST_F(WarrenAverbach, StrainAtMeanSizeOutsideTheLinesIsNotAvailable) {
  TMultipleLineInputs in = Make({1, 2}, 0.002, 5.0098, 64);
  // Coefficients that fall so slowly that their tangent meets zero far beyond the 64 lines.
  for (int k : {1, 2}) {
    std::string text;
    for (int line = 1; line <= 64; ++line) text += CFormat("%.9g\n", 1 - 0.001 * line * k);
    dir.Write(CFormat("s.f%d", k), text);
  }
  const TMultipleLineResult r = RunMultipleLineAnalysis(in, dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_TRUE(r.Distribution.X0);
  // The mean size itself exists, so what is missing is only a strain to read at that length.
  EXPECT_GT(*r.Distribution.X0, 64);
  EXPECT_FALSE(r.StrainAtMeanSize);
  EXPECT_NE(r.Texts.Strain.find("strain at mean D: not available"), std::string::npos);
}

TEST_F(WarrenAverbach, RefusesWhatItCannotRead) {
  struct TCase {
    const char* Name;
    // Changes either the inputs or the files in dir, and runs after Make so that Make cannot undo
    // it. The next round's Make restores s.f1, s.f2 and s.a3.
    std::function<void(TMultipleLineInputs&)> Spoil;
    std::string Error;
  };
  const TCase cases[] = {
      {"missing coefficient file", [&](TMultipleLineInputs& in) { in.Orders[1].second = dir.File("none.f2"); },
       "Cannot read the coefficient file '" + dir.File("none.f2") + "' of order 2"},
      {"missing step file", [&](TMultipleLineInputs& in) { in.StepFile = dir.File("none.a3"); },
       "Cannot read the step file '" + dir.File("none.a3") + "'"},
      {"step file without M", [&](TMultipleLineInputs&) { dir.Write("s.a3", "x"); },
       "The step file '" + dir.File("s.a3") + "' holds no column length"},
      {"empty coefficient file", [&](TMultipleLineInputs&) { dir.Write("s.f1", ""); },
       "The coefficient file '" + dir.File("s.f1") + "' of order 1 holds no coefficients"},
      {"one order", [&](TMultipleLineInputs& in) { in.Orders.pop_back(); },
       "At least two peaks necessary for Warren-Averbach"},
      {"order twice", [&](TMultipleLineInputs& in) { in.Orders[1].first = 1; },
       "Order 1 is not one of the orders 1 to 6 given once"},
      {"stem leaving its directory", [&](TMultipleLineInputs& in) { in.Stem = "../s"; },
       "\"../s\" cannot name the distribution file"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMultipleLineInputs in = Make({1, 2}, 0.002);
    // All cases share one directory, so the output is removed first and its absence after the run
    // can be put down to this case alone. The file need not exist, hence the ignored return value.
    std::remove(dir.File("afour.dat").c_str());
    c.Spoil(in);
    const TMultipleLineResult r = RunMultipleLineAnalysis(in, dir.Path());
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, c.Error);
    EXPECT_FALSE(std::ifstream(dir.File("afour.dat")).good()) << "nothing is written from what was not read";
  }
}

TEST_F(WarrenAverbach, UnwritableOutputIsReported) {
  // The directory is put in front of the names as given, so it needs its trailing slash. afour.dat
  // is the first file written and therefore the one named in the error.
  const TMultipleLineResult r = RunMultipleLineAnalysis(Make({1, 2}, 0.002), dir.File("missing/"));
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, "Cannot write '" + dir.File("missing/afour.dat") + "'");
}

}  // namespace
}  // namespace oreval
