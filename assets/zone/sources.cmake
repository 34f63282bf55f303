list(APPEND ASSETS_SOURCES zone/nq_zone_manager.cpp zone/zone_manager.cpp)
