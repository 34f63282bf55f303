list(APPEND WORLD_SOURCES script_manager/script_manager.cpp)
list(APPEND WORLD_TESTS tests/script_manager_test.cpp)
