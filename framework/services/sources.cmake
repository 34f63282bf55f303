list(APPEND FRAMEWORK_SOURCES services/game_services.cpp)
