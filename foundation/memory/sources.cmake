list(APPEND FOUNDATION_SOURCES memory/named_new.cpp)
