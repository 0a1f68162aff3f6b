"""Oreval from Python: the same engine as the desktop program and ``oreval-batch``.

Read a scan, fit its peaks, and run the single-line and Warren-Averbach analyses::

    import oreval
    scan = oreval.read("sample.xy")
    fit = oreval.fit(scan, range=(37.5, 39.5), peaks=[38.47])
    fit.to_dict()["peaks"][0]["Fwhm"]

Every result gives ``to_dict()`` with the keys and values of the batch tool's ``--json``. Errors raise
``oreval.FormatError``, ``oreval.FitError`` or ``oreval.AnalysisError`` (all ``oreval.Error``) with the
program's messages; notes of a reader and read-back problems of a writer are ``OrevalWarning`` warnings.
pandas and matplotlib are used when they can be imported and are needed by nothing else.
"""

from __future__ import annotations

import dataclasses
import json
import os
import warnings
from concurrent.futures import ThreadPoolExecutor
from typing import Any, Iterable, Mapping, Optional, Sequence, Tuple, Union

from ._oreval import (  # noqa: F401  (re-exported)
    AnalysisError,
    Error,
    FitError,
    FitFile,
    FitResult,
    FormatError,
    LineResult,
    Scan,
    WAResult,
    __version__,
    formats,
    writers,
)
from . import _oreval

__all__ = [
    "AnalysisError", "Error", "FitError", "FitFile", "FitOptions", "FitResult", "FormatError", "LineResult",
    "OrevalWarning", "Scan", "WAResult", "__version__", "fit", "formats", "load_fit", "lorentz_polarization",
    "rachinger", "read", "scale", "series", "single_line", "standard_from_fits", "to_fixed_slit",
    "to_variable_slit", "warren_averbach", "writers",
]

PathLike = Union[str, "os.PathLike[str]"]
_PROFILES = {"pearson7": 1, "cauchy": 2, "gauss": 3}
_SPACINGS = (1, 2, 5, 10, 20)


class OrevalWarning(UserWarning):
    """What the user should know about an accepted file or a written one."""


def _path(p: PathLike) -> str:
    return os.fspath(p)


def read(path: PathLike, format: Optional[int] = None, block: int = 0,
         settings: Optional[PathLike] = None) -> Scan:
    """Reads a scan file as the program loads it (see ``_oreval.read``); reader notes become warnings."""
    scan = _oreval.read(_path(path), format, block, None if settings is None else _path(settings))
    for note in scan.notes:
        warnings.warn(f"{scan.path}: {note}", OrevalWarning, stacklevel=2)
    return scan


def _without_signature(doc: Optional[str]) -> str:
    """A pybind11 docstring without the signature line it starts with."""
    return (doc or "").split("\n\n", 1)[-1]


read.__doc__ = _without_signature(_oreval.read.__doc__)


def _write(self: Scan, path: PathLike, format: str) -> str:
    """Writes the scan as "raw" (SIEMENS RAW2), "rd" (PHILIPS), "asc" (two columns) or "xda".

    A file that will not read back as this scan is written all the same, with an OrevalWarning saying why.
    Returns the path.
    """
    out = _path(path)
    problem = self._write(out, format)
    if problem:
        warnings.warn(f"{out}: will not read back as the scan: {problem}", OrevalWarning, stacklevel=2)
    return out


Scan.write = _write


@dataclasses.dataclass(frozen=True)
class FitOptions:
    """The settings of a fit run; None keeps the settings' value (12, 50, 0.0005, 0.8, poisson, True).

    iterations: failed or too small steps in a row that end a pass; max_total_iterations: iterations of the
    whole run; convergence: relative chi-square gain below which a step counts as failed;
    minimum_pearson_exponent: the lowest Pearson VII exponent a step may reach; weighting: "poisson",
    "counts" or "unit"; until_converged: go on past max_total_iterations while the last pass still gains.
    """

    iterations: Optional[int] = None
    max_total_iterations: Optional[int] = None
    convergence: Optional[float] = None
    minimum_pearson_exponent: Optional[float] = None
    weighting: Optional[str] = None
    until_converged: Optional[bool] = None

    def __post_init__(self) -> None:
        for name in ("iterations", "max_total_iterations"):
            v = getattr(self, name)
            if v is not None and (not isinstance(v, int) or v < 1):
                raise ValueError(f"{name} is a whole number from 1")
        if self.convergence is not None and not self.convergence > 0:
            raise ValueError("convergence is a number above 0")
        if self.minimum_pearson_exponent is not None and not self.minimum_pearson_exponent > 0.5:
            raise ValueError("minimum_pearson_exponent is a number above 0.5")
        if self.weighting is not None and self.weighting not in ("poisson", "counts", "unit"):
            raise ValueError("weighting is poisson, counts or unit")


