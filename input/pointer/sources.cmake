list(APPEND INPUT_SOURCES pointer/wii_pointer.cpp)
