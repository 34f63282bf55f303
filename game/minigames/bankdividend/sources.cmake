list(APPEND MINIGAMES_SOURCES
    bankdividend/bankdividend_bag.cpp
    bankdividend/bankdividend_per_player.cpp
    bankdividend/bankdividend_pointer.cpp
    bankdividend/bankdividend_rules.cpp
    bankdividend/minigame_bankdividend.cpp)
list(APPEND MINIGAMES_TESTS
    tests/bankdividend_rules_test.cpp
    tests/bankdividend_bag_test.cpp
    tests/bankdividend_game_test.cpp)
