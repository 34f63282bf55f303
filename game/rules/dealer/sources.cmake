list(APPEND RULES_SOURCES dealer/classic_dealer.cpp)
