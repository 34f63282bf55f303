list(APPEND FOUNDATION_SOURCES
    maths/colour8.cpp
    maths/fast_trig.cpp
    maths/float_matrix.cpp
    maths/float_quat.cpp
    maths/float_vector.cpp
    maths/fpu/rotation.cpp
    maths/geometry.cpp
    maths/math_init.cpp
    maths/matrix.cpp
    maths/quat.cpp
    maths/rand_table.cpp
    maths/scalar.cpp
)
list(APPEND FOUNDATION_TESTS
    tests/maths_fast_trig_test.cpp
    tests/maths_float_array_test.cpp
    tests/maths_fpu_test.cpp
    tests/maths_geometry_test.cpp
    tests/maths_matrix_test.cpp
    tests/maths_quat_test.cpp
    tests/maths_value_types_test.cpp
    tests/time_test.cpp
)
