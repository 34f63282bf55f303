list(APPEND FRAMEWORK_SOURCES achievements/achievement_manager.cpp)
list(APPEND FRAMEWORK_TESTS tests/achievements_manager_test.cpp)
