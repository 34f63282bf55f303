list(APPEND WORLD_SOURCES
    presentation/autosave_mode_tasks.cpp
    presentation/event_handler.cpp
    presentation/list_manager.cpp
    presentation/popup_trc.cpp
    presentation/presentation_debug.cpp
    presentation/presentation_heap.cpp
    presentation/presentation_manager.cpp
    presentation/presentation_services.cpp
    presentation/string_manager.cpp
    presentation/string_render_manager.cpp
    presentation/subtitle_services.cpp
    presentation/task.cpp
    presentation/task_handler.cpp)
list(APPEND WORLD_TESTS
    tests/presentation_tasks_test.cpp
    tests/presentation_manager_test.cpp
    tests/presentation_commands_test.cpp
    tests/presentation_strings_test.cpp
    tests/subtitle_services_test.cpp
    tests/presentation_picture_test.cpp
    tests/save_flow_test.cpp
    tests/title_autosave_tasks_test.cpp)
