list(APPEND RULES_SOURCES
    transaction/packet_handler.cpp)
list(APPEND RULES_TESTS
    tests/transaction_mailbox_test.cpp)
