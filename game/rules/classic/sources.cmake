list(APPEND RULES_SOURCES
    classic/board_save_data.cpp
    classic/card_deck.cpp
    classic/classic_game_state.cpp)
