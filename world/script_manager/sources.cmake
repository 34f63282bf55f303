list(APPEND WORLD_SOURCES
    script_manager/script_chapters.cpp
    script_manager/script_enum_hash_names.cpp
    script_manager/script_fades.cpp
    script_manager/script_game_properties.cpp
    script_manager/script_manager.cpp
    script_manager/script_missions.cpp
    script_manager/script_sounds.cpp
    script_manager/script_timers.cpp
    script_manager/script_trigger_cache.cpp
    script_manager/script_zones.cpp)
# The game audio headers define the sound-name hash twice; the sound services stay out of the batches that
# hold the other one.
set_source_files_properties(script_manager/script_sounds.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND WORLD_TESTS tests/script_manager_test.cpp tests/script_services_test.cpp)
set_source_files_properties(tests/script_services_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
