list(APPEND RULES_SOURCES
    client/classic_client.cpp)
