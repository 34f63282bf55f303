list(APPEND INPUT_SOURCES pad/device_desc.cpp pad/pad_manager.cpp pad/platform_input.cpp)
