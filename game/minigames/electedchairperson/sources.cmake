list(APPEND MINIGAMES_SOURCES
    electedchairperson/ballot_paper.cpp
    electedchairperson/electedchairperson_per_player.cpp
    electedchairperson/electedchairperson_pointer.cpp
    electedchairperson/electedchairperson_rules.cpp
    electedchairperson/minigame_electedchairperson.cpp)
list(APPEND MINIGAMES_TESTS
    tests/electedchairperson_rules_test.cpp
    tests/electedchairperson_game_test.cpp)
