/*
 * Checks a model block whose links are offsets from its own start, then turns those links into
 * console addresses in place. Relocate tests the header and the block's position in memory, and
 * Checker::Walk follows the links from the header down to primitives, materials, names and bones.
 * Walk collects the link fields and primitives that Checker::Apply later changes, so Apply may
 * only run after a successful Walk. A rejected block keeps its contents. The relocator classes at
 * the end recognise blocks by their leading bytes, and the model one hands its block to Relocate.
 */
#include "render/framework/models/model_relocate.h"

#include <cstring>
#include <vector>

#include "platform/os/os_address_space.h"
#include "platform/os/os_report.h"
#include "render/framework/models/model_format.h"
#include "render/shader/primitive_format.h"

namespace ModelFile {

namespace {

// One walk over the offset form of the block. It reads only what it has checked, collects every field
// to relocate and every primitive to hand to the shader core, and changes nothing.
class Checker {
public:
    // The bitmap has one bit per 4-byte word, rounded up to whole 64-bit elements: a block of
    // 0x1000 bytes has 1024 words and needs 16 elements.
    Checker(const std::uint8_t* data, std::uint32_t size, const char* name)
        : mData(data), mSize(size), mName(name), mRelocated((size / 4 + 63) / 64, 0) {}

    [[nodiscard]] bool Walk();
    // Takes a writable pointer to the same block that Walk checked, since the checker itself holds
    // only a const one.
    void Apply(std::uint8_t* data, std::uint32_t base) const;

private:
    template <class T>
    [[nodiscard]] const T& At(std::uint32_t offset) const {
        // Does no range check. The caller must have proved, normally through Link, that a T fits
        // at this offset.
        return *reinterpret_cast<const T*>(mData + offset);
    }
    [[nodiscard]] std::uint32_t Word(std::uint32_t offset) const { return At<BeU32>(offset).Get(); }

    bool Fail(const char* what, std::uint32_t at, std::uint32_t value) {
        // Returns false after reporting, so a check can report and give up in one return
        // statement.
        OSReport("ModelFile::Relocate - %s: bad %s at offset 0x%X (0x%X)\n", mName, what, at, value);
        return false;
    }

    // Marks a field relocated; false when another link already claimed it.
    [[nodiscard]] bool Claim(std::uint32_t field) {
        // The field offset picks the word, then the element and bit. Offset 0x104 is word 65,
        // which is bit 1 of element 1.
        std::uint64_t& bits = mRelocated[field / 4 / 64];
        const std::uint64_t bit = std::uint64_t{1} << (field / 4 % 64);
        if ((bits & bit) != 0) {
            return false;
        }
        bits |= bit;
        return true;
    }
    [[nodiscard]] bool Claimed(std::uint32_t offset) const {
        return (mRelocated[offset / 4 / 64] >> (offset / 4 % 64) & 1) != 0;
    }

    // A link field: its value v must name count records of recordSize bytes with base < base + v < end
    // and v aligned. An empty array still needs its start inside the block.
    [[nodiscard]] bool Link(std::uint32_t field, std::uint32_t count, std::uint32_t recordSize, std::uint32_t align,
                            const char* what, std::uint32_t& value) {
        // The field itself must lie in a record that has already been checked, because it is read
        // before any test.
        value = Word(field);
        // The order matters: value is known to be below mSize before the subtraction, which
        // therefore cannot wrap. The product is taken in 64 bits, since 0x10000000 records of 0x20
        // bytes would come out as 0 in 32. With 0x100 bytes left after value, four records of 0x40
        // fit exactly and five fail.
        if (value == 0 || value >= mSize || value % align != 0 ||
            static_cast<std::uint64_t>(count) * recordSize > mSize - value) {
            return Fail(what, field, value);
        }
        // Two routes to the same field would add the base twice in Apply, so the second one is an
        // error.
        if (!Claim(field)) {
            return Fail("link listed twice", field, value);
        }
        mFields.push_back(field);
        return true;
    }
    // A link that may be 0 (absent). Present, it is checked like Link.
    [[nodiscard]] bool Optional(std::uint32_t field, std::uint32_t count, std::uint32_t recordSize, std::uint32_t align,
                                const char* what, std::uint32_t& value) {
        value = Word(field);
        // Zero is accepted without claiming or collecting the field, so Apply leaves it 0 and an
        // absent link stays recognisable.
        return value == 0 || Link(field, count, recordSize, align, what, value);
    }
    // A link to a terminated name inside the block.
    [[nodiscard]] bool Name(std::uint32_t field, const char* what) {
        std::uint32_t value = 0;
        if (!Link(field, 1, 1, 1, what, value)) {
            return false;
        }
        // Link proved only the first byte. The search stops at the end of the block, so a name
        // without a terminator is rejected instead of being read past the end.
        if (std::memchr(mData + value, 0, mSize - value) == nullptr) {
            return Fail(what, field, value);
        }
        // The characters are not examined, and an empty name passes.
        return true;
    }
    // A field read as a count or index: relocation must not change it under its reader.
    void Read(std::uint32_t offset) { mReads.push_back(offset); }

