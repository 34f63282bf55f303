list(APPEND RULES_SOURCES dealer/classic_dealer.cpp)
list(APPEND RULES_TESTS tests/dealer_classic_test.cpp)
