list(APPEND FRAMEWORK_SOURCES reset/reset_button.cpp)
list(APPEND FRAMEWORK_TESTS tests/reset_button_test.cpp)
