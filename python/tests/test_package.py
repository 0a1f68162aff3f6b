"""The package itself: version, readable help, stubs in step with the module."""

import ast
import inspect
import pathlib
import re

import oreval
from conftest import ROOT


def test_version_is_the_projects():
    project = re.search(r"project\(Oreval VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)
    assert oreval.__version__ == project


def test_every_public_name_has_a_docstring():
    missing = [name for name in oreval.__all__
               if name != "__version__" and not inspect.getdoc(getattr(oreval, name))]
    assert missing == []
    for cls in (oreval.Scan, oreval.FitFile, oreval.FitResult, oreval.LineResult, oreval.WAResult):
        for name, member in vars(cls).items():
            if not name.startswith("_"):
                assert inspect.getdoc(member), f"{cls.__name__}.{name}"


def test_stubs_declare_every_public_name():
    stub = ast.parse((pathlib.Path(oreval.__file__).parent / "__init__.pyi").read_text())
    declared = {n.name for n in stub.body if isinstance(n, (ast.FunctionDef, ast.ClassDef))}
    declared |= {t.id for n in stub.body if isinstance(n, (ast.Assign, ast.AnnAssign))
                 for t in (n.targets if isinstance(n, ast.Assign) else [n.target]) if isinstance(t, ast.Name)}
    assert set(oreval.__all__) - declared == set()
