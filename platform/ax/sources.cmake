list(APPEND PLATFORM_SOURCES ax/ax.cpp ax/ax_output.cpp ax/live_audio.cpp ax/wav_file.cpp)
list(APPEND PLATFORM_TESTS tests/ax_test.cpp tests/ax_output_test.cpp)
