list(APPEND WORLD_SOURCES
    camera_system/camera_director.cpp
    camera_system/camera_manager.cpp
    camera_system/camera_shake.cpp
    camera_system/fe_camera_shot.cpp)
list(APPEND WORLD_TESTS
    tests/camera_manager_test.cpp
    tests/camera_cut_picture_test.cpp)
