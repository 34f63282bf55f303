list(APPEND FRAMEWORK_SOURCES reset/reset_button.cpp reset/runtime_error_handler.cpp)
list(APPEND FRAMEWORK_TESTS tests/reset_button_test.cpp tests/reset_callbacks_test.cpp)
