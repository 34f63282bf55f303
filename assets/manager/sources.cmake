list(APPEND ASSETS_SOURCES manager/asset_manager.cpp manager/injected_asset_handler.cpp)
list(APPEND ASSETS_TESTS tests/asset_manager_test.cpp tests/asset_manager_injected_test.cpp)
