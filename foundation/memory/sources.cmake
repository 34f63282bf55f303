list(APPEND FOUNDATION_SOURCES
    memory/allocator.cpp
    memory/allocator_adaptors.cpp
    memory/game_heap_operators.cpp
    memory/game_heap_report.cpp
    memory/general_allocator.cpp
    memory/general_allocator_core.cpp
    memory/general_allocator_report.cpp
    memory/global_allocator.cpp
    memory/graphics_allocator.cpp
    memory/heap_dump.cpp
    memory/light_weight_context.cpp
    memory/local_heap.cpp
    memory/named_new.cpp)
list(APPEND FOUNDATION_TESTS
    tests/local_heap_test.cpp
    tests/memory_game_heap_test.cpp
    tests/memory_general_heap_test.cpp
    tests/memory_graphics_heap_test.cpp
    tests/memory_heap_placement_test.cpp
    tests/memory_heap_report_test.cpp
    tests/memory_heap_trace_test.cpp)
