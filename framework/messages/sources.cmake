list(APPEND FRAMEWORK_SOURCES messages/event_handler.cpp messages/message_registry.cpp)
list(APPEND FRAMEWORK_TESTS tests/message_bus_test.cpp)
