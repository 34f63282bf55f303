list(APPEND MINIGAMES_SOURCES
    common/control_prompts.cpp
    common/countdown.cpp
    common/input_move.cpp
    common/player_flash.cpp
    common/rumble.cpp
    common/screen_borders.cpp
    common/side_scrolling.cpp
    common/timeline.cpp
    common/timer.cpp)
list(APPEND MINIGAMES_TESTS
    tests/common_input_move_test.cpp
    tests/common_package_components_test.cpp
    tests/common_rumble_test.cpp
    tests/common_side_scrolling_test.cpp
    tests/common_timeline_test.cpp)
