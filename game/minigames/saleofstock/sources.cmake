list(APPEND MINIGAMES_SOURCES
    saleofstock/minigame_saleofstock.cpp
    saleofstock/saleofstock_per_player.cpp
    saleofstock/saleofstock_pointer.cpp
    saleofstock/saleofstock_rules.cpp)
list(APPEND MINIGAMES_TESTS
    tests/saleofstock_rules_test.cpp
    tests/saleofstock_game_test.cpp)
