list(APPEND WORLD_SOURCES presentation/save_load_task.cpp presentation/popup_trc.cpp)
list(APPEND WORLD_TESTS tests/save_flow_test.cpp)
