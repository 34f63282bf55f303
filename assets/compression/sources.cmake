list(APPEND ASSETS_SOURCES compression/resource_depacker.cpp)
list(APPEND ASSETS_TESTS tests/resource_depacker_test.cpp tests/resource_depacker_fast_path_test.cpp)
