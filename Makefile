# Two commands on a fresh Debian 12 machine: `make run` and `make test`.
SHELL := /bin/bash
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
SAMPLE ?= samples/demo_two_peaks.xy
FUZZ_SECONDS ?= 30
# Warnings stop the build only where CI asks for it (.ci/run exports OREVAL_WERROR=ON); a user's build warns.
OREVAL_WERROR ?= OFF

.PHONY: run test build deps python test-asan test-tsan fuzz-smoke bench format clean

deps:
	@bash scripts/bootstrap.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DOREVAL_WERROR=$(OREVAL_WERROR)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Builds and installs the Python module for Debian's python3 (system-wide as root, else for the user).
python: build
	@bash scripts/install_python.sh $(BUILD)

# Opens the program on the sample scan; without a display it says so and checks the sample headless.
run: build
	@bash scripts/run.sh $(BUILD) $(SAMPLE)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOREVAL_SANITIZE=ON -DOREVAL_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The fit's threads under ThreadSanitizer: the worker run, its queued reports, the stop flag, the two-core
# evaluation, and the windows that drive them.
TSAN_TESTS := test_fit_fit_driver test_fit_fit_summary test_fit_marquardt test_ui_fit_run test_ui_main_window test_ui_series_dialog
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOREVAL_TSAN=ON -DOREVAL_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	cd $(TSAN_BUILD)/tests && for t in $(TSAN_TESTS); do \
	  QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/scripts/tsan.supp" ./$$t || exit 1; \
	done

# Each libFuzzer target runs FUZZ_SECONDS on its seed corpus (copied, so the repository stays clean).
fuzz-smoke: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DOREVAL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@bash scripts/fuzz_smoke.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done
	@if [ -d $(BUILD)/python/oreval ]; then PYTHONPATH=$(BUILD)/python /usr/bin/python3 bench/python_threads_bench.py; fi

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
