// Walks the vertices of an existing primitive draw command by draw command, so that code can read or
// patch them in place.
#pragma once
#include <cstdint>

// What the caller knows of the primitive it wants to walk.
struct PRIMITIVE_DESCRIPTION {
    std::uint8_t** desc_pos_batches = nullptr;
    std::uint8_t** desc_pos_dc_batches = nullptr;
    std::uint8_t** desc_rgba_batches = nullptr;
    std::uint8_t** desc_uv_batches = nullptr;
    std::uint8_t** desc_mat_ind_batches = nullptr;
    std::uint8_t** desc_norm_batches = nullptr;
    std::uint16_t* desc_count_batches = nullptr;
    const std::uint32_t* prim = nullptr;  // header, then display list
    std::uint32_t desc_format = 0;
    std::uint16_t desc_num_verts = 0;
};

class PRIMITIVE_MODIFIER {
public:
    // False for a primitive without vertices, or whose display list holds no draw command; otherwise the
    // first vertex is current.
    bool Begin(PRIMITIVE_DESCRIPTION* description, std::uint32_t getFormat, std::uint32_t setFormat);
    // Finds the next draw command; false (and no batch) when the display list ends first. Unknown
    // command bytes are traced and skipped one at a time.
    bool NextBatch();
    // Moves to the next vertex, into the next draw command when this one is used up; false after the
    // last vertex of the primitive.
    bool NextVertex();

    PRIMITIVE_DESCRIPTION* prim_desc = nullptr;
    std::uint32_t format = 0;
    std::uint32_t prim_getformat = 0;
    std::uint32_t prim_setformat = 0;
    std::uint8_t* CurrentDataPtr_pos = nullptr;  // the current vertex (first of its batch after NextBatch)
    std::uint8_t* CurrentDataPtr = nullptr;      // where the command scan goes on
    std::uint8_t* CurrentDataPtr_uv = nullptr;
    std::uint8_t* CurrentDataPtr_norm = nullptr;
    std::uint8_t* CurrentDataPtr_rgba = nullptr;
    std::uint8_t* CurrentDataPtr_mat_ind = nullptr;
    long CurrentBatchCount = 0;
    long CurrentVertexCount = 0;
    long CurrentCountLeftInBatch = 0;
    long CurrentDataPtr_pos_step = 0;
    long CurrentDataPtr_vert_step = 0;
    long CurrentDataPtr_uv_step = 0;
    long CurrentDataPtr_norm_step = 0;
    long CurrentDataPtr_rgba_step = 0;
    long CurrentDataPtr_mat_ind_step = 0;
    long CurrentDataPtr_uv_count = 0;
    bool mStartOfStrip = false;

private:
    void Locate();
    std::uint8_t* vertex = nullptr;  // first byte of the current vertex
    std::uint8_t* end = nullptr;  // end of the display list: no scan or vertex reaches past it  // end of the display
                                  // list: no scan or vertex reaches past it
};
