# Libraries each benchmark links, by executable name.
set(VANTOR_BENCH_LIBRARIES_heap_bench vantor_foundation)
find_package(ZLIB REQUIRED)
set(VANTOR_BENCH_LIBRARIES_decompress_bench vantor_assets vantor_tool_formats ZLIB::ZLIB)
set(VANTOR_BENCH_LIBRARIES_classic_game_bench vantor_play)
