"""single_line, warren_averbach, standard_from_fits and the corrections: the batch tool's numbers and the truth
of the known-answer cases."""

import json
import shutil

import numpy
import pytest

import oreval
from conftest import shared

OPEN1 = "sizestrain/open1_lorentz_Al_111"
OPEN2 = "sizestrain/open2_wa_NaCl_111"
# The three orders of open2 and the fitting range around each.
OPEN2_ORDERS = [(1, 27.3655, 1.0), (2, 56.4703, 1.2), (3, 90.4109, 1.8)]


def without(d, *keys):
    return {k: v for k, v in d.items() if k not in keys}


def copy_case(case, tmp_path, names):
    """The case's sample.xy and standard.xy copied under the given names, so each fit file has its own stem."""
    for sample, standard in names:
        shutil.copy(shared(case) / "sample.xy", tmp_path / f"{sample}.xy")
        shutil.copy(shared(case) / "standard.xy", tmp_path / f"{standard}.xy")


@pytest.fixture
def open1(batch, tmp_path):
    """open1 fitted by the batch tool, with its standard file: the inputs of both routes."""
    copy_case(OPEN1, tmp_path, [("sample", "standard")])
    for name in ("sample", "standard"):
        batch(tmp_path, "fit", tmp_path / f"{name}.xy", "--range", 37.5, 39.5, "--peak", 38.4725, "--repeat", 2)
    batch(tmp_path, "standard", tmp_path / "standard.fit", "--file", tmp_path / "oreval.std")
    return tmp_path


def test_single_line_equals_the_batch_tools_json(batch, open1):
    expected = batch.json(open1, "line", open1 / "sample.xy", "--from", open1 / "sample.fit", "--standard",
                          open1 / "oreval.std", "--interval", 5, "--out", open1 / "batch", "--json")
    result = oreval.single_line(oreval.read(open1 / "sample.xy"), oreval.load_fit(open1 / "sample.fit"),
                                standard=open1 / "oreval.std", interval=5, out=open1 / "mine")
    assert without(result.to_dict(), "Files") == without(expected, "Files")
    # The same files with the same texts.
    for theirs, mine in zip(expected["Files"], result.files):
        assert open(theirs, "rb").read() == open(mine, "rb").read()


def test_the_whole_route_in_python_finds_the_known_size(tmp_path):
    """Fit, standard file, single-line analysis: the README's worked example on the open size case."""
    fits = {name: oreval.fit(oreval.read(shared(OPEN1) / f"{name}.xy"), range=(37.5, 39.5), peaks=[38.4725],
                             repeat=2) for name in ("sample", "standard")}
    update = oreval.standard_from_fits([fits["standard"]], tmp_path / "oreval.std")
    assert update == {"entries": 1, "added": 1, "replaced": 0}
    line = oreval.single_line(None, fits["sample"], standard=tmp_path / "oreval.std")
    truth = json.loads((shared(OPEN1) / "truth.json").read_text())["reflections"][0]["sample"]
    assert line.slope_size == pytest.approx(truth["total_L_area_A"], rel=0.05)
    assert line.integral_breadth_size == pytest.approx(truth["total_L_vol_A"], rel=0.02)
    assert line.files == []  # nothing written without out=
    assert len(line.coefficients) == len(line.column_length) and line.coefficients[0] == pytest.approx(1)


def test_standard_file_is_the_batch_tools(batch, open1):
    oreval.standard_from_fits([open1 / "standard.fit"], open1 / "mine.std")
    assert (open1 / "mine.std").read_text() == (open1 / "oreval.std").read_text()
    with pytest.warns(oreval.OrevalWarning, match="replaced"):
        update = oreval.standard_from_fits([open1 / "standard.fit"], open1 / "mine.std")
    assert update["replaced"] == 1 and update["entries"] == 1


