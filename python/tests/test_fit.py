"""fit(), FitResult, fit files: the batch tool's numbers on the same inputs, and the refusals."""

import shutil
import threading
import time

import numpy
import pytest

import oreval
from conftest import ROOT, shared

NACL = "scans/xy_ascii/nacl01.dat"
ZINCITE_PEAKS = [31.78, 34.44, 36.26, 47.56, 56.62, 62.88, 66.38, 67.96, 69.1]

# (id, scan, fit() keywords, the same fit as oreval-batch fit options); "sample:" scans are the repository's own.
FIT_CASES = [
    ("demo_doublet", "sample:demo_two_peaks.xy", dict(range=(36.5, 45.5), peaks=[38.4, 44.6], doublet=True),
     ["--range", 36.5, 45.5, "--peak", 38.4, "--peak", 44.6, "--doublet"]),
    ("one_peak", NACL, dict(range=(23.5, 26), peaks=[24.71]), ["--range", 23.5, 26, "--peak", 24.71]),
    ("doublet", NACL, dict(range=(33.8, 36), peaks=[34.93], doublet=True),
     ["--range", 33.8, 36, "--peak", 34.93, "--doublet"]),
    ("two_cauchy_symmetric_spaced", NACL, dict(range=(41.5, 50.5), peaks=[42.82, 49.43], profile="cauchy",
                                               symmetric=True, spacing=2, repeat=1),
     ["--range", 41.5, 50.5, "--peak", 42.82, "--peak", 49.43, "--profile", "cauchy", "--symmetric",
      "--spacing", 2, "--repeat", 1]),
    ("same_shape_gauss", NACL, dict(range=(41.5, 50.5), peaks=[42.82, 49.43], profile="gauss", same_shape=True),
     ["--range", 41.5, 50.5, "--peak", 42.82, "--peak", 49.43, "--profile", "gauss", "--same-shape"]),
]


def source(name):
    return ROOT / "samples" / name[len("sample:"):] if name.startswith("sample:") else shared(name)


def without_time(d):
    return {k: v for k, v in d.items() if k != "Seconds"}


DEMO = ROOT / "samples" / "demo_two_peaks.xy"
DEMO_FIT = dict(range=(36.5, 45.5), peaks=[38.4, 44.6])
DEMO_OPTIONS = ["--range", 36.5, 45.5, "--peak", 38.4, "--peak", 44.6]


@pytest.fixture
def demo(tmp_path):
    """The demo scan copied into a folder of its own: the batch tool writes its fit file beside it."""
    path = tmp_path / "demo.xy"
    shutil.copy(DEMO, path)
    return path


@pytest.mark.parametrize("scan,kwargs,options", [c[1:] for c in FIT_CASES], ids=[c[0] for c in FIT_CASES])
def test_fit_equals_the_batch_tools_json(batch, tmp_path, scan, kwargs, options):
    path = source(scan)
    expected = batch.json(tmp_path, "fit", path, *options, "--json", "--no-save")
    result = oreval.fit(oreval.read(path), **kwargs)
    assert without_time(result.to_dict()) == without_time(expected)
    # The table and the report read the same values.
    assert result.peaks == expected["peaks"] and result.chisq == expected["Chisq"]
    assert result.stop_reason in ("converged", "iteration limit")


def test_fit_from_a_fit_file_equals_the_batch_tools_from(batch, tmp_path, demo):
    batch(tmp_path, "fit", demo, *DEMO_OPTIONS)  # writes demo.fit beside the scan
    fit_file = tmp_path / "demo.fit"
    expected = batch.json(tmp_path, "fit", demo, "--from", fit_file, "--repeat", 1, "--json", "--no-save")
    result = oreval.fit(oreval.read(demo), start=oreval.load_fit(fit_file), repeat=1)
    assert without_time(result.to_dict()) == without_time(expected)


def test_weighting_goes_to_the_run_as_the_settings_file_gives_it(batch, tmp_path, demo):
    ini = tmp_path / "unit.ini"
    ini.write_text("[Oreval]\nWeighting=unit\nIterations=8\n")
    expected = batch.json(tmp_path, "fit", demo, *DEMO_OPTIONS, "--settings", ini, "--json", "--no-save")
    options = oreval.FitOptions(iterations=8)
    result = oreval.fit(oreval.read(demo), **DEMO_FIT, weighting="unit", options=options)
    assert without_time(result.to_dict()) == without_time(expected)


def test_saved_fit_file_is_the_batch_tools_and_loads_back(batch, tmp_path, demo):
    batch(tmp_path, "fit", demo, *DEMO_OPTIONS)
    result = oreval.fit(oreval.read(demo), **DEMO_FIT)
    saved = result.save(tmp_path / "mine.fit")
    assert (tmp_path / "mine.fit").read_bytes() == (tmp_path / "demo.fit").read_bytes()
    loaded = oreval.load_fit(saved)
    assert loaded.path == str(saved) and loaded.range == result.range and loaded.peak_count == 2
    assert loaded.peaks[1]["Position"] == result.peaks[1]["Position"]
    assert len(loaded.scan) == len(oreval.read(demo))


