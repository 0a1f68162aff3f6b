// The `oreval._oreval` extension: the library's reads, fits and analyses as Python types. Values only are
// converted here; the runs are in session.cpp and run with the interpreter lock released.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <memory>

#include "analysis/analysis_json.h"
#include "core/workspace.h"
#include "fit/fit_json.h"
#include "fit/fit_problem.h"
#include "python/src/session.h"
#include "scanio/format_table.h"
#include "scanio/writers.h"

namespace py = pybind11;

namespace oreval::python {
namespace {

using TScanRef = std::shared_ptr<TScanSnapshot>;

// A fit file or the model of a fit: the workspace it restores.
struct TFitFileRef {
  std::shared_ptr<const Workspace> Ws;
  std::string Path;  // "" for a fit not saved
};
struct TFitResultRef : TFitFileRef {
  TFitRunReport Report;
};

// A read-only numpy view of count floats at data, kept alive by owner.
py::array ReadOnlyView(const float* data, int count, py::handle owner) {
  py::array_t<float> a({static_cast<py::ssize_t>(count)}, {static_cast<py::ssize_t>(sizeof(float))}, data, owner);
  a.attr("flags").attr("writeable") = false;
  return a;
}

// 1-based entries first … last of v as a new array.
py::array_t<double> FromOneBased(const std::vector<double>& v, std::size_t first, std::size_t last) {
  if (last >= v.size()) last = v.empty() ? 0 : v.size() - 1;
  const std::size_t n = last >= first && !v.empty() ? last - first + 1 : 0;
  py::array_t<double> a(static_cast<py::ssize_t>(n));
  std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(std::min(first, v.size())), n, a.mutable_data());
  return a;
}

TScanRef Shared(TScanSnapshot&& s) { return std::make_shared<TScanSnapshot>(std::move(s)); }

const char* kReadDoc = R"(Reads a scan file as the program loads it.

format: the format code (see formats()); None takes the one the file's content shows, else the one its
extension belongs to, else the settings' FileFormat. block: which scan, range or data route of a file holding
several, from 0. settings: an oreval.ini to read (None: the built-in defaults). Raises FormatError with the
program's message when the file is refused.)";

const char* kFitDoc = R"(Fits split profiles and a cubic background, as `oreval-batch fit` does.

range: (lo, hi) in degrees 2θ; peaks: starting angles, each estimated as a click on the plot would; start: a
FitFile or FitResult whose model, flags and range (unless range is given) the fit starts from. profile:
"pearson7", "cauchy" or "gauss"; symmetric, same_shape, doublet: True or False switch the model's option,
None keeps it. spacing: every n-th point (1, 2, 5, 10, 20). repeat: further runs from the refined parameters.
The remaining keywords set the run's options (None keeps the settings' value). Raises FitError when the fit
cannot start or ends in a fault. The interpreter lock is released while the fit runs.)";

}  // namespace
}  // namespace oreval::python