def fit(scan: Scan, range: Optional[Tuple[float, float]] = None, peaks: Sequence[float] = (),
        start: Optional[FitFile] = None, profile: Optional[str] = None, doublet: Optional[bool] = None,
        symmetric: Optional[bool] = None, same_shape: Optional[bool] = None, spacing: Optional[int] = None,
        repeat: int = 0, weighting: Optional[str] = None, options: Optional[FitOptions] = None) -> FitResult:
    options = options or FitOptions()
    if weighting is not None:
        options = dataclasses.replace(options, weighting=weighting)
    if profile is not None and profile not in _PROFILES:
        raise ValueError("profile is pearson7, cauchy or gauss")
    if spacing is not None and spacing not in _SPACINGS:
        raise ValueError("spacing is 1, 2, 5, 10 or 20")
    if repeat < 0:
        raise ValueError("repeat is a count of 0 or more")
    if range is None and start is None:
        raise ValueError("fit needs range=(lo, hi) and peaks, or start=a fit file")
    if not peaks and start is None:
        raise ValueError("fit needs peaks or start=a fit file")
    return _oreval._fit(
        scan, None if range is None else (float(range[0]), float(range[1])), [float(p) for p in peaks], start,
        None if profile is None else _PROFILES[profile], symmetric, same_shape, doublet, spacing, repeat,
        options.iterations, options.max_total_iterations, options.convergence, options.minimum_pearson_exponent,
        options.weighting, options.until_converged)


fit.__doc__ = _without_signature(_oreval._fit.__doc__)


def _fit_file_dict(self: FitFile) -> dict:
    """The keys and values of ``oreval-batch fit --json`` (for a fit file: its peaks as stored)."""
    return json.loads(self._json())


def _fit_result_dict(self: FitResult) -> dict:
    """The keys and values ``oreval-batch fit --json`` prints for the same fit."""
    return json.loads(self.to_json())


def load_fit(path: PathLike) -> FitFile:
    """Reads a fit file; raises FormatError when it is missing or damaged."""
    return _oreval.load_fit(_path(path))


def _save(self: FitFile, path: PathLike) -> str:
    """Writes the fit file (atomically, as the program writes its files) and returns its path."""
    return self._save(_path(path))


FitFile.save = _save
FitFile.to_dict = _fit_file_dict
FitFile.peaks = property(lambda self: self.to_dict()["peaks"],
                         doc="The peak table: one dict per peak, each field and its ...Error (None when held).")
FitFile.background = property(lambda self: self.to_dict()["Background"],
                              doc="Background coefficients of x³, x², x and 1.")
FitResult.to_dict = _fit_result_dict


def _report(key: str, doc: str) -> property:
    return property(lambda self: self.to_dict()[key], doc=doc)


for _name, _key, _doc in (
        ("chisq", "Chisq", "χ² at the minimum."),
        ("reliability", "Reliability", "Reliability in percent."),
        ("residual_error", "ResidualError", "Residual error in percent."),
        ("stop_reason", "StopReason", '"converged", "iteration limit", "stopped by user" or "fault".'),
        ("evaluations", "Evaluations", "Evaluations of χ² and the curvature over all passes."),
        ("iterations", "Iterations", "Iterations of each run."),
        ("fit_points", "FitPoints", "Scan points the fit used."),
        ("degrees_of_freedom", "DegreesOfFreedom", "Fit points less free parameters."),
        ("seconds", "Seconds", "Time the runs took.")):
    setattr(FitResult, _name, _report(_key, _doc))


def _to_dataframe(self: FitFile) -> Any:
    """The peak table as a pandas DataFrame, one row per peak (needs pandas)."""
    try:
        import pandas
    except ImportError as e:
        raise ImportError("to_dataframe needs pandas (Debian: python3-pandas)") from e
    return pandas.DataFrame(self.peaks, index=pandas.RangeIndex(1, self.peak_count + 1, name="peak"))


