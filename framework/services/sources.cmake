list(APPEND FRAMEWORK_SOURCES services/asset_handler.cpp services/game_services.cpp services/service_hooks.cpp)
list(APPEND FRAMEWORK_TESTS tests/services_game_services_test.cpp)
