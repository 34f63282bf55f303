list(APPEND FRAMEWORK_SOURCES startup/startup.cpp)
list(APPEND FRAMEWORK_SOURCES startup/load_game.cpp)
list(APPEND FRAMEWORK_SOURCES startup/launch_edition.cpp)
