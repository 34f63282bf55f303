list(APPEND SCENE_SOURCES message/game_message_table.cpp message/message_box.cpp)
list(APPEND SCENE_TESTS tests/message_box_test.cpp)