FitFile.to_dataframe = _to_dataframe


def _pyplot() -> Any:
    try:
        import matplotlib.pyplot as plt
    except ImportError as e:
        raise ImportError("plot needs matplotlib (Debian: python3-matplotlib)") from e
    return plt


def _plot_fit(self: FitResult, ax: Any = None) -> Any:
    """The scan in the fitting range, the fitted model and the difference, on ax (a new one when None)."""
    import numpy
    ax = ax or _pyplot().subplots()[1]
    s = self.scan
    lo, hi = self.range
    inside = (s.angle >= lo) & (s.angle <= hi)
    x = numpy.asarray(s.angle[inside], dtype=float)
    y = numpy.asarray(s.counts[inside], dtype=float)
    model = self.model(x)
    ax.plot(x, y, ".", markersize=2, label="scan")
    ax.plot(x, model, "-", label="fit")
    ax.plot(x, y - model, "-", linewidth=0.8, label="difference")
    ax.set_xlabel("2θ (°)")
    ax.set_ylabel("counts")
    ax.legend()
    return ax


FitResult.plot = _plot_fit


def single_line(scan: Optional[Scan], fit: FitFile, standard: PathLike, points: Optional[int] = None,
                interval: Optional[float] = None, order: Optional[int] = None, cluster: Sequence[int] = (1,),
                deriv_order: Optional[int] = None, deriv_points: Optional[int] = None,
                out: Optional[PathLike] = None) -> LineResult:
    """The single-line size analysis of fitted peaks against the standard file, as ``oreval-batch line``.

    scan: the scan (None: the fit's own); fit: a FitResult or FitFile whose peaks are analysed; standard: the
    standard file; points: 256, 512 or 1024; interval: 2.5, 5, 10 or 20 Å; order: the reflection order;
    cluster: the peak numbers (from 1) analysed together; out: a folder to write a.cor and the coefficient,
    step and distribution files into (None writes nothing). Raises AnalysisError with the program's reason.
    """
    if points is not None and points not in (256, 512, 1024):
        raise ValueError("points is 256, 512 or 1024")
    if interval is not None and interval not in (2.5, 5, 10, 20):
        raise ValueError("interval is 2.5, 5, 10 or 20")
    if order is not None and not 0 <= order <= 32767:
        raise ValueError("order is a whole number from 0 to 32767")
    for d in (deriv_order, deriv_points):
        if d is not None and not 0 <= d <= 9:
            raise ValueError("deriv_order and deriv_points are whole numbers from 0 to 9")
    cluster = list(cluster)
    if not cluster or any(not 1 <= k <= 20 for k in cluster):
        raise ValueError("cluster holds peak numbers from 1")
    return _oreval._single_line(scan if scan is not None else fit.scan, fit, _path(standard), cluster, points,
                                interval, order, deriv_order, deriv_points, None if out is None else _path(out))


def _line_dict(self: Any) -> dict:
    """The keys and values the batch tool's --json prints for the same analysis."""
    return json.loads(self.to_json())


LineResult.to_dict = _line_dict
WAResult.to_dict = _line_dict
LineResult.warnings = property(lambda self: self.to_dict()["Warnings"], doc="What the analysis warns of.")
LineResult.files = property(lambda self: self.to_dict()["Files"], doc="The files written.")
WAResult.notes = property(lambda self: self.to_dict()["Notes"], doc="What the analysis notes.")
WAResult.files = property(lambda self: self.to_dict()["Files"], doc="The files written.")
for _name, _key in (("variance_size", "VarianceSize"), ("integral_breadth_size", "IntegralBreadthSize"),
                    ("distribution_size", "DistributionSize"), ("slope_size", "SlopeSize")):
    setattr(LineResult, _name, _report(_key, f"{_key} in Å (None when not available)."))
for _name, _key in (("mean_strain", "MeanStrain"), ("distribution_size", "DistributionSize"),
                    ("slope_size", "SlopeSize"), ("strain_at_mean_size", "StrainAtMeanSize")):
    setattr(WAResult, _name, _report(_key, f"{_key} (None when not available)."))


