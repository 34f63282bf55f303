list(APPEND ASSETS_SOURCES
    file/device_driver.cpp
    file/dvd_driver.cpp
    file/file_operations.cpp
    file/file_options.cpp
    file/file_system.cpp
    file/null_driver.cpp)
list(APPEND ASSETS_TESTS tests/file_system_test.cpp tests/file_queue_test.cpp tests/file_dvd_test.cpp)
list(APPEND ASSETS_SOURCES file/async_file.cpp)
list(APPEND ASSETS_TESTS tests/file_async_test.cpp)
