list(APPEND RULES_SOURCES
    transaction/packet_handler.cpp)
