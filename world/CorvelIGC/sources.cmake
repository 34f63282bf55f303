list(APPEND WORLD_SOURCES
    CorvelIGC/corvel_actor_event_hash_names.cpp
    CorvelIGC/cutscene_memory_manager.cpp
    CorvelIGC/cutscene_zone_service.cpp)
list(APPEND WORLD_TESTS
    tests/cutscene_memory_manager_test.cpp)
