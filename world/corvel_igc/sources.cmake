list(APPEND WORLD_SOURCES
    corvel_igc/corvel_actor_event_hash_names.cpp
    corvel_igc/cutscene_memory_manager.cpp
    corvel_igc/cutscene_zone_service.cpp)
list(APPEND WORLD_TESTS
    tests/cutscene_memory_manager_test.cpp)
