"""read() and Scan: every reader as the batch tool reads it, views, writers, notes and refusals."""

import shutil
import warnings

import numpy
import pytest

import oreval
from conftest import FIXTURES, shared

# One file per format code: the repository's fixtures for the old text formats, the shared real scans else.
READER_CASES = [
    (1, "fixture:text_20deg.dfa"), (2, "scans/raw_gen3_RAW1.01/Cu3Au-1.raw"), (3, "scans/xy_ascii/nacl01.dat"),
    (4, "fixture:text_sample.pd3"), (5, "fixture:text_sample.zds"), (6, "fixture:text_four_pairs.cri"),
    (7, "fixture:text_sample.tru"), (8, "scans/philips_udf/01H2W13.UDF"), (9, "scans/philips_rd_V3RD/Sample2.rd"),
    (10, "scans/stoe_RAW_1/stoe_aimat.raw"), (11, "fixture:text_sample.mdi"), (12, "fixture:text_sample.dif"),
    (13, "fixture:text_10to20.asc"), (14, "fixture:text_25_values.xda"), (15, "scans/xrdml/XRD-918-16_10.xrdml"),
    (16, "scans/brml/TiOF.brml"), (17, "scans/rigaku_rasx/JO_KL_16_ZF_3_60deg.rasx"),
    (18, "scans/rigaku_ras/rigaku_nims.ras"),
]


def case_path(name):
    return FIXTURES / name[len("fixture:"):] if name.startswith("fixture:") else shared(name)


def batch_points(batch, tmp_path, path, code):
    """Header values and points as `oreval-batch info --points` prints them."""
    header, points = {}, []
    for line in batch(tmp_path, "info", path, "--format", code, "--points").splitlines():
        key, _, value = line.partition("\t")
        if key[:1].isdigit() or key[:1] == "-":
            points.append((float(key), float(value)))
        else:
            header[key] = value
    return header, numpy.array(points, dtype=numpy.float32).reshape(-1, 2)


def test_formats_table_has_every_code_once():
    codes = [f["code"] for f in oreval.formats()]
    assert codes == list(range(1, len(codes) + 1))
    # every format but the HDF5 frames (tested with the series) has a reader case here
    assert {c for c, _ in READER_CASES} == set(range(1, 19))


@pytest.mark.parametrize("code,name", READER_CASES, ids=[f"{c}" for c, _ in READER_CASES])
def test_every_reader_gives_what_the_batch_tool_loads(batch, tmp_path, code, name):
    path = case_path(name)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", oreval.OrevalWarning)
        scan = oreval.read(path)  # by content, as the batch tool chooses
    assert scan.format == code
    header, points = batch_points(batch, tmp_path, path, code)
    assert len(scan) == int(header["Count"]) == len(points)
    numpy.testing.assert_array_equal(scan.angle, points[:, 0])
    numpy.testing.assert_array_equal(scan.counts, points[:, 1])
    assert scan.step == numpy.float32(float(header["Step"]))
    assert scan.wavelengths["mean"] == numpy.float32(float(header["LambdaMean"]))


def test_arrays_are_read_only_views_of_the_scan():
    scan = oreval.read(shared("scans/xy_ascii/nacl01.dat"))
    a = scan.angle
    assert a.dtype == numpy.float32 and not a.flags.writeable and not a.flags.owndata
    assert numpy.shares_memory(a, scan.angle)  # the same memory each time: no copy
    with pytest.raises(ValueError):
        a[0] = 1


@pytest.mark.parametrize("content,message", [
    (b"", "not a valid SIEMENS"),
    (b"RAW1.01" + b"\0" * 20, "RAW"),
])
def test_a_damaged_file_raises_format_error_with_the_programs_text(tmp_path, content, message):
    path = tmp_path / "damaged.raw"
    path.write_bytes(content)
    with pytest.raises(oreval.FormatError, match=message) as raised:
        oreval.read(path, format=2)
    assert str(path) in str(raised.value)


def test_missing_file_and_unknown_format_are_refused(tmp_path):
    with pytest.raises(oreval.FormatError, match="file not found"):
        oreval.read(tmp_path / "none.xy")
    (tmp_path / "a.xy").write_text("10 1\n10.1 2\n")
    with pytest.raises(oreval.FormatError, match="no reader for format 99"):
        oreval.read(tmp_path / "a.xy", format=99)
    assert issubclass(oreval.FormatError, oreval.Error)


def test_write_then_read_back_gives_the_same_scan(tmp_path):
    scan = oreval.read(shared("scans/xy_ascii/nacl01.dat"))
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # an even grid reads back: no warning
        out = scan.write(tmp_path / "nacl.raw", "raw")
    back = oreval.read(out)
    assert back.format == 2
    numpy.testing.assert_allclose(back.angle, scan.angle, atol=0.01)  # the layout holds an even grid
    numpy.testing.assert_array_equal(back.counts, scan.counts)


def test_write_warns_when_the_file_will_not_read_back(tmp_path):
    uneven = tmp_path / "uneven.xy"
    uneven.write_text("10 5\n10.1 6\n10.5 7\n11 8\n")
    scan = oreval.read(uneven, format=3)
    with pytest.warns(oreval.OrevalWarning, match="will not read back"):
        scan.write(tmp_path / "uneven.raw", "raw")  # an even grid from the first angle
    with pytest.raises(ValueError, match="no writer"):
        scan.write(tmp_path / "x", "png")


def test_reader_notes_become_warnings_and_nothing_prints(tmp_path, capfd):
    raw = shared("scans/raw_gen3_RAW1.01/Cu3Au-1.raw").read_bytes()
    cut = tmp_path / "cut.raw"
    cut.write_bytes(raw[: len(raw) - 400])  # the header declares more points than remain
    with pytest.warns(oreval.OrevalWarning, match="ends early"):
        scan = oreval.read(cut)
    assert scan.notes and "missing" in scan.notes[0]
    with pytest.raises(oreval.FormatError):
        oreval.read(cut, format=9)
    assert capfd.readouterr() == ("", "")
