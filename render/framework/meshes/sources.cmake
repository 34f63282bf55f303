list(APPEND RENDER_FRAMEWORK_SOURCES meshes/dynamic_mesh.cpp meshes/fadable_geometry_manager.cpp
     meshes/skinned_mesh.cpp)
