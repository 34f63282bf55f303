/*
 * Steps through a primitive's display list in place and keeps pointers to the current vertex's
 * attributes. Begin derives the size of a vertex from the format bits and finds the first draw
 * command; NextVertex then moves through that batch and calls NextBatch when it is used up, and
 * Locate refreshes the pointers after each move. The format given must match the list, because a
 * draw command states only its vertex count, not the vertex size.
 */
#include "render/shader/primitive_modifier.h"

#include "render/shader/platform_trace.h"
#include "render/shader/primitive_format.h"

namespace {

// An index bit outranks the direct form, because the list then holds a 1- or 2-byte index in place
// of 12 bytes of floats or 6 of 16-bit values.
long PositionStride(std::uint32_t f) {
    if ((f & 0x40000) != 0) {
        return 1;
    }
    if ((f & 0x80000) != 0) {
        return 2;
    }
    if ((f & PrimFormat::kPosF32) != 0) {
        return 12;
    }
    return (f & PrimFormat::kPosS16) != 0 ? 6 : 0;
}

long ColourStride(std::uint32_t f) {
    if ((f & 0x100000) != 0) {
        return 1;
    }
    if ((f & 0x200000) != 0) {
        return 2;
    }
    if ((f & PrimFormat::kColour32) != 0) {
        return 4;
    }
    return (f & PrimFormat::kColour16) != 0 ? 2 : 0;
}

long NormalStride(std::uint32_t f) {
    if ((f & 0x1000000) != 0) {
        return 1;
    }
    if ((f & 0x2000000) != 0) {
        return 2;
    }
    return (f & (PrimFormat::kNormalA | PrimFormat::kNormalB)) != 0 ? 3 : 0;
}

long IndexOr(std::uint32_t f, long direct) {
    if ((f & 0x400000) != 0) {
        return 1;
    }
    return (f & 0x800000) != 0 ? 2 : direct;
}

bool IsDraw(std::uint8_t command) {
    switch (command) {
        case PDC_QUADS:
        case PDC_TRIANGLES:
        case PDC_TRIANGLE_STRIP:
        case PDC_TRIANGLE_FAN:
        case PDC_LINES:
        case PDC_LINE_STRIP:
        case PDC_POINTS:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool PRIMITIVE_MODIFIER::Begin(PRIMITIVE_DESCRIPTION* d, std::uint32_t getFormat, std::uint32_t setFormat) {
    prim_desc = d;
    format = d->desc_format;
    // Keeps the requested bits that the primitive has, plus its index bits: format 0x4001A asked
    // for 0x2 gives 0x40002.
    prim_getformat = format & (getFormat | (format & PrimFormat::kIndexBits));
    prim_setformat = format & (setFormat | (format & PrimFormat::kIndexBits));

    CurrentDataPtr_pos_step = PositionStride(format);
    CurrentDataPtr_rgba_step = ColourStride(format);
    CurrentDataPtr_norm_step = NormalStride(format);
    CurrentDataPtr_uv_step = 0;
    CurrentDataPtr_uv_count = 0;
    for (int set = 0; set < 4; ++set) {
        // This bit gives set 1 two bytes whatever index width the other sets use, so it is tested
        // before the ordinary bits.
        if (set == 1 && (format & 0x8000000) != 0) {
            CurrentDataPtr_uv_step += 2;
        } else if ((format & (0x100u << set)) != 0) {
            CurrentDataPtr_uv_step += IndexOr(format, 8);
        } else if ((format & (0x10u << set)) != 0) {
            CurrentDataPtr_uv_step += IndexOr(format, 4);
        } else {
            continue;
        }
        ++CurrentDataPtr_uv_count;
    }
    CurrentDataPtr_mat_ind_step = (format & 0x20000) != 0 ? 1 : 0;
    // Format 0x1A gives 12 + 4 + 0 + 4 + 0 = 20 bytes a vertex.
    CurrentDataPtr_vert_step = CurrentDataPtr_pos_step + CurrentDataPtr_rgba_step + CurrentDataPtr_norm_step +
                               CurrentDataPtr_uv_step + CurrentDataPtr_mat_ind_step;

    auto* bytes = reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(d->prim));
    const auto* header = reinterpret_cast<const PRIMITIVE_HEADER*>(bytes);
    CurrentDataPtr = bytes + sizeof(PRIMITIVE_HEADER);
    end = CurrentDataPtr + header->data_size.Get();
    CurrentBatchCount = 0;
    CurrentVertexCount = 0;
    CurrentCountLeftInBatch = 0;
    if (d->desc_num_verts == 0 || !NextBatch()) {
        return false;
    }
    // NextBatch locates the first vertex without counting it, so it is used up here, as NextVertex
    // does for later ones: a batch of 4 then has 3 left.
    --CurrentCountLeftInBatch;
    ++CurrentVertexCount;
    return true;
}

bool PRIMITIVE_MODIFIER::NextBatch() {
    while (CurrentDataPtr < end) {
        const std::uint8_t command = *CurrentDataPtr;
        const auto left = end - CurrentDataPtr;
        long length = 0;
        if (command == 0x00) {
            length = 1;
        } else if (command == 0x08) {
            length = 6;
        } else if (command == 0x10) {
            // The length comes from a 16-bit field: 3 gives 5 + 4 * 4 = 21 bytes. If the field
            // itself is cut off, a length beyond what is left ends the scan.
            length = left >= 3 ? 5 + 4 * (((CurrentDataPtr[1] << 8) | CurrentDataPtr[2]) + 1) : left + 1;
        } else if (command == 0x20 || command == 0x28 || command == 0x30 || command == 0x38 || command == 0x61) {
            length = 5;
        } else if (IsDraw(command)) {
            if (left < 3) {
                break;
            }
            const long count = (CurrentDataPtr[1] << 8) | CurrentDataPtr[2];
            // A command whose vertices would run past the list is not walked.
            if (count * CurrentDataPtr_vert_step > left - 3) {
                PlatformTrace("PRIMITIVE_MODIFIER WARNING draw command of %ld verts at %ld runs past the list\n", count,
                              static_cast<long>(CurrentDataPtr - (end - left)));
                break;
            }
            vertex = CurrentDataPtr + 3;
            CurrentCountLeftInBatch = count;
            // The scan position jumps past the whole batch at once, so it does not depend on how
            // many vertices the caller visits, and an empty draw can simply be skipped.
            CurrentDataPtr = vertex + count * CurrentDataPtr_vert_step;
            mStartOfStrip = true;
            ++CurrentBatchCount;
            Locate();
            if (count == 0) {
                continue;
            }
            return true;
        } else {
            const auto* start = reinterpret_cast<const std::uint8_t*>(prim_desc->prim);
            PlatformTrace("WARNING UNKNOWN CMD type %X at addr %X ,%d verts out of %d\n", command,
                          static_cast<unsigned>(CurrentDataPtr + 1 - start), static_cast<int>(CurrentVertexCount),
                          static_cast<int>(prim_desc->desc_num_verts));
            length = 1;
        }
        if (length > left) {
            break;
        }
        CurrentDataPtr += length;
    }
    // Parks the scan at the end, so further calls return false too.
    CurrentDataPtr = end;
    CurrentCountLeftInBatch = 0;
    return false;
}

bool PRIMITIVE_MODIFIER::NextVertex() {
    // The description's vertex count ends the walk even when the list holds more draws; the
    // pointers then stay on the last vertex.
    if (CurrentVertexCount >= prim_desc->desc_num_verts) {
        return false;
    }
    if (CurrentCountLeftInBatch > 0) {
        vertex += CurrentDataPtr_vert_step;
        mStartOfStrip = false;
        Locate();
    } else if (!NextBatch()) {
        return false;
    }
    --CurrentCountLeftInBatch;
    ++CurrentVertexCount;
    return true;
}

// A vertex holds its attributes in the chip's order: matrix index, position, normal, colour, texture sets.
void PRIMITIVE_MODIFIER::Locate() {
    // An absent attribute has step 0 and shares its address with the next one, so callers must
    // check the format before using a pointer. For format 0x1A the offsets are position 0, colour
    // 12, texture 16.
    CurrentDataPtr_mat_ind = vertex;
    CurrentDataPtr_pos = CurrentDataPtr_mat_ind + CurrentDataPtr_mat_ind_step;
    CurrentDataPtr_norm = CurrentDataPtr_pos + CurrentDataPtr_pos_step;
    CurrentDataPtr_rgba = CurrentDataPtr_norm + CurrentDataPtr_norm_step;
    CurrentDataPtr_uv = CurrentDataPtr_rgba + CurrentDataPtr_rgba_step;
}
