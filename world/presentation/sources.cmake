list(APPEND WORLD_SOURCES presentation/save_load_task.cpp presentation/popup_trc.cpp presentation/bootup_tasks.cpp)
list(APPEND WORLD_TESTS tests/save_flow_test.cpp)