def test_warren_averbach_equals_the_batch_tools_json(batch, tmp_path):
    copy_case(OPEN2, tmp_path, [(f"sample{k}", f"standard{k}") for k, _, _ in OPEN2_ORDERS])
    for k, angle, half in OPEN2_ORDERS:
        for name in (f"sample{k}", f"standard{k}"):
            batch(tmp_path, "fit", tmp_path / f"{name}.xy", "--range", angle - half, angle + half, "--peak", angle,
                  "--repeat", 2)
    batch(tmp_path, "standard", *[tmp_path / f"standard{k}.fit" for k, _, _ in OPEN2_ORDERS], "--file",
          tmp_path / "oreval.std")
    lines = {}
    for k, _, _ in OPEN2_ORDERS:
        batch(tmp_path, "line", tmp_path / f"sample{k}.xy", "--from", tmp_path / f"sample{k}.fit", "--standard",
              tmp_path / "oreval.std", "--order", k, "--out", tmp_path / "d", "--json")
        lines[k] = oreval.single_line(oreval.read(tmp_path / f"sample{k}.xy"),
                                      oreval.load_fit(tmp_path / f"sample{k}.fit"), standard=tmp_path / "oreval.std",
                                      order=k, out=tmp_path / "mine")
    orders = [a for k, _, _ in OPEN2_ORDERS for a in ("--order", f"{k}={tmp_path}/d/sample{k}.f{k}")]
    expected = batch.json(tmp_path, "wa", *orders, "--step", tmp_path / "d" / "sample1.a3", "--out",
                          tmp_path / "d", "--json")
    result = oreval.warren_averbach(lines, step=lines[1], out=tmp_path / "mine")
    assert without(result.to_dict(), "Files") == without(expected, "Files")
    truth = json.loads((shared(OPEN2) / "truth.json").read_text())["warren_averbach"]["eps_rms_of_L"]
    strain = dict(zip(result.column_length, result.strain_rms))
    for l in (50.0, 100.0, 150.0):
        assert strain[l] == pytest.approx(truth["eps_rms"][truth["L"].index(l)], rel=0.1), l


@pytest.mark.parametrize("kwargs,message", [
    (dict(standard="missing.std"), "missing.std"),
    (dict(standard="oreval.std", cluster=[2]), "peak"),
])
def test_a_refused_analysis_raises_analysis_error(open1, monkeypatch, kwargs, message):
    monkeypatch.chdir(open1)
    with pytest.raises(oreval.AnalysisError, match=message):
        oreval.single_line(oreval.read("sample.xy"), oreval.load_fit("sample.fit"), **kwargs)


def test_warren_averbach_needs_two_orders():
    with pytest.raises(oreval.AnalysisError, match="At least two"):
        oreval.warren_averbach({1: "a.f1"}, step="a.a3")


# (correction, keywords, counts after it from the counts c and angles t before it, or None: only checked to change)
CORRECTIONS = [
    (oreval.scale, dict(divisor=4), lambda c, t: (c.astype(numpy.float64) / 4).astype(numpy.float32)),
    (oreval.rachinger, {}, None),
    (oreval.to_fixed_slit, {}, None),
    (oreval.to_variable_slit, {}, None),
    (oreval.lorentz_polarization, dict(soller1=2.5, soller2=2.5, sigma=0.2), None),
]


@pytest.mark.parametrize("correct,kwargs,expected", CORRECTIONS, ids=[c[0].__name__ for c in CORRECTIONS])
def test_corrections_return_a_new_scan_and_leave_the_old(correct, kwargs, expected):
    scan = oreval.read(shared(OPEN1) / "sample.xy")
    before = numpy.array(scan.counts)
    corrected = correct(scan, **kwargs)
    numpy.testing.assert_array_equal(scan.counts, before)
    numpy.testing.assert_array_equal(corrected.angle, scan.angle)
    if expected is None:
        assert not numpy.array_equal(corrected.counts, before)
    else:
        numpy.testing.assert_array_equal(corrected.counts, expected(before, scan.angle))


@pytest.mark.parametrize("correct,kwargs,message", [
    (oreval.scale, dict(divisor=0), "The factor must be a number other than 0!"),
    (oreval.lorentz_polarization, dict(soller1=0, soller2=0, sigma=0.2), "Soller slits"),
])
def test_a_refused_correction_raises_with_the_programs_text(correct, kwargs, message):
    with pytest.raises(oreval.AnalysisError, match=message):
        correct(oreval.read(shared(OPEN1) / "sample.xy"), **kwargs)
