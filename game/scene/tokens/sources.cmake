list(APPEND SCENE_SOURCES tokens/game_scene_token.cpp)
list(APPEND SCENE_TESTS tests/tokens_game_scene_token_test.cpp)
