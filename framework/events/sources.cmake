list(APPEND FRAMEWORK_SOURCES events/message_data.cpp events/event_manager.cpp)
list(APPEND FRAMEWORK_TESTS tests/events_message_data_test.cpp tests/events_event_manager_test.cpp)
