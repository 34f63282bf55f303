list(APPEND FOUNDATION_SOURCES image/image_view.cpp image/rewrite_check.cpp)
list(APPEND FOUNDATION_TESTS tests/byte_order_test.cpp tests/image_view_test.cpp tests/rewrite_check_test.cpp)
