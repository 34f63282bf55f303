list(APPEND FRAMEWORK_SOURCES random/random_number.cpp random/game_timer.cpp)
list(APPEND FRAMEWORK_TESTS tests/random_number_test.cpp tests/random_game_timer_test.cpp)
