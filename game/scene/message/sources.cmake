list(APPEND SCENE_SOURCES message/game_message_table.cpp message/message_box.cpp)
