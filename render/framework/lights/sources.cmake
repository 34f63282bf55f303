list(APPEND RENDER_FRAMEWORK_SOURCES lights/light.cpp lights/light_mixer.cpp lights/light_modulator.cpp
     lights/lights.cpp)
list(APPEND RENDER_FRAMEWORK_TESTS tests/lights_test.cpp)
