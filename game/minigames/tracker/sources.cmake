list(APPEND MINIGAMES_SOURCES
    tracker/variable_tracker.cpp
    tracker/vts_asset_handler.cpp)
list(APPEND MINIGAMES_TESTS tests/variable_tracker_test.cpp)
