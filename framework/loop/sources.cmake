list(APPEND FRAMEWORK_SOURCES loop/logic.cpp loop/loop_messages.cpp loop/main_loop.cpp loop/render_pass.cpp)
list(APPEND FRAMEWORK_TESTS tests/main_loop_test.cpp)
