list(APPEND FRAMEWORK_SOURCES text/wide_format.cpp text/tx_data.cpp)
list(APPEND FRAMEWORK_TESTS tests/text_wide_format_test.cpp)
