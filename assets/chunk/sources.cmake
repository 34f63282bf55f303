list(APPEND ASSETS_SOURCES chunk/chunk_stream.cpp)
list(APPEND ASSETS_TESTS tests/chunk_stream_test.cpp)
