list(APPEND FOUNDATION_SOURCES
    threads/memory_primitives.cpp
    threads/qv_thread.cpp
    threads/sync_task.cpp
    threads/system_exit.cpp
    threads/system_mutex.cpp
    threads/thread.cpp
    threads/thread_signal.cpp
    threads/timer.cpp)
list(APPEND FOUNDATION_TESTS
    tests/threads_memory_test.cpp
    tests/threads_mutex_test.cpp
    tests/threads_signal_test.cpp
    tests/threads_thread_test.cpp
    tests/threads_timer_test.cpp)
