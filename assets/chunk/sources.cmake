list(APPEND ASSETS_SOURCES chunk/chunk_stream.cpp chunk/parse_stream.cpp chunk/stream_feed.cpp)
list(APPEND ASSETS_TESTS tests/chunk_stream_test.cpp tests/chunk_parse_stream_test.cpp)
