list(APPEND ASSETS_SOURCES
    stream/archive_service.cpp
    stream/error_handler.cpp
    stream/slot.cpp
    stream/slot_file_name.cpp
    stream/sov_allocator.cpp
    stream/sov_file.cpp
    stream/sov_init.cpp
    stream/sov_module.cpp
    stream/stream.cpp
    stream/stream_file_name.cpp
    stream/stream_queue.cpp
    stream/stream_reader.cpp
    stream/virtual_slot_group.cpp
    stream/zone_streaming_service.cpp)
list(APPEND ASSETS_TESTS tests/stream_reader_test.cpp)
list(APPEND ASSETS_TESTS tests/stream_load_test.cpp tests/stream_error_handler_test.cpp tests/stream_disc_error_test.cpp tests/stream_sov_allocator_test.cpp tests/stream_sov_init_test.cpp tests/stream_virtual_slot_test.cpp)
