list(APPEND FOUNDATION_SOURCES hash/elf_hash.cpp hash/key_string_table.cpp hash/key_value_table.cpp)
list(APPEND FOUNDATION_TESTS tests/hash_test.cpp tests/keytable_test.cpp)
