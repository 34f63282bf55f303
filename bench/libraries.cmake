# Libraries each benchmark links, by executable name. VANTOR_BENCH_TEST_ARGS_<name> narrows the round its
# test runs where one of everything is more than a second or two.
set(VANTOR_BENCH_LIBRARIES_heap_bench vantor_foundation)
set(VANTOR_BENCH_TEST_ARGS_heap_bench --paired_rounds=1)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
set(VANTOR_BENCH_LIBRARIES_decompress_bench vantor_assets vantor_tool_formats ZLIB::ZLIB PkgConfig::LZ4)
set(VANTOR_BENCH_LIBRARIES_classic_game_bench vantor_play)
# The games benchmark also runs the text game as a program of its own.
set(VANTOR_BENCH_PROGRAM_classic_game_bench vantor-classic)
# The headless frames are the engine program's own, started as a process; its test plays a few of them.
set(VANTOR_BENCH_PROGRAM_headless_frame_bench vantor)
set(VANTOR_BENCH_TEST_ARGS_headless_frame_bench --frames=200)
set(VANTOR_BENCH_LIBRARIES_signature_bench vantor_save)
set(VANTOR_BENCH_LIBRARIES_value_channel_bench vantor_render_framework)
pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
set(VANTOR_BENCH_LIBRARIES_slot_allocator_bench vantor_render_framework PkgConfig::JEMALLOC)
find_package(absl REQUIRED)
set(VANTOR_BENCH_LIBRARIES_hybrid_manager_bench vantor_entities absl::flat_hash_map)
# The engine's package manager makes its screens through the screens' factory: in a unity build the
# object that holds it comes in with the engine's loader, so the screens are linked too.
set(VANTOR_BENCH_LIBRARIES_frontend_engine_bench vantor_frontend_engine vantor_frontend_screens vantor_tool_formats
    PkgConfig::JEMALLOC)
set(VANTOR_BENCH_LIBRARIES_bone_palette_bench vantor_render_framework vantor_tool_formats)
set(VANTOR_BENCH_LIBRARIES_profile_checksum_bench vantor_profile ZLIB::ZLIB)
set(VANTOR_BENCH_LIBRARIES_live_window_bench vantor_platform PkgConfig::SDL2)
# GSL's Brent minimiser is the peer of the path's nearest-point search.
pkg_check_modules(GSL REQUIRED IMPORTED_TARGET gsl)
set(VANTOR_BENCH_LIBRARIES_bezier_nearest_bench vantor_entity_hybrids PkgConfig::GSL)
# GSL's cubic solver is the peer of the curves' root search on weighted segments.
set(VANTOR_BENCH_LIBRARIES_curve_eval_bench vantor_animation PkgConfig::GSL)
# glm's ray-triangle test is the peer of the board's region pick.
set(VANTOR_BENCH_LIBRARIES_region_pick_bench vantor_scene_pick)
# Embree's single-ray intersection is the peer of the navigation meshes' vertical casts.
find_package(embree 3 REQUIRED)
set(VANTOR_BENCH_LIBRARIES_nav_raycast_bench vantor_world vantor_tool_formats embree)
# OSMesa, Mesa's software OpenGL, is the peer of the host rasteriser on the recorded frames.
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
set(VANTOR_BENCH_LIBRARIES_gx_replay_bench vantor_platform PkgConfig::OSMESA)
set(VANTOR_BENCH_SOURCES_gx_replay_bench ${CMAKE_CURRENT_SOURCE_DIR}/gx_gl_peer.cpp)
# Compiled apart: in one unity file with the benchmark, its state would use the benchmark's anonymous types.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/gx_gl_peer.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set(VANTOR_BENCH_TEST_ARGS_gx_replay_bench --benchmark_filter=board_single_sampled)
# Bullet (its collision dispatcher and sequential-impulse solver) and ODE (dCollide and its quick step)
# are the peers of the contact points and the rigid-body solver.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(ODE REQUIRED IMPORTED_TARGET ode)
set(VANTOR_BENCH_LIBRARIES_physics_bench vantor_physics_dynamics PkgConfig::BULLET PkgConfig::ODE)
# libsamplerate's linear converter is the peer of the sound engine's resampler.
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
set(VANTOR_BENCH_LIBRARIES_resampler_bench vantor_audio_engine PkgConfig::SAMPLERATE)
# The host audio library's 16-bit PCM voices are the peer of its ADPCM voices (the same mixing, no decoding).
set(VANTOR_BENCH_LIBRARIES_adpcm_voices_bench vantor_platform vantor_tool_formats)
# A std::unordered_map with the same FIFO budget is the peer of the animation runtime's frame cache.
set(VANTOR_BENCH_LIBRARIES_anim_frame_cache_bench vantor_animation)
# osgAnimation is the peer of the animation runtime's tick (trees, frame arithmetic and the frame builder);
# Orocos KDL's position solver the peer of the pose skeleton's two-bone IK.
pkg_check_modules(OSGANIMATION REQUIRED IMPORTED_TARGET openscenegraph-osgAnimation openscenegraph-osgUtil
    openscenegraph-osg)
