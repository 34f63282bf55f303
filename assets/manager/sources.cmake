list(APPEND ASSETS_SOURCES manager/asset_manager.cpp)
list(APPEND ASSETS_TESTS tests/asset_manager_test.cpp)
