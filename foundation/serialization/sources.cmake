list(APPEND FOUNDATION_SOURCES
    serialization/binary_iarchive.cpp
    serialization/pointer_tracker.cpp
    serialization/simple_stream.cpp)
list(APPEND FOUNDATION_TESTS
    tests/serialization_archive_test.cpp
    tests/serialization_hl_serializable_test.cpp)
