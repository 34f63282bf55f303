#!/usr/bin/env bash
# The engine and the game reach the operating system only through platform/: seeds and the simulated
# clock must decide everything. Tools, tests and benchmarks may call the host directly.
set -uo pipefail
cd "$(dirname "$0")/.."

pattern='\b(fopen|srand|getenv|sleep|usleep|nanosleep)\s*\(|\brand\s*\(\s*\)|[^_a-zA-Z]time\s*\(\s*(NULL|nullptr|0)?\s*\)|std::thread|system_clock|std::this_thread::sleep'
hits=$(git ls-files '*.h' '*.cpp' \
        | grep -v -E '^(platform|tools|tests|bench|cmake)/' \
        | grep -v -E '(^|/)tests/' \
        | xargs -r grep -n -E "$pattern" 2>/dev/null)
if [ -n "$hits" ]; then
    echo "Host calls outside platform/ (use the platform layer instead):"
    echo "$hits"
    exit 1
fi
echo "lint: no host calls outside platform/"
