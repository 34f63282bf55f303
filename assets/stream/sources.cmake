list(APPEND ASSETS_SOURCES stream/stream_file_name.cpp stream/stream_reader.cpp)
list(APPEND ASSETS_TESTS tests/stream_reader_test.cpp)
