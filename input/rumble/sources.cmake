list(APPEND INPUT_SOURCES rumble/device_ffb.cpp)
