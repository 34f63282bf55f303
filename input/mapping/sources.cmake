list(APPEND INPUT_SOURCES mapping/control_mapper.cpp mapping/remapper.cpp)
