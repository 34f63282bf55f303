list(APPEND FRONTEND_ENGINE_SOURCES
    FEng/fe_color.cpp
    FEng/fe_hash.cpp
    FEng/fe_key_track.cpp
    FEng/fe_list.cpp
    FEng/fe_maths.cpp
    FEng/fe_memory.cpp
    FEng/fe_multi_pool.cpp
    FEng/fe_object.cpp
    FEng/fe_package.cpp
    FEng/fe_package_reader.cpp
    FEng/fe_ref_list.cpp
    FEng/fe_response.cpp
    FEng/fe_ring_buffer.cpp
    FEng/fe_script.cpp
    FEng/fe_type_lib.cpp
    FEng/fe_wide_string.cpp)
list(APPEND FRONTEND_ENGINE_TESTS
    tests/fe_key_track_test.cpp
    tests/fe_list_test.cpp
    tests/fe_maths_test.cpp
    tests/fe_object_test.cpp
    tests/fe_package_reader_test.cpp
    tests/fe_pools_test.cpp
    tests/fe_script_test.cpp
    tests/fe_type_lib_test.cpp
    tests/fe_wide_string_test.cpp)
