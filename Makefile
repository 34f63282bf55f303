# Entry points. Each target installs what is missing, configures and builds through the CMake presets.
# make fuzz FUZZ_ARGS=--merge also merges what the fuzzers found into the tracked corpus.
JOBS ?= $(shell nproc)

.PHONY: play test tsan bench fuzz format lint deps clean

# Each target installs its own set of Debian packages (scripts/install-deps.sh --list SET names them):
# playing needs the compiler and the programs' libraries alone, not the benchmarks' and fuzzers' peers.
deps-%: scripts/install-deps.sh
	scripts/install-deps.sh $(subst +, ,$*)
deps: deps-play+test

play: deps-play
	cmake --preset release >/dev/null
	cmake --build --preset release --target vantor vantor-classic vantor-minigame -j $(JOBS)
	build/release/vantor-classic $(ARGS)

# ThreadSanitizer keeps each process with threads a second longer at exit, to catch races in exit handlers:
# its test processes mostly wait, so several run on each core.
TSAN_TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 4 )))

# The sanitizer build and its tests, then the tests of threaded code and short runs of the whole engine and
# mini-game programs, built and run with ThreadSanitizer.
# Every header compiled on its own (the header check) shares the sanitizer build's run, filling its cores.
# The program tests and the soak's whole games start the optimised programs, built before they run; they
# play the sanitizer tree's disc (the same bytes) rather than building the tools and writing the disc again.
# A release tree configured by make play writes its own again.
test: deps-play+test
	cmake --preset ci >/dev/null
	cmake --build --preset ci -j $(JOBS) --target all vantor_header_check
	cmake --preset release -DVANTOR_DISC_FROM=ci >/dev/null
	cmake --build --preset release -j $(JOBS) --target vantor vantor-classic vantor-minigame
	ctest --preset ci -j $(JOBS)
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(TSAN_TEST_JOBS)

# The threaded tests alone (save loops, the host layer, streaming, the speaker, the reset button) and the
# whole programs' runs under ThreadSanitizer.
tsan: deps-play+test
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(TSAN_TEST_JOBS)

bench: deps-play+bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

fuzz: deps-play+fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	scripts/run-fuzzers.sh $(FUZZ_ARGS) build/fuzz

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

lint:
	scripts/lint-host-calls.sh
	scripts/check-layers.py

clean:
	rm -rf build
