list(APPEND MINIGAMES_SOURCES
    christmasfund/christmasfund_per_player.cpp
    christmasfund/christmasfund_pointer.cpp
    christmasfund/christmasfund_present.cpp
    christmasfund/christmasfund_rules.cpp
    christmasfund/minigame_christmasfund.cpp)
list(APPEND MINIGAMES_TESTS
    tests/christmasfund_rules_test.cpp
    tests/christmasfund_game_test.cpp)
