list(APPEND MINIGAMES_SOURCES
    common/side_scrolling.cpp
    common/timeline.cpp)
list(APPEND MINIGAMES_TESTS
    tests/common_side_scrolling_test.cpp
    tests/common_timeline_test.cpp)
