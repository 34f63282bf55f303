list(APPEND FRAMEWORK_SOURCES clocks/clocks.cpp clocks/dispatcher.cpp clocks/time_stamp.cpp)
list(APPEND FRAMEWORK_TESTS tests/clocks_test.cpp)
