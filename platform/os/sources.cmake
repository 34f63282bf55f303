list(APPEND PLATFORM_SOURCES
    os/os_address_space.cpp
    os/os_arena.cpp
    os/os_init.cpp
    os/os_mutex.cpp
    os/os_interrupt.cpp
    os/os_interrupt_lock.cpp
    os/os_leak_check.cpp
    os/os_output.cpp
    os/os_report.cpp
    os/os_report_once.cpp
    os/os_reset.cpp
    os/os_time.cpp)
list(APPEND PLATFORM_TESTS
    tests/address_space_test.cpp
    tests/clock_test.cpp
    tests/output_test.cpp
    tests/report_test.cpp
    tests/reset_test.cpp)
list(APPEND PLATFORM_SOURCES
    os/os_alarm.cpp
    os/os_kernel.cpp
    os/os_message_queue.cpp
    os/os_thread_queue.cpp
    os/os_thread.cpp)
list(APPEND PLATFORM_TESTS
    tests/alarm_test.cpp
    tests/kernel_wake_test.cpp
    tests/queue_test.cpp
    tests/thread_queue_test.cpp
    tests/thread_test.cpp)
list(APPEND PLATFORM_SOURCES
    os/os_file.cpp
    os/os_heap.cpp)
list(APPEND PLATFORM_SOURCES os/os_calendar.cpp os/os_glyphs.cpp os/os_font.cpp)
