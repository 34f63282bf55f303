list(APPEND ASSETS_SOURCES
    stream/archive_service.cpp
    stream/slot.cpp
    stream/slot_file_name.cpp
    stream/sov_file.cpp
    stream/sov_init.cpp
    stream/sov_module.cpp
    stream/stream.cpp
    stream/stream_file_name.cpp
    stream/stream_queue.cpp
    stream/stream_reader.cpp)
list(APPEND ASSETS_TESTS tests/stream_reader_test.cpp)
list(APPEND ASSETS_TESTS tests/stream_load_test.cpp)
