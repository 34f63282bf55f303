list(APPEND WORLD_SOURCES
    effects/effect_array_pools.cpp)
list(APPEND WORLD_TESTS
    tests/effect_array_test.cpp)
# The effect entity brings the entities' sound helpers, whose names clash with the game audio's in one batch.
set_source_files_properties(effects/effect_array_pools.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