def test_covariance_matches_the_uncertainties():
    result = oreval.fit(oreval.read(DEMO), **DEMO_FIT)
    names, cov = result.parameter_names, result.covariance
    assert cov.shape == (len(names), len(names)) and numpy.allclose(cov, cov.T)
    position = names.index("Position 1")
    assert numpy.sqrt(cov[position, position]) == pytest.approx(result.peaks[0]["PositionError"], rel=1e-12)


@pytest.mark.parametrize("kwargs,error,message", [
    (dict(range=(36.5, 45.5), peaks=[99.0]), oreval.FitError, "lies outside the scan"),
    (dict(range=(36.5, 45.5), peaks=[float("nan")]), oreval.FitError, "lies outside the scan"),
    (dict(range=(38.39, 38.41), peaks=[38.4]), oreval.FitError, "fewer than the"),
    (dict(range=(36.5, 45.5), peaks=[38.4], profile="lorentz"), ValueError, "pearson7, cauchy or gauss"),
    (dict(range=(36.5, 45.5), peaks=[38.4], weighting="square"), ValueError, "poisson, counts or unit"),
    (dict(range=(36.5, 45.5), peaks=[38.4], spacing=3), ValueError, "1, 2, 5, 10 or 20"),
    (dict(range=(36.5, 45.5)), ValueError, "needs peaks"),
])
def test_a_refused_fit_raises_with_the_programs_message(kwargs, error, message):
    with pytest.raises(error, match=message):
        oreval.fit(oreval.read(DEMO), **kwargs)


def test_model_at_a_peak_is_its_height_over_the_background():
    result = oreval.fit(oreval.read(DEMO), **DEMO_FIT)
    for p in result.peaks:
        x = p["Position"]
        background = numpy.polyval(result.background, x)  # coefficients of x³, x², x and 1
        assert result.model([x])[0] == pytest.approx(p["Intensity"] + background, rel=1e-3)


def test_fit_options_are_validated_in_one_place():
    with pytest.raises(ValueError, match="iterations"):
        oreval.FitOptions(iterations=0)
    with pytest.raises(ValueError, match="convergence"):
        oreval.FitOptions(convergence=0)


def test_a_damaged_fit_file_raises_format_error(tmp_path):
    bad = tmp_path / "bad.fit"
    bad.write_bytes(b"OREVAL1.0" + b"\xff" * 40)
    with pytest.raises(oreval.FormatError):
        oreval.load_fit(bad)
    with pytest.raises(oreval.FormatError, match="fit file not found"):
        oreval.load_fit(tmp_path / "none.fit")


def test_to_dataframe_gives_the_peak_table_or_says_what_it_needs():
    result = oreval.fit(oreval.read(DEMO), **DEMO_FIT)
    try:
        import pandas  # noqa: F401
    except ImportError:
        with pytest.raises(ImportError, match="python3-pandas"):
            result.to_dataframe()
        return
    frame = result.to_dataframe()
    assert list(frame.index) == [1, 2] and frame.loc[2, "Position"] == result.peaks[1]["Position"]


def test_plot_draws_scan_model_and_difference():
    pytest.importorskip("matplotlib")
    import matplotlib
    matplotlib.use("Agg")
    result = oreval.fit(oreval.read(DEMO), **DEMO_FIT)
    ax = result.plot()
    assert [line.get_label() for line in ax.get_lines()] == ["scan", "fit", "difference"]


def test_series_fits_each_scan_from_the_start_as_single_fits_do(tmp_path):
    first = oreval.fit(oreval.read(DEMO), **DEMO_FIT)
    paths = [DEMO, DEMO, DEMO]
    one_by_one = [oreval.fit(oreval.read(p), start=first).to_dict() for p in paths]
    threaded = oreval.series(paths, start=first, jobs=2)
    assert [without_time(r.to_dict()) for r in threaded] == [without_time(d) for d in one_by_one]


def test_the_interpreter_runs_other_threads_while_a_fit_is_in_cpp():
    """A thread that only counts keeps counting while another thread's fit runs in the engine."""
    scan = oreval.read(shared("scans/raw_gen2_RAW2/ZINCITE_brk_raw2.raw"))
    done = threading.Event()
    stamps = []

    def counter():
        while not done.is_set():
            stamps.append(time.perf_counter())
            time.sleep(0)

    thread = threading.Thread(target=counter)
    thread.start()
    try:
        begin = time.perf_counter()
        result = oreval.fit(scan, range=(30, 70), peaks=ZINCITE_PEAKS, doublet=True, repeat=20)
        end = time.perf_counter()
    finally:
        done.set()
        thread.join()
    inside = [t for t in stamps if begin <= t <= end]
    assert result.seconds > 0.05, "the fit must last long enough to tell"
    # With the lock held the counter would stop for the whole fit; released, it goes on throughout.
    gaps = numpy.diff([begin, *inside, end])
    assert gaps.max() < 0.5 * (end - begin)
