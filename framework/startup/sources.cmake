list(APPEND FRAMEWORK_SOURCES startup/startup.cpp)
