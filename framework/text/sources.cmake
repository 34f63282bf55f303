list(APPEND FRAMEWORK_SOURCES text/wide_format.cpp text/tx_data.cpp text/rundel_database.cpp text/language_codes.cpp
    text/locale.cpp text/text_lines.cpp text/font_data_manager.cpp text/alt_font.cpp text/font_asset_handlers.cpp
    text/string_table_data_manager.cpp text/text_services.cpp text/dictionary_asset_handler.cpp)
list(APPEND FRAMEWORK_TESTS tests/text_wide_format_test.cpp tests/text_tx_data_test.cpp
    tests/text_locale_test.cpp tests/text_fonts_test.cpp tests/text_asset_handlers_test.cpp)