    [[nodiscard]] bool Primitive(std::uint32_t field);
    [[nodiscard]] bool Geom(std::uint32_t at, std::uint32_t materials, std::uint32_t morphIndex);
    [[nodiscard]] bool PrimRecord(std::uint32_t at, std::uint32_t materials, std::uint32_t morphIndex);
    [[nodiscard]] bool Materials(std::uint32_t at, std::uint32_t count, std::uint32_t textures);
    [[nodiscard]] bool BoneMap(std::uint32_t field);

    const std::uint8_t* mData;
    std::uint32_t mSize;
    const char* mName;
    // Offset of the primitive area from the start of the block. Walk sets it before any primitive
    // is checked, and the arrays inside primitives are counted from it.
    std::uint32_t mPrimitiveBase = 0;
    std::vector<std::uint64_t> mRelocated;  // one bit per word of the block
    std::vector<std::uint32_t> mFields;     // link fields, in walking order
    // Offsets of primitive headers, which Apply passes to Primitive_Relocate one by one.
    std::vector<std::uint32_t> mPrimitives;
    // Offsets noted by Read; Walk compares them with the claimed words once all links are known.
    std::vector<std::uint32_t> mReads;
};

bool Checker::Primitive(std::uint32_t field) {
    std::uint32_t at = 0;
    if (!Link(field, 1, sizeof(PRIMITIVE_HEADER), kPrimitiveAlignment, "primitive", at)) {
        return false;
    }
    const auto& header = At<PRIMITIVE_HEADER>(at);
    if (header.sentinel[0] != 'P' || header.sentinel[1] != 'H') {
        return Fail("primitive sentinel", at, Word(at));
    }
    // Link has already shown that the header fits, so the subtraction cannot wrap. The data must
    // fit in what follows the header.
    if (header.data_size.Get() > mSize - at - sizeof(PRIMITIVE_HEADER)) {
        return Fail("primitive size", at + 0x0C, header.data_size.Get());
    }
    // These four words are offsets from the primitive area, not from the block. With the area at
    // 0x800, a word of 0x120 means 0x920 in the block, which must lie below its end.
    for (std::uint32_t patch = at + 0x10; patch < at + 0x20; patch += 4) {
        if (static_cast<std::uint64_t>(mPrimitiveBase) + Word(patch) >= mSize) {
            return Fail("primitive array", patch, Word(patch));
        }
        // Claimed but not put in mFields, because Primitive_Relocate handles these words. The
        // claim also catches one primitive reached through two different links, which would
        // otherwise be relocated twice.
        if (!Claim(patch)) {
            return Fail("primitive listed twice", at, at);
        }
    }
    Read(at + 0x08);
    Read(at + 0x0C);
    mPrimitives.push_back(at);
    return true;
}

bool Checker::PrimRecord(std::uint32_t at, std::uint32_t materials, std::uint32_t morphIndex) {
    Read(at + offsetof(FilePrim, material));
    // Only the bits under kMaterialIndexMask form the index, so the other bits of the word do not
    // affect this test.
    if ((At<FilePrim>(at).material.Get() & kMaterialIndexMask) >= materials) {
        return Fail("material index", at + offsetof(FilePrim, material), At<FilePrim>(at).material.Get());
    }
    if (!Primitive(at + offsetof(FilePrim, primitive))) {
        return false;
    }
    std::uint32_t shape = 0;
    if (!Optional(at + offsetof(FilePrim, blendshape), 1, sizeof(FilePrimBlendshape), 4, "blend shape", shape)) {
        return false;
    }
    if (shape != 0) {
        const auto& record = At<FilePrimBlendshape>(shape);
        const std::uint32_t first = record.blendshape_base.Get();
        const std::uint32_t count = record.blendshapes.Get();
        Read(shape);
        std::uint32_t shapes = 0;
        if (!Link(shape + offsetof(FilePrimBlendshape, blendshape), count, sizeof(FileBlendshape), 4,
                  "blend shape array", shapes)) {
            return false;
        }
        // An offset of 0 means the model has no morph target table, and there are then no slots to
        // check.
        if (morphIndex != 0) {
            if (first + count > mSize - morphIndex) {
                return Fail("blend shape slots", shape, first + count);
            }
            for (std::uint32_t k = 0; k < count; ++k) {
                if (mData[morphIndex + first + k] >= kMaxMorphTargets) {
                    return Fail("morph target index", morphIndex + first + k, mData[morphIndex + first + k]);
                }
                Read(morphIndex + first + k);
            }
        }
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t entry = shapes + k * sizeof(FileBlendshape);
            std::uint32_t data = 0;
            // The count of 0 checks only the start here, because the length is stored in the
            // entry's next word. It is compared with the room left once the start is known to be
            // valid.
            if (!Optional(entry, 0, 1, 1, "blend shape data", data)) {
                return false;
            }
            Read(entry + 4);
            if (data != 0 && Word(entry + 4) > mSize - data) {
                return Fail("blend shape data size", entry + 4, Word(entry + 4));
            }
        }
    }
    std::uint32_t boneRef = 0;
    return Optional(at + offsetof(FilePrim, bone_ref), 1, 1, 1, "bone table", boneRef);
}

bool Checker::Geom(std::uint32_t at, std::uint32_t materials, std::uint32_t morphIndex) {
    const auto& geom = At<FileGeom>(at);
    const std::uint32_t prims = geom.prims.Get();
    Read(at + offsetof(FileGeom, prims));
    std::uint32_t prim = 0;
    // A level with primitives must have the array; one without may leave the link 0, but a nonzero
    // link must still point into the block.
    if (prims != 0 ? !Link(at + offsetof(FileGeom, prim), prims, sizeof(FilePrim), 4, "primitive array", prim)
                   : !Optional(at + offsetof(FileGeom, prim), 0, 1, 4, "primitive array", prim)) {
        return false;
    }
    for (std::uint32_t p = 0; p < prims; ++p) {
        // Depends on Link having checked the whole array, so each record in it can be read.
        if (!PrimRecord(prim + p * sizeof(FilePrim), materials, morphIndex)) {
            return false;
        }
    }
    const std::uint32_t instances = geom.instances.Get();
    const std::uint32_t instPrims = geom.inst_prims.Get();
    Read(at + offsetof(FileGeom, instances));
    std::uint32_t ignored = 0;
    // Copies are drawn from their bounds and placements, so both must hold one entry per copy.
    const auto copies = [&](std::uint32_t field, std::uint32_t recordSize, const char* what) {
        return instances != 0 ? Link(field, instances, recordSize, 4, what, ignored)
                              : Optional(field, 0, recordSize, 4, what, ignored);
    };
    if (!copies(at + offsetof(FileGeom, instance_model_bounds), sizeof(BeBound), "copy bounds") ||
        !copies(at + offsetof(FileGeom, instance_to_model), sizeof(BeMatrix), "copy placements")) {
        return false;
    }
    std::uint32_t instPrim = 0;
    // Each instanced primitive record leads to a list with one primitive link per copy. Two
    // records and three copies therefore give six primitives to check.
    if (instPrims != 0
            ? !Link(at + offsetof(FileGeom, inst_prim), instPrims, sizeof(FilePrimInstance), 4,
                    "instanced primitive array", instPrim)
            : !Optional(at + offsetof(FileGeom, inst_prim), 0, 1, 4, "instanced primitive array", instPrim)) {
        return false;
    }
    for (std::uint32_t p = 0; p < instPrims; ++p) {
        const std::uint32_t record = instPrim + p * sizeof(FilePrimInstance);
        Read(record + 4);
        if ((At<FilePrimInstance>(record).material.Get() & kMaterialIndexMask) >= materials) {
            return Fail("material index", record + 4, At<FilePrimInstance>(record).material.Get());
        }
        std::uint32_t list = 0;
        // Uses Link even when there are no copies, so a record's list link may not be 0.
        if (!Link(record, instances, 4, 4, "copy primitive list", list)) {
            return false;
        }
        for (std::uint32_t k = 0; k < instances; ++k) {
            // Goes through the same check as an ordinary primitive, so copies cannot share one:
            // its words could be claimed only once.
            if (!Primitive(list + k * 4)) {
                return false;
            }
        }
    }
    return true;
}

bool Checker::Materials(std::uint32_t at, std::uint32_t count, std::uint32_t textures) {
    for (std::uint32_t m = 0; m < count; ++m) {
        const std::uint32_t record = at + m * sizeof(FileMaterial);
        const std::uint32_t passes = At<FileMaterial>(record).textures;
        Read(record + 4);
        // A material needs at least one pass, so zero is an error and not an empty list.
        if (passes == 0) {
            return Fail("pass count", record + 4, passes);
        }
        std::uint32_t pass = 0;
        if (!Link(record, passes, sizeof(FileMaterialTexture), 4, "pass array", pass)) {
            return false;
        }
        for (std::uint32_t p = 0; p < passes; ++p) {
            const std::uint32_t index = At<FileMaterialTexture>(pass + p * 8).texture.Get();
            Read(pass + p * 8);
            // kNoPassTexture is the one value outside the texture array that is allowed; it marks
            // a pass without a texture.
            if (index >= textures && index != kNoPassTexture) {
                return Fail("pass texture index", pass + p * 8, index);
            }
        }
    }
    return true;
}

bool Checker::BoneMap(std::uint32_t field) {
    const std::uint32_t value = Word(field);
    if (value == 0) {
        return true;
    }
    // Tested by hand before Link, because the full size depends on the bone count stored inside
    // the record. The fixed part must be readable first.
    if (value >= mSize || value % 4 != 0 || mSize - value < sizeof(SBoneMapping)) {
        return Fail("bone map", field, value);
    }
    const auto& map = At<SBoneMapping>(value);
    const std::uint32_t real = map.realBones.Get();
    const std::uint32_t quant = map.quantBones.Get();
    // Real and blended bones share the palette, so their sum has a limit besides the one on real
    // bones. The report packs both counts into one number: 3 real and 2 blended would print as
    // 0x30002.
    if (real > kMaxRealBones || real + quant > kMaxPaletteBones) {
        return Fail("bone count", value, real << 16 | quant);
    }
    std::uint32_t at = 0;
    // Now that the count is known and bounded, the link is checked again for the whole extent: the
    // fixed record and one matrix per real bone directly after it.
    if (!Link(field, 1, sizeof(SBoneMapping) + real * sizeof(BeMatrix), 4, "bone map", at)) {
        return false;
    }
    Read(at);
    std::uint32_t names = 0;
    if (!(real != 0 ? Link(at + 4, real, 4, 4, "bone names", names) : Optional(at + 4, 0, 4, 4, "bone names", names))) {
        return false;
    }
    for (std::uint32_t b = 0; b < real; ++b) {
        if (!Name(names + b * 4, "bone name")) {
            return false;
        }
    }
    std::uint32_t ignored = 0;
    // The parent table has one byte per real bone and may be absent.
    if (!Optional(at + 8, real, 1, 1, "bone parents", ignored)) {
        return false;
    }
    std::uint32_t index = 0;
    std::uint32_t weight = 0;
    const auto quantLink = [&](std::uint32_t f, std::uint32_t recordSize, const char* what, std::uint32_t& v) {
        return quant != 0 ? Link(f, quant, recordSize, 4, what, v) : Optional(f, 0, recordSize, 4, what, v);
    };
    if (!quantLink(at + 12, sizeof(SQuantBoneIndex), "blended bone indices", index) ||
        !quantLink(at + 16, sizeof(SQuantBoneWeight), "blended bone weights", weight)) {
        return false;
    }
    for (std::uint32_t q = 0; q < quant; ++q) {
        Read(index + q * 4);
        for (const std::uint8_t bone : At<SQuantBoneIndex>(index + q * 4).bone) {
            // Blended bones may refer only to real ones, not to each other. With 10 real bones, 9
            // is the highest index accepted.
            if (bone >= real) {
                return Fail("blended bone index", index + q * 4, bone);
            }
        }
    }
    return true;
}

bool Checker::Walk() {
    std::uint32_t model = 0;
    // The primitive area comes first as well, because Primitive needs mPrimitiveBase for its array
    // offsets. Its count of 0 checks only the start and alignment; each primitive checks its own
    // extent later.
    if (!Link(offsetof(FileGeomModelHeader, model), 1, sizeof(FileGeomModelGroup), 4, "model group", model) ||
        !Link(offsetof(FileGeomModelHeader, primitive), 0, 1, kPrimitiveAlignment, "primitive area", mPrimitiveBase)) {
        return false;
    }
    const auto& group = At<FileGeomModelGroup>(model);
    const std::uint32_t submodels = group.submodels.Get();
    const std::uint32_t materials = group.materials.Get();
    const std::uint32_t textures = group.textures.Get();
    const std::uint32_t morphTargets = group.morphTargets.Get();
    // These words of the group are used as they stand, so no link may claim them. The same holds
    // for the first two words of the block, noted below.
    for (const std::uint32_t count : {0x60u, 0x68u, 0x70u, 0x78u, 0x84u, 0x88u, 0x8Cu}) {
        Read(model + count);
    }
    Read(0);
    Read(4);
    if (morphTargets > kMaxMorphTargets) {
        return Fail("morph target count", model + 0x84, morphTargets);
    }
    std::uint32_t submodel = 0;
    std::uint32_t material = 0;
    std::uint32_t texture = 0;
    // All three arrays are checked before the sub-models are walked, since primitives refer to
    // materials by index and are tested against that count.
    if (!Link(model + 0x64, submodels, sizeof(FileGeomLODGroup), 4, "sub-model array", submodel) ||
        !Link(model + 0x6C, materials, sizeof(FileMaterial), 4, "material array", material) ||
        !Link(model + 0x74, textures, sizeof(FileTexture), 4, "texture array", texture)) {
        return false;
    }
    std::uint32_t morphIndex = 0;
    // Only the start is tested here; PrimRecord looks at the slots that each blend shape uses.
    if (!Optional(model + 0x90, 1, 1, 1, "morph target table", morphIndex)) {
        return false;
    }
    for (std::uint32_t s = 0; s < submodels; ++s) {
        const std::uint32_t lodGroup = submodel + s * sizeof(FileGeomLODGroup);
        const std::uint32_t lods = At<FileGeomLODGroup>(lodGroup).lods.Get();
        Read(lodGroup + 0x20);
        if (lods == 0) {  // every draw reads a level: the first, or the last for silhouettes
            return Fail("level count", lodGroup + 0x20, lods);
        }
        std::uint32_t lod = 0;
        // Levels of a sub-model lie next to each other as FileGeom records, each checked with the
        // model-wide material count and morph table.
        if (!Link(lodGroup + 0x24, lods, sizeof(FileGeom), 4, "level array", lod)) {
            return false;
        }
        for (std::uint32_t l = 0; l < lods; ++l) {
            if (!Geom(lod + l * sizeof(FileGeom), materials, morphIndex)) {
                return false;
            }
        }
    }
    if (!Materials(material, materials, textures)) {
        return false;
    }
    for (std::uint32_t t = 0; t < textures; ++t) {
        if (!Name(texture + t * 4, "texture name")) {
            return false;
        }
    }
    std::uint32_t params = 0;
    if (!Optional(model + 0x7C, group.shader_params.Get(), 4, 4, "shader parameter array", params)) {
        return false;
    }
    // The array may be absent whatever the count says, and then there is nothing to visit. Single
    // entries may also be 0.
    for (std::uint32_t p = 0; params != 0 && p < group.shader_params.Get(); ++p) {
        std::uint32_t ignored = 0;
        if (!Optional(params + p * 4, 0, 1, 4, "shader parameters", ignored)) {
            return false;
        }
    }
    std::uint32_t names = 0;
    if (!Optional(model + 0x94, morphTargets, 4, 4, "morph target names", names)) {
        return false;
    }
    // Names are optional as a whole, but once the array is there, each morph target needs a
    // terminated one.
    for (std::uint32_t m = 0; names != 0 && m < morphTargets; ++m) {
        if (!Name(names + m * 4, "morph target name")) {
            return false;
        }
    }
    // The words are tested for 0 first because Name treats 0 as an error, while these two nodes
    // are optional.
    if ((Word(model + 0x98) != 0 && !Name(model + 0x98, "clip node")) ||
        (Word(model + 0x9C) != 0 && !Name(model + 0x9C, "light node")) || !BoneMap(model + 0x80)) {
        return false;
    }
    // Has to come last, because a link found late may claim a word that was read as a count much
    // earlier. Apply would then change a number the checks relied on. Some reads are single bytes,
    // so the offset is rounded down to its word: 0x47 becomes 0x44.
    for (const std::uint32_t read : mReads) {
        if (Claimed(read & ~3u)) {
            return Fail("count overlaid by a link", read, Word(read & ~3u));
        }
    }
    return true;
}

void Checker::Apply(std::uint8_t* data, std::uint32_t base) const {
    for (const std::uint32_t field : mFields) {
        auto& word = *reinterpret_cast<BeU32*>(data + field);
        // Adds the block's address to the stored offset: with a base of 0x1000, a link of 0x240
        // becomes 0x1240. The word stays big-endian through BeU32.
        word = word.Get() + base;
    }
    for (const std::uint32_t at : mPrimitives) {
        // mPrimitiveBase still holds the offset saved by Walk. The header's own copy has had the
        // base added by now, so reading it here would count the base twice.
        Primitive_Relocate(reinterpret_cast<PRIMITIVE_HEADER*>(data + at), base + mPrimitiveBase);
    }
}

}  // namespace

