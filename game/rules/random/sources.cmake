list(APPEND RULES_SOURCES
    random/random_channels.cpp
    random/vant_print.cpp)