PYBIND11_MODULE(_oreval, m) {
  using namespace oreval;
  using namespace oreval::python;
  m.doc() = "The Oreval engine: scan files, profile fits and line-profile analyses.";
  m.attr("__version__") = OREVAL_VERSION;

  static py::exception<std::runtime_error> error(m, "Error");
  static py::exception<TFormatFailure> formatError(m, "FormatError", error.ptr());
  static py::exception<TFitFailure> fitError(m, "FitError", error.ptr());
  static py::exception<TAnalysisFailure> analysisError(m, "AnalysisError", error.ptr());
  // The most derived first: pybind11 tries translators from the last registered.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const TFormatFailure& e) {
      PyErr_SetString(formatError.ptr(), e.what());
    } catch (const TFitFailure& e) {
      PyErr_SetString(fitError.ptr(), e.what());
    } catch (const TAnalysisFailure& e) {
      PyErr_SetString(analysisError.ptr(), e.what());
    }
  });

  m.def(
      "formats",
      [] {
        py::list out;
        for (const TFormatDescriptor& f : ScanFormats())
          out.append(py::dict(py::arg("code") = f.Code, py::arg("name") = f.Name, py::arg("extension") = f.Extension,
                              py::arg("binary") = f.Binary));
        return out;
      },
      "The scan formats the readers know: code, name, extension and whether the files are binary.");
  m.def(
      "writers",
      [] {
        py::list out;
        for (const TScanWriter& w : ScanWriters())
          out.append(py::dict(py::arg("name") = w.Name, py::arg("extension") = w.Extension,
                              py::arg("read_back_format") = w.ReadBackFormat));
        return out;
      },
      "The layouts Scan.write can write: name, extension and the format code that reads them back.");

  py::class_<TScanSnapshot, TScanRef>(m, "Scan", "A loaded scan; its arrays are read-only views.")
      .def_property_readonly(
          "angle",
          [](py::object self) {
            const auto& s = self.cast<const TScanSnapshot&>();
            const TPointRange p = ScanPoints(s.Ws->Scan);
            return ReadOnlyView(s.Ws->Scan.Angles.data() + p.First, p.End - p.First, self);
          },
          "Angles in degrees 2θ (float32, read-only, no copy).")
      .def_property_readonly(
          "counts",
          [](py::object self) {
            const auto& s = self.cast<const TScanSnapshot&>();
            const TPointRange p = ScanPoints(s.Ws->Scan);
            return ReadOnlyView(s.Ws->Scan.Intensities.data() + p.First, p.End - p.First, self);
          },
          "Intensities in counts (float32, read-only, no copy).")
      .def_property_readonly(
          "wavelengths",
          [](const TScanSnapshot& s) {
            return py::dict(py::arg("alpha1") = s.Ws->Scan.Lambda1, py::arg("alpha2") = s.Ws->Scan.Lambda2,
                            py::arg("ratio") = s.Ws->Scan.Lambda2Lambda1, py::arg("mean") = s.Ws->Scan.LambdaMean);
          },
          "Kα1 and Kα2 wavelengths in Å, the Kα2/Kα1 intensity ratio and the mean wavelength.")
      .def_property_readonly(
          "step", [](const TScanSnapshot& s) { return s.Ws->Scan.Step; }, "Step in degrees 2θ.")
      .def_property_readonly(
          "first_angle", [](const TScanSnapshot& s) { return s.Ws->Scan.FirstAngle; },
          "First angle of the range shown.")
      .def_property_readonly(
          "last_angle", [](const TScanSnapshot& s) { return s.Ws->Scan.LastAngle; }, "Last angle of the range shown.")
      .def_property_readonly(
          "notes", [](const TScanSnapshot& s) { return s.Data.Notes; },
          "What the reader noted about an accepted file (missing points, points beyond the capacity).")
      .def_property_readonly(
          "blocks", [](const TScanSnapshot& s) { return s.Data.Blocks; },
          "How many scans, ranges or data routes the file holds.")
      .def_property_readonly(
          "format", [](const TScanSnapshot& s) { return s.Ws->Scan.FileFormat; }, "The format code it was read with.")
      .def_property_readonly(
          "format_name",
          [](const TScanSnapshot& s) {
            const TFormatDescriptor* f = FindScanFormat(s.Ws->Scan.FileFormat);
            return std::string(f ? f->Name : "");
          },
          "The name of that format.")
      .def_property_readonly(
          "path", [](const TScanSnapshot& s) { return s.Ws->Scan.Path; }, "The file it was read from.")
      .def("__len__", [](const TScanSnapshot& s) { return s.Ws->Scan.Count; })
      .def("__repr__",
           [](const TScanSnapshot& s) {
             return "<oreval.Scan " + s.Ws->Scan.Path + ": " + std::to_string(s.Ws->Scan.Count) + " points>";
           })
      .def(
          "_write",
          [](const TScanSnapshot& s, const std::string& path, const std::string& writer) {
            return WriteScanFile(s, path, writer);
          },
          py::arg("path"), py::arg("format"));

  m.def(
      "read",
      [](const std::string& path, std::optional<int> format, int block, std::optional<std::string> settings) {
        if (block < 0) throw py::value_error("block counts from 0");
        py::gil_scoped_release unlocked;
        return Shared(ReadScanFile(path, format, block, settings));
      },
      kReadDoc, py::arg("path"), py::arg("format") = py::none(), py::arg("block") = 0,
      py::arg("settings") = py::none());

  py::class_<TFitFileRef, std::shared_ptr<TFitFileRef>>(m, "FitFile", "A fit file: scan, range, background and peaks.")
      .def_property_readonly(
          "path", [](const TFitFileRef& f) { return f.Path; }, "The file, or '' for a fit not saved.")
      .def_property_readonly(
          "range",
          [](const TFitFileRef& f) {
            return std::pair{f.Ws->Fit.FitLow, f.Ws->Fit.FitHigh};
          },
          "The fitting range (lo, hi) in degrees 2θ.")
      .def_property_readonly(
          "peak_count", [](const TFitFileRef& f) { return f.Ws->Fit.PeakCount; }, "The peaks in the table.")
      .def_property_readonly(
          "scan",
          [](const TFitFileRef& f) {
            auto ws = std::make_shared<Workspace>(*f.Ws);
            TScanData data = ScanDataOf(ws->Scan);
            return std::make_shared<TScanSnapshot>(TScanSnapshot{ws, std::move(data)});
          },
          "The scan the model belongs to.")
      .def(
          "_json", [](const TFitFileRef& f) { return FitJson(*f.Ws, TFitRunReport{}); },
          "The JSON text of the peaks as stored.")
      .def(
          "_save",
          [](TFitFileRef& f, const std::string& path) {
            SaveFitFileSnapshot(*f.Ws, path);
            f.Path = path;
            return path;
          },
          "Writes the fit file (atomically) and returns its path.", py::arg("path"));

  m.def(
      "load_fit",
      [](const std::string& path) {
        py::gil_scoped_release unlocked;
        return std::make_shared<TFitFileRef>(TFitFileRef{LoadFitFileSnapshot(path), path});
      },
      "Reads a fit file; raises FormatError when it is missing or damaged.", py::arg("path"));

  py::class_<TFitResultRef, TFitFileRef, std::shared_ptr<TFitResultRef>>(m, "FitResult",
                                                                         "The outcome of a fit: its model and report.")
      .def(
          "to_json", [](const TFitResultRef& r) { return FitJson(*r.Ws, r.Report); },
          "The text `oreval-batch fit --json` prints for the same fit.")
      .def_property_readonly(
          "parameter_names",
          [](const TFitResultRef& r) {
            std::vector<std::string> names;
            for (const TFitParameter& p : BuildFitProblem(*r.Ws).Parameters) names.push_back(p.Name);
            return names;
          },
          "Names of the parameter vector's entries, in the order of the covariance.")
      .def_property_readonly(
          "covariance",
          [](const TFitResultRef& r) {
            // (ma + 1)² entries with row and column 0 unused; empty when the curvature could not be inverted.
            const std::vector<double>& c = r.Ws->Fit.Results.Covariance;
            const int ma = 6 * r.Ws->Fit.PeakCount + 4;
            const auto side =
                static_cast<py::ssize_t>(c.size() == static_cast<std::size_t>((ma + 1) * (ma + 1)) ? ma : 0);
            py::array_t<double> a({side, side});
            auto v = a.mutable_unchecked<2>();
            for (py::ssize_t i = 0; i < side; ++i)
              for (py::ssize_t j = 0; j < side; ++j) v(i, j) = c[static_cast<std::size_t>((i + 1) * (ma + 1) + j + 1)];
            return a;
          },
          "Covariance of the parameters (scaled by χ²/(n − p)), held entries 0; empty when not available.")
      .def(
          "model",
          [](const TFitResultRef& r, const std::vector<double>& angles) {
            return py::array_t<double>(py::cast(ModelCurve(*r.Ws, angles)));
          },
          "The fitted model (peaks and background) at the given angles.", py::arg("angles"));

  m.def(
      "_fit",
      [](const TScanSnapshot& scan, std::optional<std::pair<double, double>> range, std::vector<double> peaks,
         std::shared_ptr<TFitFileRef> start, std::optional<int> profile, std::optional<bool> symmetric,
         std::optional<bool> sameShape, std::optional<bool> doublet, std::optional<int> spacing, int repeat,
         std::optional<int> iterations, std::optional<int> maxTotal, std::optional<float> convergence,
         std::optional<float> minExponent, std::optional<std::string> weighting, std::optional<bool> untilConverged) {
        TFitCall request;
        request.Range = range;
        request.Peaks = std::move(peaks);
        if (start) request.Start = start->Ws;
        request.Profile = profile;
        request.Symmetric = symmetric;
        request.SameShape = sameShape;
        request.Doublet = doublet;
        request.Spacing = spacing;
        request.Repeat = repeat;
        request.Iterations = iterations;
        request.MaxTotalIterations = maxTotal;
        request.Convergence = convergence;
        request.MinimumPearsonExponent = minExponent;
        if (weighting) {
          request.Weighting = WeightingFromName(*weighting);
          if (!request.Weighting)
            throw py::value_error("weighting is poisson, counts or unit, not '" + *weighting + "'");
        }
        request.UntilConverged = untilConverged;
        py::gil_scoped_release unlocked;
        TFitRun run = RunFitRequest(scan, request);
        auto result = std::make_shared<TFitResultRef>();
        result->Ws = std::move(run.Ws);
        result->Report = std::move(run.Report);
        return result;
      },
      kFitDoc, py::arg("scan"), py::arg("range"), py::arg("peaks"), py::arg("start"), py::arg("profile"),
      py::arg("symmetric"), py::arg("same_shape"), py::arg("doublet"), py::arg("spacing"), py::arg("repeat"),
      py::arg("iterations"), py::arg("max_total_iterations"), py::arg("convergence"),
      py::arg("minimum_pearson_exponent"), py::arg("weighting"), py::arg("until_converged"));

  py::class_<TSingleLineResult, std::shared_ptr<TSingleLineResult>>(m, "LineResult",
                                                                    "The single-line analysis of one reflection.")
      .def(
          "to_json", [](const TSingleLineResult& r) { return LineJson(r); },
          "The text `oreval-batch line --json` prints for the same analysis.")
      .def_property_readonly(
          "angles", [](const TSingleLineResult& r) { return FromOneBased(r.Angles, 1, static_cast<std::size_t>(r.N)); },
          "The grid in degrees 2θ.")
      .def_property_readonly(
          "sample", [](const TSingleLineResult& r) { return FromOneBased(r.Sample, 1, static_cast<std::size_t>(r.N)); },
          "The sample profile on the grid, normalised.")
      .def_property_readonly(
          "standard_profile",
          [](const TSingleLineResult& r) { return FromOneBased(r.StandardProfile, 1, static_cast<std::size_t>(r.N)); },
          "The standard's profile on the grid, normalised.")
      .def_property_readonly(
          "corrected",
          [](const TSingleLineResult& r) { return FromOneBased(r.Corrected, 1, static_cast<std::size_t>(r.N)); },
          "The corrected (deconvolved) profile, normalised, with its signs.")
      .def_property_readonly(
          "column_length",
          [](const TSingleLineResult& r) {
            py::array_t<double> l(static_cast<py::ssize_t>(r.N / 2));
            for (int k = 0; k < r.N / 2; ++k) l.mutable_data()[k] = k * r.M;
            return l;
          },
          "Column lengths L in Å of the coefficients.")
      .def_property_readonly(
          "coefficients",
          [](const TSingleLineResult& r) { return FromOneBased(r.Coefficients, 1, static_cast<std::size_t>(r.N / 2)); },
          "The conditioned Fourier coefficients A(L).")
      .def_property_readonly(
          "distribution",
          [](const TSingleLineResult& r) {
            return FromOneBased(r.Distribution.D, 1, static_cast<std::size_t>(r.N / 4));
          },
          "The column-length distribution, harmonic s at index s, normalised to its maximum.")
      .def_property_readonly(
          "texts",
          [](const TSingleLineResult& r) {
            const TSingleLineTexts& t = r.Texts;
            return std::vector<std::string>{t.Variance,     t.IntegralBreadth, t.LeftSide, t.RightSide,
                                            t.Distribution, t.Slope,           t.Stem,     t.Standard,
                                            t.SlopeRule,    t.Deconvolution};
          },
          "The result texts in the order the analysis page shows them.");

  m.def(
      "_single_line",
      [](const TScanSnapshot& scan, std::shared_ptr<TFitFileRef> fit, std::string standard, std::vector<int> cluster,
         std::optional<int> points, std::optional<double> interval, std::optional<int> order,
         std::optional<int> derivOrder, std::optional<int> derivPoints, std::optional<std::string> out) {
        if (!fit) throw py::value_error("single_line needs the fit whose peaks it analyses");
        TLineRequest request{std::move(standard), std::move(cluster), points,   order,
                             derivOrder,          derivPoints,        interval, std::move(out)};
        py::gil_scoped_release unlocked;
        return std::make_shared<TSingleLineResult>(RunLineRequest(scan, fit->Ws, request));
      },
      py::arg("scan"), py::arg("fit"), py::arg("standard"), py::arg("cluster"), py::arg("points"), py::arg("interval"),
      py::arg("order"), py::arg("deriv_order"), py::arg("deriv_points"), py::arg("out"));

  py::class_<TMultipleLineResult, std::shared_ptr<TMultipleLineResult>>(
      m, "WAResult", "The Warren–Averbach analysis of two to six orders.")
      .def(
          "to_json", [](const TMultipleLineResult& r) { return WaJson(r); },
          "The text `oreval-batch wa --json` prints for the same analysis.")
      .def_property_readonly(
          "column_length",
          [](const TMultipleLineResult& r) {
            py::array_t<double> l(static_cast<py::ssize_t>(r.LineCount));
            for (int k = 0; k < r.LineCount; ++k) l.mutable_data()[k] = k * r.M;
            return l;
          },
          "Column lengths L in Å, one per coefficient line.")
      .def_property_readonly(
          "size_coefficients",
          [](const TMultipleLineResult& r) {
            return FromOneBased(r.SizeCoefficients, 1, static_cast<std::size_t>(r.LineCount));
          },
          "The size coefficients A_S(L).")
      .def_property_readonly(
          "strain_rms",
          [](const TMultipleLineResult& r) {
            py::array_t<double> a(static_cast<py::ssize_t>(r.LineCount));
            for (int k = 1; k <= r.LineCount; ++k) {
              const auto idx = static_cast<std::size_t>(k);
              a.mutable_data()[k - 1] = idx < r.StrainRms.size() && r.StrainRms[idx] ? *r.StrainRms[idx] : NAN;
            }
            return a;
          },
          "The rms strain per column length (NaN where not available).")
      .def_property_readonly(
          "distribution",
          [](const TMultipleLineResult& r) {
            return FromOneBased(r.Distribution.D, 1, static_cast<std::size_t>(r.Distribution.N / 4));
          },
          "The size distribution, normalised to its maximum.")
      .def_property_readonly(
          "texts",
          [](const TMultipleLineResult& r) {
            const TMultipleLineTexts& t = r.Texts;
            return std::vector<std::string>{t.Distribution, t.Slope, t.Strain, t.Orders, t.Stem};
          },
          "The result texts in the order the analysis page shows them.");

  m.def(
      "_warren_averbach",
      [](std::vector<std::pair<int, std::string>> orders, std::string step, int derivOrder, int derivPoints,
         std::optional<double> wavelength, std::optional<double> firstOrderAngle, std::optional<std::string> out) {
        TMultipleLineInputs in;
        in.Orders = std::move(orders);
        in.StepFile = std::move(step);
        in.DerivOrder = derivOrder;
        in.DerivPoints = derivPoints;
        in.Wavelength = wavelength.value_or(0);
        in.FirstOrderAngle = firstOrderAngle.value_or(0);
        py::gil_scoped_release unlocked;
        return std::make_shared<TMultipleLineResult>(RunWaRequest(std::move(in), out));
      },
      py::arg("orders"), py::arg("step"), py::arg("deriv_order"), py::arg("deriv_points"), py::arg("wavelength"),
      py::arg("first_order_angle"), py::arg("out"));

  m.def(
      "_standard_from_fits",
      [](const std::vector<std::shared_ptr<TFitFileRef>>& fits, const std::string& path) {
        std::vector<std::pair<std::string, std::shared_ptr<const Workspace>>> models;
        for (const auto& f : fits) {
          if (!f) throw py::value_error("standard_from_fits takes fit files, not None");
          models.emplace_back(f->Path.empty() ? f->Ws->Scan.Path : f->Path, f->Ws);
        }
        py::gil_scoped_release unlocked;
        const TStandardUpdate u = MergeIntoStandardFile(models, path);
        return std::tuple{u.Entries, u.Added, u.Replaced, u.Notes};
      },
      py::arg("fits"), py::arg("path"));

  m.def(
      "_correct",
      [](const TScanSnapshot& scan, const std::string& kind, double divisor, double soller1, double soller2,
         double sigma) {
        const std::pair<const char*, TCorrection> kinds[] = {{"lorentz_polarization", TCorrection::LorentzPolarization},
                                                             {"rachinger", TCorrection::Rachinger},
                                                             {"scale", TCorrection::Scale},
                                                             {"to_fixed_slit", TCorrection::ToFixedSlit},
                                                             {"to_variable_slit", TCorrection::ToVariableSlit}};
        TCorrectionRequest request;
        const auto found =
            std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return kind == k.first; });
        if (found == std::end(kinds)) throw py::value_error("no correction '" + kind + "'");
        request.Kind = found->second;
        request.Divisor = divisor;
        request.Soller1 = soller1;
        request.Soller2 = soller2;
        request.Sigma = sigma;
        py::gil_scoped_release unlocked;
        return Shared(CorrectScan(scan, request));
      },
      py::arg("scan"), py::arg("kind"), py::arg("divisor") = 1.0, py::arg("soller1") = 0.0, py::arg("soller2") = 0.0,
      py::arg("sigma") = 0.0);
}
