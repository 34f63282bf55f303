list(APPEND MINIGAMES_SOURCES
    fe/feng_animated_image.cpp
    fe/feng_dynamic_object.cpp
    fe/feng_object.cpp
    fe/selectable_object.cpp)
list(APPEND MINIGAMES_TESTS tests/fe_objects_test.cpp)
