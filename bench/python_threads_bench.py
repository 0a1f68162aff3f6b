"""Two Python threads fitting side by side against the same fits one after the other: the module releases the
interpreter lock while the engine runs, so on two cores the threads should take about half the time.

Run: PYTHONPATH=build/python /usr/bin/python3 bench/python_threads_bench.py [SCAN]  (make bench runs it)
"""

import pathlib
import sys
import threading
import time

import oreval

ROOT = pathlib.Path(__file__).resolve().parents[1]
DEFAULT_SCAN = ROOT.parent / "shared" / "testdata" / "scans" / "raw_gen2_RAW2" / "ZINCITE_brk_raw2.raw"
PEAKS = [31.78, 34.44, 36.26, 47.56, 56.62, 62.88, 66.38, 67.96, 69.1]
FITS_PER_THREAD = 8


def work(scan):
    for _ in range(FITS_PER_THREAD):
        oreval.fit(scan, range=(30, 70), peaks=PEAKS, doublet=True, repeat=2)


def best_of(runs, f):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_SCAN
    if not path.exists():
        print(f"python_threads_bench: {path} absent; skipped")
        return
    scan = oreval.read(path)

    def sequential():
        work(scan)
        work(scan)

    def threaded():
        threads = [threading.Thread(target=work, args=(scan,)) for _ in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    one = best_of(3, sequential)
    two = best_of(3, threaded)
    print(f"python_threads_bench: {2 * FITS_PER_THREAD} fits, one after the other {one:.3f} s, "
          f"two threads {two:.3f} s, ratio {two / one:.2f}")


if __name__ == "__main__":
    main()
