list(APPEND PLATFORM_SOURCES nand/nand.cpp)
list(APPEND PLATFORM_TESTS tests/nand_test.cpp)
