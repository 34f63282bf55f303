# Entry points. Each target installs what is missing, configures and builds through the CMake presets.
# make fuzz FUZZ_ARGS=--merge also merges what the fuzzers found into the tracked corpus.
JOBS ?= $(shell nproc)
DEPS_STAMP := build/.deps-installed

.PHONY: play test tsan bench fuzz format lint deps clean

deps: $(DEPS_STAMP)
$(DEPS_STAMP): scripts/install-deps.sh
	scripts/install-deps.sh
	@mkdir -p build && touch $@

play: deps
	cmake --preset release >/dev/null
	cmake --build --preset release --target vantor vantor-classic -j $(JOBS)
	build/release/game/play/vantor-classic $(ARGS)

# The sanitizer build (with every header compiled on its own) and its tests, then the tests of threaded
# code built and run with ThreadSanitizer.
test: deps
	cmake --preset ci >/dev/null
	cmake --build --preset ci -j $(JOBS)
	cmake --build --preset headers -j $(JOBS)
	ctest --preset ci -j $(JOBS)
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# The threaded tests alone (save loops, the host layer, streaming) under ThreadSanitizer.
tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

bench: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	scripts/run-fuzzers.sh $(FUZZ_ARGS) build/fuzz

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

lint:
	scripts/lint-host-calls.sh

clean:
	rm -rf build
