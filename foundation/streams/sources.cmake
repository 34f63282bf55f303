list(APPEND FOUNDATION_SOURCES streams/memory_streams.cpp)
list(APPEND FOUNDATION_TESTS tests/streams_test.cpp)
