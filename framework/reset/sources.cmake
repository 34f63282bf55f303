list(APPEND FRAMEWORK_SOURCES reset/reset_button.cpp)
list(APPEND FRAMEWORK_TESTS tests/reset_button_test.cpp tests/reset_callbacks_test.cpp)
