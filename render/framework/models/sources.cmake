list(APPEND RENDER_FRAMEWORK_SOURCES models/model_asset_manager.cpp models/model_instance.cpp models/model_prop.cpp models/model_relocate.cpp
     models/model_render.cpp models/model_render_draw.cpp models/model_skin.cpp)
