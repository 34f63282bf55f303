list(APPEND RULES_SOURCES
    simulator/classic_buildings.cpp
    simulator/classic_cards.cpp
    simulator/classic_jail.cpp
    simulator/classic_messages.cpp
    simulator/classic_payments.cpp
    simulator/classic_purchase.cpp
    simulator/classic_round_flow.cpp
    simulator/classic_simulator.cpp
    simulator/classic_turn_states.cpp
    simulator/simulator_presentation.cpp)
list(APPEND RULES_TESTS
    tests/simulator_flow_test.cpp
    tests/simulator_payments_test.cpp
    tests/simulator_jail_test.cpp
    tests/simulator_cards_test.cpp
    tests/simulator_purchase_test.cpp
    tests/simulator_buildings_test.cpp
    tests/simulator_core_test.cpp)
