list(APPEND FRAMEWORK_SOURCES modules/module.cpp modules/module_manager.cpp modules/camera.cpp)
list(APPEND FRAMEWORK_TESTS tests/module_manager_test.cpp)
