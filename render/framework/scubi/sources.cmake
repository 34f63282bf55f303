list(APPEND RENDER_FRAMEWORK_SOURCES
    scubi/rfw_types.cpp
    scubi/scubi_default_types.cpp
    scubi/scubi_io.cpp
    scubi/scubi_memory.cpp
    scubi/scubi_module.cpp
    scubi/scubi_node.cpp
    scubi/scubi_type.cpp
    scubi/scubi_var.cpp
    scubi/scubi_writers.cpp)
list(APPEND RENDER_FRAMEWORK_TESTS tests/scubi_test.cpp tests/scubi_types_test.cpp)
