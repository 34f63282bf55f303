list(APPEND FRAMEWORK_SOURCES chapters/chapter_data.cpp chapters/chapter_manager.cpp chapters/agent_manager.cpp
     chapters/environment_manager.cpp chapters/load_game.cpp)
list(APPEND FRAMEWORK_TESTS tests/chapters_test.cpp)