// Returns true only when the block has been rewritten; each false return comes before the first
// write. The size test precedes any look at the header, and the stored size must equal the one
// passed in.
bool Relocate(void* data, std::uint32_t size, const char* name) {
    if (data == nullptr || size < sizeof(FileGeomModelHeader)) {
        OSReport("ModelFile::Relocate - %s: %u bytes cannot hold a model header\n", name, size);
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto& header = *reinterpret_cast<const FileGeomModelHeader*>(bytes);
    if (header.id.Get() != kFileGeomID || header.sz.Get() != size) {
        OSReport("ModelFile::Relocate - %s: not a model of %u bytes\n", name, size);
        return false;
    }
    const std::uint32_t base = Host::AddressSpace::ToConsole(data);
    // The walk checks alignment on offsets, and a 4-byte aligned offset gives an aligned address
    // only if the base is aligned too. The whole block must be in console memory, not just its
    // start.
    if (base == 0 || base % 4 != 0 || !Host::AddressSpace::Contains(base, size)) {
        OSReport("ModelFile::Relocate - %s: the block is not in console memory\n", name);
        return false;
    }
    Checker checker(bytes, size, name);
    if (!checker.Walk()) {
        return false;
    }
    checker.Apply(static_cast<std::uint8_t*>(data), base);
    return true;
}

}  // namespace ModelFile

cFileGeomRelocator cFileGeomRelocator::sInstance;
cShapeFileRelocator cShapeFileRelocator::sInstance;

int cFileGeomRelocator::IsType(const void* data, std::uint32_t size) const {
    // Looks at the first word only; the size and the links are left to Relocate.
    return data != nullptr && size >= 4 && reinterpret_cast<const ModelFile::BeU32*>(data)->Get() == file_id;
}

int cFileGeomRelocator::DoRelocate(void* data, std::uint32_t size, std::uint32_t, bool) {
    // The type test comes first, so a block of another kind returns 0 without Relocate reporting
    // an error.
    return IsType(data, size) && ModelFile::Relocate(data, size, "model") ? 1 : 0;
}

int cShapeFileRelocator::IsType(const void* data, std::uint32_t size) const {
    if (data == nullptr || size < 4) {
        return 0;
    }
    static constexpr const char* kTags[] = {"SHPI", "SHPS", "SHPX", "SHPM", "SHPG", "NPHS", "sPHS"};
    for (const char* tag : kTags) {
        // Compares exactly four bytes, so the terminator of the tag plays no part and case
        // matters. One match is enough.
        if (std::memcmp(data, tag, 4) == 0) {
            return 1;
        }
    }
    return 0;
}
