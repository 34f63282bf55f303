# Libraries each benchmark links, by executable name.
set(VANTOR_BENCH_LIBRARIES_heap_bench vantor_foundation)
