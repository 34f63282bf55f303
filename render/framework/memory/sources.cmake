list(APPEND RENDER_FRAMEWORK_SOURCES memory/heap_manager.cpp memory/resources.cpp memory/slot_allocator.cpp)
list(APPEND RENDER_FRAMEWORK_TESTS tests/render_memory_test.cpp)
