list(APPEND INPUT_SOURCES speaker/wiimote_asset_handler.cpp speaker/wiimote_speaker.cpp speaker/wiiwav_header.cpp)