def _plot_line(self: LineResult, ax: Any = None) -> Any:
    """The Fourier coefficients A(L) and the column-length distribution, on ax (a new one when None)."""
    ax = ax or _pyplot().subplots()[1]
    ax.plot(self.column_length, self.coefficients, "-", label="A(L)")
    d = self.distribution
    ax.plot(self.column_length[:len(d)], d, "-", label="distribution")
    ax.set_xlabel("L (Å)")
    ax.legend()
    return ax


LineResult.plot = _plot_line


def warren_averbach(orders: Mapping[int, Union[PathLike, LineResult]], step: Union[PathLike, LineResult],
                    deriv_order: int = 2, deriv_points: int = 2, wavelength: Optional[float] = None,
                    first_order_angle: Optional[float] = None, out: Optional[PathLike] = None) -> WAResult:
    """Warren-Averbach analysis of two to six orders (1 to 6) of one reflection, as ``oreval-batch wa``.

    orders maps each order to its coefficient file, or to the LineResult that wrote it; step is a step file
    (or a LineResult that wrote one). out: a folder for afour.dat and NAME.siz (None writes nothing).
    """
    def file_of(value: Union[PathLike, LineResult], suffix: str) -> str:
        if isinstance(value, LineResult):
            written = [f for f in value.files if os.path.splitext(f)[1].startswith(suffix)]
            if not written:
                raise ValueError(f"the single-line result wrote no {suffix}… file; run it with out=")
            return written[0]
        return _path(value)

    pairs = [(int(k), file_of(v, ".f")) for k, v in orders.items()]
    if any(not 1 <= k <= 6 for k, _ in pairs):
        raise ValueError("orders are 1 to 6")
    return _oreval._warren_averbach(pairs, file_of(step, ".a"), deriv_order, deriv_points, wavelength,
                                    first_order_angle, None if out is None else _path(out))


def standard_from_fits(fits: Iterable[Union[PathLike, FitFile]], file: PathLike = "oreval.std") -> dict:
    """Merges the fitted peaks of fit files (paths or FitFile/FitResult) into the standard file.

    Entries within 0.01° of a new one are replaced (an OrevalWarning each). Returns entries, added, replaced.
    """
    models = [f if isinstance(f, FitFile) else load_fit(_path(f)) for f in fits]
    entries, added, replaced, notes = _oreval._standard_from_fits(models, _path(file))
    for note in notes:
        warnings.warn(note, OrevalWarning, stacklevel=2)
    return {"entries": entries, "added": added, "replaced": replaced}


def lorentz_polarization(scan: Scan, soller1: float, soller2: float, sigma: float) -> Scan:
    """The scan divided by the Lorentz-polarization factor for Soller slits soller1, soller2 (degrees) and σ*."""
    return _oreval._correct(scan, "lorentz_polarization", soller1=soller1, soller2=soller2, sigma=sigma)


def rachinger(scan: Scan) -> Scan:
    """The scan with its Kα2 component stripped (Rachinger, ratio 0.5)."""
    return _oreval._correct(scan, "rachinger")


def scale(scan: Scan, divisor: float) -> Scan:
    """The scan with every count divided by divisor (not 0)."""
    return _oreval._correct(scan, "scale", divisor=float(divisor))


def to_fixed_slit(scan: Scan) -> Scan:
    """The scan converted from variable to fixed divergence slit."""
    return _oreval._correct(scan, "to_fixed_slit")


def to_variable_slit(scan: Scan) -> Scan:
    """The scan converted from fixed to variable divergence slit."""
    return _oreval._correct(scan, "to_variable_slit")


def series(paths: Iterable[PathLike], start: FitFile, jobs: int = 1, format: Optional[int] = None,
           **fit_args: Any) -> list:
    """Fits each scan from the same starting model, jobs at a time on threads; results in the order given.

    The engine releases the interpreter lock, so threads run fits side by side. A scan that cannot be read
    or fitted raises its error; fit_args are those of fit(). For a process pool, send paths and return
    to_dict(): the results hold a workspace of the engine, which does not pickle.
    """
    def one(path: PathLike) -> FitResult:
        return fit(_oreval.read(_path(path), format, 0, None), start=start, **fit_args)

    paths = list(paths)
    if jobs <= 1:
        return [one(p) for p in paths]
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        return list(pool.map(one, paths))


# Shown as oreval.X in help() and tracebacks rather than as the extension's name.
for _cls in (AnalysisError, Error, FitError, FitFile, FitResult, FormatError, LineResult, Scan, WAResult):
    _cls.__module__ = __name__
