list(APPEND WORLD_SOURCES navigation_manager/navigation_manager.cpp navigation_manager/nav_validate.cpp
    navigation_manager/nav_raycast.cpp navigation_manager/navigation_path.cpp)
list(APPEND WORLD_TESTS navigation_manager/tests/navigation_manager_test.cpp
    navigation_manager/tests/nav_queries_test.cpp navigation_manager/tests/nav_plugins_test.cpp)