set(VANTOR_BENCH_LIBRARIES_anim_tree_bench vantor_animation vantor_tool_formats PkgConfig::OSGANIMATION)
set(VANTOR_BENCH_LIBRARIES_anim_presenter_bench vantor_animation vantor_tool_formats PkgConfig::OSGANIMATION)
set(VANTOR_BENCH_LIBRARIES_anim_clip_bench vantor_animation vantor_tool_formats)
pkg_check_modules(OROCOS_KDL REQUIRED IMPORTED_TARGET orocos-kdl)
set(VANTOR_BENCH_LIBRARIES_skeleton_ik_bench vantor_animation PkgConfig::OROCOS_KDL)
# mimalloc and glibc malloc are the peers of the effects runtime's small-block allocator and block pool.
find_package(mimalloc REQUIRED)
set(VANTOR_BENCH_LIBRARIES_effects_alloc_bench vantor_effects mimalloc)
# libmpg123 and libavcodec are the peers of the sound engine's Layer III decoder, libavcodec of its XA
# decoder; libmp3lame codes the tune they decode.
pkg_check_modules(SOUND_DECODER_PEERS REQUIRED IMPORTED_TARGET lame libmpg123 libavcodec libavutil)
set(VANTOR_BENCH_LIBRARIES_sound_decoders_bench vantor_audio_engine vantor_tool_sound PkgConfig::SOUND_DECODER_PEERS)
set(VANTOR_BENCH_SOURCES_sound_decoders_bench ${VANTOR_ROOT}/tools/sound/tests/layer3_references.cpp)
# Irrlicht's particle system on its null driver is the peer of the effects runtime's particle update and
# evaluation; memcpy of the same bytes the peer of the particle renderer's quads.
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
set(VANTOR_BENCH_LIBRARIES_particle_bench vantor_tool_formats ${IRRLICHT_LIBRARY})
set(VANTOR_BENCH_SOURCES_particle_bench ${CMAKE_CURRENT_SOURCE_DIR}/irrlicht_particles_peer.cpp)
# Whole, so that the gropers install themselves: mesh particles draw their models through them.
set(VANTOR_BENCH_WHOLE_particle_bench vantor_effects)
# Its own language standard, so never in a unity file with C++20 sources.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/irrlicht_particles_peer.cpp PROPERTIES COMPILE_OPTIONS -std=gnu++17
    SKIP_UNITY_BUILD_INCLUSION ON)
# The gropers' shading paths have no outside peer: their floor is the base-material path.
set(VANTOR_BENCH_LIBRARIES_groper_paths_bench vantor_effects)
set(VANTOR_BENCH_LIBRARIES_audio_heap_bench vantor_audio_runtime)
# The board's collision mesh read as the disc's asset; Bullet's triangle-mesh shape, ODE's trimesh and
# Embree's rays are its peers.
set(VANTOR_BENCH_LIBRARIES_physics_mesh_bench vantor_physics_dynamics vantor_entity_plugins vantor_tool_formats PkgConfig::BULLET
    PkgConfig::ODE embree)
set(VANTOR_BENCH_WHOLE_physics_mesh_bench vantor_collision)
# SoundTouch's tempo change is the peer of the sound engine's time stretch.
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
set(VANTOR_BENCH_LIBRARIES_time_stretch_bench vantor_audio_engine vantor_tool_sound PkgConfig::SOUNDTOUCH
    PkgConfig::SOUND_DECODER_PEERS)
set(VANTOR_BENCH_SOURCES_time_stretch_bench ${VANTOR_ROOT}/tools/sound/tests/layer3_references.cpp)
# libavcodec's decoder of the same 4-bit format is the peer of the host audio library's DSP ADPCM decoding.
set(VANTOR_BENCH_LIBRARIES_dsp_adpcm_decode_bench vantor_platform vantor_tool_formats PkgConfig::SOUND_DECODER_PEERS)
