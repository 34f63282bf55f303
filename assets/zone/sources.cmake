list(APPEND ASSETS_SOURCES zone/debug_camera.cpp zone/level_stream_service.cpp zone/nq_zone_manager.cpp zone/zone_manager.cpp)
list(APPEND ASSETS_TESTS tests/zone_manager_test.cpp)
