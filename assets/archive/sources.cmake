list(APPEND ASSETS_SOURCES archive/big_directory.cpp archive/big_endian.cpp archive/big_vfs.cpp)
list(APPEND ASSETS_TESTS tests/big_directory_test.cpp tests/archive_vfs_test.cpp)
