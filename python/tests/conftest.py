"""Fixtures of the module's tests: the shared real scans, the batch tool, and runs of it in a folder."""

import json
import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SHARED = pathlib.Path(os.environ.get("OREVAL_SHARED_DATA", ROOT.parent / "shared" / "testdata"))
FIXTURES = ROOT / "tests" / "data"


def shared(relative: str) -> pathlib.Path:
    """A file of the shared test data; the test is skipped when the collection is absent."""
    path = SHARED / relative
    if not path.exists():
        pytest.skip(f"shared test data absent: {path}")
    return path


@pytest.fixture
def batch():
    """Runs oreval-batch in a folder and returns its standard output; fails on a non-zero exit."""
    exe = os.environ.get("OREVAL_BATCH_EXE")
    if not exe or not os.path.exists(exe):
        pytest.skip("oreval-batch not built (OREVAL_BATCH_EXE unset)")

    def run(cwd, *args):
        done = subprocess.run([exe, *map(str, args)], cwd=cwd, capture_output=True, text=True, check=False)
        assert done.returncode == 0, done.stderr
        return done.stdout

    run.json = lambda cwd, *args: json.loads(run(cwd, *args))
    return run
