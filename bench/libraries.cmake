# Libraries each benchmark links, by executable name.
set(VANTOR_BENCH_LIBRARIES_heap_bench vantor_foundation)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
set(VANTOR_BENCH_LIBRARIES_decompress_bench vantor_assets vantor_tool_formats ZLIB::ZLIB PkgConfig::LZ4)
set(VANTOR_BENCH_LIBRARIES_classic_game_bench vantor_play)
# The games benchmark also runs the text game as a program of its own.
set(VANTOR_BENCH_PROGRAM_classic_game_bench vantor-classic)
set(VANTOR_BENCH_LIBRARIES_signature_bench vantor_save)
set(VANTOR_BENCH_LIBRARIES_value_channel_bench vantor_render_framework)
pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
set(VANTOR_BENCH_LIBRARIES_slot_allocator_bench vantor_render_framework PkgConfig::JEMALLOC)
set(VANTOR_BENCH_LIBRARIES_profile_checksum_bench vantor_save ZLIB::ZLIB)
