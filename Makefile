# The two set-up commands: `make demo` and `make test`. Both install what they need.
JOBS ?= $(shell nproc)
GEN  := -G Ninja

.PHONY: deps test stress fuzz demo bench release clean

deps:
	scripts/install-deps

# Every test of the Test build; the fuzz targets replay their seed corpora there.
test: deps
	cmake -S . -B build/test $(GEN) -DCMAKE_BUILD_TYPE=Test
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS)

# The whole suite three times in a row under a load on every core; each run's
# tests, failures, seconds and load.
stress: deps
	scripts/stress-test -n 3 -j $(JOBS)

# The fuzz targets under libFuzzer (clang), each for PLX_FUZZ_SECONDS.
fuzz: deps
	cmake -S . -B build/fuzz $(GEN) -DCMAKE_BUILD_TYPE=Fuzz -DPLX_FUZZ=ON \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz --target fuzzers -j $(JOBS)
	ctest --test-dir build/fuzz -L fuzz --output-on-failure -j $(JOBS)

release: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

# The demo needs the publishing program and its data folder, not the tests.
demo: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release --target plexivo pptx-info -j $(JOBS)
	scripts/demo build/release

bench: release
	cmake --build build/release --target benchmarks -j $(JOBS)
	@for b in build/release/bench/*; do [ -x "$$b" ] && "$$b" || true; done

clean:
	rm -rf build
