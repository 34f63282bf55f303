list(APPEND FOUNDATION_SOURCES hash/elf_hash.cpp)
list(APPEND FOUNDATION_TESTS tests/hash_test.cpp)
