/*
 * Turns a line-based text description of a model into an RpmModel, and serialises an RpmModel into
 * the bytes of an RPM7 file; a third routine builds the texture of a checker pattern the text
 * defined. The parser resolves names and indices, hangs morph and bone data on the solids, and
 * leaves a model that the writer takes unchanged. The writer grows a single byte image: it
 * reserves a record, fills it, then patches the record's offset into the parent. Primitives are
 * written last, so references to them wait in a list until their places are known. The morph code
 * depends on the exact vertex layout of the display list code, so the two must change together.
 */
#include "tools/formats/rpm7_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>

#include "tools/formats/byte_put.h"
#include "tools/formats/rpm_shapes.h"
#include "tools/formats/shape_writer.h"

namespace Tools {

namespace {

// Record sizes and field offsets of the format, written out here on their own.
constexpr std::uint32_t kHeaderSize = 28;
// Each size must cover the last field written into its record: the group's is the word at 156,
// ending at 160, and the prim's is the half at 46, ending at 48. Fields the writer does not set
// stay zero, because reserved room is zero-filled.
constexpr std::uint32_t kGroupSize = 160;
constexpr std::uint32_t kLodGroupSize = 48;
constexpr std::uint32_t kGeomSize = 64;
constexpr std::uint32_t kPrimSize = 48;
constexpr std::uint32_t kMaterialSize = 16;
constexpr std::uint32_t kPrimitiveHeaderSize = 32;

// A growing file image addressed by offset. Offsets stay valid when the vector reallocates,
// whereas a pointer or iterator taken before a Reserve, String or Bytes call may not, so callers
// hold offsets only.
class RpmImage {
public:
    [[nodiscard]] std::uint32_t Size() const { return static_cast<std::uint32_t>(mBytes.size()); }
    // The alignment is that of the offset within the file, not of memory. The value a must not be
    // zero, since it is a divisor.
    void Align(std::uint32_t a) {
        while (mBytes.size() % a != 0) {
            mBytes.push_back(0);
        }
    }
    // Room for a record of size bytes, aligned; its offset.
    std::uint32_t Reserve(std::uint32_t size, std::uint32_t align = 4) {
        // Padding goes in before the offset is taken: at size 30 with an alignment of 4, two zeros
        // are added and the record starts at 32. A size of 0 is allowed and yields the aligned end
        // of the image, which is how the start of the primitive area is found.
        Align(align);
        const std::uint32_t at = Size();
        mBytes.resize(mBytes.size() + size, 0);
        return at;
    }
    // The setters overwrite bytes that already exist and never extend the image, so the target
    // must have been reserved first.
    void U8(std::uint32_t at, std::uint8_t v) { mBytes[at] = v; }
    void U16(std::uint32_t at, std::uint32_t v) { PatchBe(mBytes, at, v, 2); }
    void U32(std::uint32_t at, std::uint32_t v) { PatchBe(mBytes, at, v, 4); }
    void F32(std::uint32_t at, float v) { U32(at, std::bit_cast<std::uint32_t>(v)); }
    // Takes up 32 bytes: three floats of the minimum at 0, 4 and 8, and three of the maximum at
    // 16, 20 and 24. The words at 12 and 28 are not written and keep their zeros.
    void Bound(std::uint32_t at, const RpmBound& b) {
        for (int i = 0; i < 3; ++i) {
            F32(at + 4 * i, b.min[i]);
            F32(at + 16 + 4 * i, b.max[i]);
        }
    }
    void Matrix(std::uint32_t at, const RpmMatrix& m) {
        for (int i = 0; i < 16; ++i) {
            F32(at + 4 * i, m[i]);
        }
    }
    // Strings are packed without alignment, so one may start at an odd offset. The next Reserve
    // restores the alignment: "ab" stored at 100 ends at 103, and a following record starts at
    // 104.
    std::uint32_t String(const std::string& s) {
        const std::uint32_t at = Size();
        mBytes.insert(mBytes.end(), s.begin(), s.end());
        mBytes.push_back(0);
        return at;
    }
    // An empty vector would still return an offset, one that belongs to whatever is written next.
    // Callers therefore test for emptiness first and leave the field at 0.
    std::uint32_t Bytes(const std::vector<std::uint8_t>& b) {
        const std::uint32_t at = Reserve(static_cast<std::uint32_t>(b.size()), 4);
        std::copy(b.begin(), b.end(), mBytes.begin() + at);
        return at;
    }
    std::vector<std::uint8_t>& Raw() { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    AppendBe(out, v, bytes);
}

// The primitive's display list.
std::vector<std::uint8_t> DisplayList(const RpmPrimitive& p, std::uint16_t& vertices) {
    // A ready-made list is passed on byte for byte, with no command, count or padding added here.
    // Its vertex count can't be derived from the triangles, so it comes from the primitive.
    if (!p.rawList.empty()) {
        vertices = p.rawVertices;
        return p.rawList;
    }
    std::vector<std::uint8_t> list;
    vertices = static_cast<std::uint16_t>(p.triangles.size());
    list.push_back(0x90);  // triangles
    Put(list, vertices, 2);
    for (const RpmVertex& v : p.triangles) {
        // The order and size of these attributes fix the vertex stride: index 1 byte, position 12,
        // normal 3, colour 4, texture coordinates 4, so 24 with all of them present. FaceMorph
        // computes the same stride on its own and would address the wrong bytes if this changed
        // alone.
        if ((p.format & RpmPrimitive::kMatrixIndex) != 0) {
            list.push_back(v.matrix);
        }
        for (const float c : v.pos) {
            Put(list, std::bit_cast<std::uint32_t>(c), 4);
        }
        if ((p.format & RpmPrimitive::kNormal) != 0) {
            for (const std::int8_t n : v.normal) {
                list.push_back(static_cast<std::uint8_t>(n));
            }
        }
        if ((p.format & RpmPrimitive::kColour32) != 0) {
            Put(list, v.colour, 4);
        }
        if ((p.format & RpmPrimitive::kUv16) != 0) {
            Put(list, static_cast<std::uint16_t>(v.uv[0]), 2);
            Put(list, static_cast<std::uint16_t>(v.uv[1]), 2);
        }
    }
    // The padding counts in the list's stored size. A single triangle of bare positions takes 3 +
    // 3 * 12 = 39 bytes and is padded to 64.
    while (list.size() % 32 != 0) {
        list.push_back(0);  // no-operation commands up to the line
    }
    return list;
}

// A reference to a primitive that has no offset yet, kept until the primitive area is written. The
// field is itself an offset into the image, so it survives the image's growth.
struct PrimitiveLink {
    std::uint32_t field;
    std::uint32_t primitive;  // index; the field gets the primitive's offset
};

}  // namespace

std::vector<std::uint8_t> WriteCheckerTexture(const RpmChecker& checker) {
    // Tiles of 4 x 4 texels in row order; each tile lies inside one check, so its texels are all alike.
    std::vector<std::uint8_t> texels;
    for (std::uint32_t ty = 0; ty < checker.size; ty += 4) {
        for (std::uint32_t tx = 0; tx < checker.size; tx += 4) {
            // The parity of the check's column plus its row picks the colour. With a size of 8 and
            // a cell of 4, the tiles come out A, B, B, A. This needs a cell that is a multiple of
            // 4, as ParseRpmSource demands; otherwise a tile would straddle two checks.
            const bool a = ((tx / checker.cell) + (ty / checker.cell)) % 2 == 0;
            for (int i = 0; i < 16; ++i) {
                AppendBe(texels, a ? checker.colourA : checker.colourB, 2);
            }
        }
    }
    ShapeWriter writer;
    writer.AddEntry({ShapeItem::Image(0x15, checker.size, checker.size, {texels})});
    return writer.Build();
}

// Elements 12 to 14 hold the translation, which is where ParseRpmSource puts a bone's negated
// joint.
RpmMatrix RpmIdentity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Writes parents before children and patches each child's offset back into its parent. On failure
// the error is set and out is left as it was, but a layout passed in may already be partly filled.
bool WriteRpm7(const RpmModel& model, std::vector<std::uint8_t>& out, std::string& error, RpmLayout* layout) {
    RpmLayout local;
    // The layout is more than a report to the caller: the blend shape pass reads back lay.prims
    // and the final linking reads lay.primitives. A local one stands in when the caller wants
    // none.
    RpmLayout& lay = layout != nullptr ? *layout : local;
    lay = RpmLayout{};
    const auto primCount = static_cast<std::uint32_t>(model.primitives.size());
    std::vector<PrimitiveLink> primitiveLinks;
    // Notes the field instead of writing it, because primitives get their offsets last. The range
    // check happens here, so the linking loop at the end can index without testing again.
    const auto wantPrimitive = [&](std::uint32_t field, std::uint32_t index) {
        if (index >= primCount) {
            error = "primitive index " + std::to_string(index) + " out of range";
            return false;
        }
        primitiveLinks.push_back({field, index});
        return true;
    };

    RpmImage img;
    (void)img.Reserve(kHeaderSize, 32);
    // The 28-byte header is padded to 32, so the group starts at 32 and ends at 192.
    const std::uint32_t g = lay.modelGroup = img.Reserve(kGroupSize, 32);
    img.Matrix(g, model.xform);
    img.Bound(g + 64, model.bounds);
    // The counts are known now, but the offsets of the tables they describe are patched in later,
    // as each table is reserved. For these first four, the offset goes in the word right after the
    // count, for example 96 and 100 for the sub-models.
    img.U32(g + 96, static_cast<std::uint32_t>(model.subModels.size()));
    img.U32(g + 104, static_cast<std::uint32_t>(model.materials.size()));
    img.U32(g + 112, static_cast<std::uint32_t>(model.textures.size()));
    img.U32(g + 120, static_cast<std::uint32_t>(model.shaderParams.size()));
    img.U32(g + 132, static_cast<std::uint32_t>(model.morphNames.size()));
    img.U32(g + 136, model.type);
    img.U32(g + 140, model.flags);

    const std::uint32_t subs = lay.subModels =
        img.Reserve(kLodGroupSize * static_cast<std::uint32_t>(model.subModels.size()));
    img.U32(g + 100, subs);
    // The whole table is reserved before the loop, so record s sits at subs + 48 * s. The levels
    // reserved inside the loop land behind the table and don't break it up.
    for (std::size_t s = 0; s < model.subModels.size(); ++s) {
        const RpmSubModel& sub = model.subModels[s];
        const std::uint32_t rec = subs + kLodGroupSize * static_cast<std::uint32_t>(s);
        img.Bound(rec, sub.bounds);
        img.U32(rec + 32, static_cast<std::uint32_t>(sub.levels.size()));
        const std::uint32_t levels = img.Reserve(kGeomSize * static_cast<std::uint32_t>(sub.levels.size()));
        img.U32(rec + 36, levels);
        for (std::size_t l = 0; l < sub.levels.size(); ++l) {
            const RpmLevel& level = sub.levels[l];
            const std::uint32_t geom = levels + kGeomSize * static_cast<std::uint32_t>(l);
            lay.levels.push_back(geom);
            img.Bound(geom, level.bounds);
            img.U32(geom + 32, static_cast<std::uint32_t>(level.prims.size()));
            // The number of prims is stored twice, as a word at 32 and as a half at 36, and the
            // two must agree.
            img.U16(geom + 36, static_cast<std::uint32_t>(level.prims.size()));
            // A level without prims keeps a zero offset at 40 instead of pointing at whatever
            // record comes next.
            if (!level.prims.empty()) {
                const std::uint32_t prims = img.Reserve(kPrimSize * static_cast<std::uint32_t>(level.prims.size()));
                img.U32(geom + 40, prims);
                for (std::size_t p = 0; p < level.prims.size(); ++p) {
                    const RpmPrim& prim = level.prims[p];
                    const std::uint32_t at = prims + kPrimSize * static_cast<std::uint32_t>(p);
                    // The list is flat, in order of sub-model, level and prim. The blend shape
                    // pass below walks the model in the same order and counts along it.
                    lay.prims.push_back(at);
                    img.Bound(at, prim.bounds);
                    if (!wantPrimitive(at + 32, prim.primitive)) {
                        return false;
                    }
                    img.U16(at + 44, prim.material);
                    img.U16(at + 46, prim.engineFlags);
                }
            }
            const auto copies = static_cast<std::uint32_t>(level.copyBounds.size());
            // A copy is a bound and a placement at the same index, so the two lists must match
            // before either is written.
            if (copies != level.copyPlacements.size()) {
                error = "copy bounds and placements differ in number";
                return false;
            }
            img.U16(geom + 48, copies);
            img.U16(geom + 50, static_cast<std::uint32_t>(level.instanced.size()));
            if (copies != 0) {
                const std::uint32_t bounds = img.Reserve(32 * copies);
                const std::uint32_t placements = img.Reserve(64 * copies);
                for (std::uint32_t k = 0; k < copies; ++k) {
                    img.Bound(bounds + 32 * k, level.copyBounds[k]);
                    img.Matrix(placements + 64 * k, level.copyPlacements[k]);
                }
                img.U32(geom + 52, bounds);
                img.U32(geom + 56, placements);
            }
            if (!level.instanced.empty()) {
                const std::uint32_t inst = img.Reserve(8 * static_cast<std::uint32_t>(level.instanced.size()));
                img.U32(geom + 60, inst);
                for (std::size_t p = 0; p < level.instanced.size(); ++p) {
                    const RpmInstancedPrim& ip = level.instanced[p];
                    const std::uint32_t rec = inst + 8 * static_cast<std::uint32_t>(p);
                    // An instanced primitive holds one primitive index per copy, matched by
                    // position to the copy's bound and placement. With three copies its list is
                    // three words, each linked to a primitive at the end.
                    if (ip.primitives.size() != copies) {
                        error = "an instanced primitive needs one primitive per copy";
                        return false;
                    }
                    const std::uint32_t list = img.Reserve(4 * copies);
                    img.U32(rec, list);
                    img.U16(rec + 4, ip.material);
                    img.U16(rec + 6, ip.engineFlags);
                    for (std::uint32_t k = 0; k < copies; ++k) {
                        if (!wantPrimitive(list + 4 * k, ip.primitives[k])) {
                            return false;
                        }
                    }
                }
            }
        }
    }
    // What hangs from the prims: blend shapes and bone tables.
    {
        // The counter must advance once for each prim, including those with nothing to attach, or
        // later prims would get their neighbours' data. These blocks are written in a second pass,
        // so the prim records of a level stay contiguous.
        std::size_t i = 0;
        for (const RpmSubModel& sub : model.subModels) {
            for (const RpmLevel& level : sub.levels) {
                for (const RpmPrim& prim : level.prims) {
                    const std::uint32_t at = lay.prims[i++];
                    if (prim.hasBlendShapes) {
                        const auto count = static_cast<std::uint32_t>(prim.blendShapes.shapes.size());
                        const std::uint32_t rec = img.Reserve(8);
                        // Each shape has a pair of words, the offset of its data and its size in
                        // bytes. The array is reserved whole before any data, so shape k is found
                        // at arr + 8 * k.
                        const std::uint32_t arr = img.Reserve(8 * count);
                        img.U16(rec, prim.blendShapes.firstSlot);
                        img.U16(rec + 2, count);
                        img.U32(rec + 4, arr);
                        for (std::uint32_t k = 0; k < count; ++k) {
                            const auto& data = prim.blendShapes.shapes[k];
                            // An empty shape keeps its place in the array with a zero offset and
                            // size, so the shapes after it still line up with their slots.
                            if (!data.empty()) {
                                const std::uint32_t block = img.Bytes(data);
                                img.U32(arr + 8 * k, block);
                                img.U32(arr + 8 * k + 4, static_cast<std::uint32_t>(data.size()));
                            }
                        }
                        img.U32(at + 36, rec);
                    }
                    if (!prim.boneTable.empty()) {
                        img.U32(at + 40, img.Bytes(prim.boneTable));
                    }
                }
            }
        }
    }
    const std::uint32_t mats = lay.materials =
        img.Reserve(kMaterialSize * static_cast<std::uint32_t>(model.materials.size()));
    img.U32(g + 108, mats);
    // The materials form one table of 16-byte records, and the passes of each follow behind that
    // table. Prims refer to a material by its position, so the order must be that of the model.
    for (std::size_t m = 0; m < model.materials.size(); ++m) {
        const RpmMaterial& mat = model.materials[m];
        const std::uint32_t rec = mats + kMaterialSize * static_cast<std::uint32_t>(m);
        const std::uint32_t passes = img.Reserve(8 * static_cast<std::uint32_t>(mat.passes.size()));
        lay.passes.push_back(passes);
        img.U32(rec, passes);
        img.U8(rec + 4, static_cast<std::uint8_t>(mat.passes.size()));
        img.U8(rec + 5, mat.priority);
        img.U8(rec + 6, mat.blendMode);
        img.U8(rec + 7, mat.shader);
        img.U16(rec + 8, mat.shaderVariant);
        img.U16(rec + 10, mat.shaderParam);
        img.U32(rec + 12, mat.flags);
        for (std::size_t p = 0; p < mat.passes.size(); ++p) {
            img.U16(passes + 8 * static_cast<std::uint32_t>(p), mat.passes[p].texture);
            img.U16(passes + 8 * static_cast<std::uint32_t>(p) + 2, mat.passes[p].flags);
            img.U32(passes + 8 * static_cast<std::uint32_t>(p) + 4, mat.passes[p].sampler);
        }
    }
    const std::uint32_t texs = lay.textures = img.Reserve(4 * static_cast<std::uint32_t>(model.textures.size()));
    img.U32(g + 116, texs);
    for (std::size_t t = 0; t < model.textures.size(); ++t) {
        // The argument is evaluated before U32 runs, so the string has been appended and the image
        // has finished growing when the slot is patched.
        img.U32(texs + 4 * static_cast<std::uint32_t>(t), img.String(model.textures[t]));
    }
    // The count at 120 is written even when the table is left out; only the offset at 124 then
    // stays 0.
    if (model.writeShaderParams && !model.shaderParams.empty()) {
        const std::uint32_t params = img.Reserve(4 * static_cast<std::uint32_t>(model.shaderParams.size()));
        img.U32(g + 124, params);
        for (std::size_t p = 0; p < model.shaderParams.size(); ++p) {
            // An empty parameter block leaves a zero in its slot, so the blocks after it keep
            // their indices.
            if (model.shaderParams[p].empty()) {
                continue;
            }
            const std::uint32_t block = img.Reserve(4 * static_cast<std::uint32_t>(model.shaderParams[p].size()));
            for (std::size_t w = 0; w < model.shaderParams[p].size(); ++w) {
                img.U32(block + 4 * static_cast<std::uint32_t>(w), model.shaderParams[p][w]);
            }
            img.U32(params + 4 * static_cast<std::uint32_t>(p), block);
        }
    }
    // From here on, optional parts leave their offset word in the group at 0 when the model has
    // none.
    if (!model.morphTable.empty()) {
        img.U32(g + 144, img.Bytes(model.morphTable));
    }
    if (!model.morphNames.empty()) {
        const std::uint32_t names = img.Reserve(4 * static_cast<std::uint32_t>(model.morphNames.size()));
        img.U32(g + 148, names);
        for (std::size_t n = 0; n < model.morphNames.size(); ++n) {
            img.U32(names + 4 * static_cast<std::uint32_t>(n), img.String(model.morphNames[n]));
        }
    }
    if (!model.clipNode.empty()) {
        img.U32(g + 152, img.String(model.clipNode));
    }
    if (!model.litNode.empty()) {
        img.U32(g + 156, img.String(model.litNode));
    }
    if (model.hasBoneMap) {
        const RpmBoneMap& bones = model.boneMap;
        const auto real = static_cast<std::uint32_t>(bones.names.size());
        const auto quant = static_cast<std::uint32_t>(bones.blendIndices.size());
        // Names and matrices are matched by bone index, and blend indices and weights by blend
        // entry, so unequal tables would make the loops below read past the shorter one.
        if (bones.modelToBone.size() != real || bones.blendWeights.size() != quant) {
            error = "the bone map's tables differ in length";
            return false;
        }
        // The matrices follow the 32-byte head directly in the same record, so they need no offset
        // of their own. Three bones take 32 + 3 * 64 = 224 bytes.
        const std::uint32_t map = lay.boneMap = img.Reserve(32 + 64 * real);
        img.U32(g + 128, map);
        img.U16(map, real);
        img.U16(map + 2, quant);
        for (std::uint32_t b = 0; b < real; ++b) {
            img.Matrix(map + 32 + 64 * b, bones.modelToBone[b]);
        }
        if (real != 0) {
            const std::uint32_t names = img.Reserve(4 * real);
            img.U32(map + 4, names);
            for (std::uint32_t b = 0; b < real; ++b) {
                img.U32(names + 4 * b, img.String(bones.names[b]));
            }
        }
        if (!bones.parents.empty()) {
            img.U32(map + 8, img.Bytes(bones.parents));
        }
        // A blend entry is four bone bytes in one array and four float weights in the other, so
        // entry q lies at 4 * q and 16 * q.
        if (quant != 0) {
            const std::uint32_t index = img.Reserve(4 * quant);
            const std::uint32_t weight = img.Reserve(16 * quant);
            for (std::uint32_t q = 0; q < quant; ++q) {
                for (std::uint32_t k = 0; k < 4; ++k) {
                    img.U8(index + 4 * q + k, bones.blendIndices[q][k]);
                    img.F32(weight + 16 * q + 4 * k, bones.blendWeights[q][k]);
                }
            }
            img.U32(map + 12, index);
            img.U32(map + 16, weight);
        }
    }
    // The primitive area: each primitive on a 32-byte line, its patch offsets relative to the area.
    const std::uint32_t area = lay.primitiveArea = img.Reserve(0, 32);
    for (const RpmPrimitive& p : model.primitives) {
        std::uint16_t vertices = 0;
        const std::vector<std::uint8_t> list = DisplayList(p, vertices);
        // The header is 32 bytes, so placing the record on a 32-byte line puts the display list
        // that follows it on one as well.
        const std::uint32_t at = img.Reserve(kPrimitiveHeaderSize + static_cast<std::uint32_t>(list.size()), 32);
        lay.primitives.push_back(at);
        img.U8(at, 'P');
        img.U8(at + 1, 'H');
        img.U16(at + 2, vertices);
        // A list built from triangles stores its triangle count, for example 12 for 36 vertices. A
        // primitive with only a raw list stores 0.
        img.U16(at + 4, p.triangles.empty() ? 0 : vertices / 3);
        img.U32(at + 8, p.format);
        img.U32(at + 12, static_cast<std::uint32_t>(list.size()));
        std::copy(list.begin(), list.end(), img.Raw().begin() + at + kPrimitiveHeaderSize);
    }
    // All primitives have their places by now. The fields receive offsets from the start of the
    // file, not from the start of the primitive area.
    for (const PrimitiveLink& link : primitiveLinks) {
        img.U32(link.field, lay.primitives[link.primitive]);
    }
    // The padding must come before the size is taken, because the length in the header includes
    // it.
    img.Align(32);
    img.U32(0, 0x52504D37);  // "RPM7"
    img.U32(4, img.Size());
    img.U32(8, g);
    img.U32(12, area);
    // The image is moved out and not used afterwards. The offsets in the layout now refer to out.
    out = std::move(img.Raw());
    return true;
}

namespace {

constexpr std::size_t kMaxSourceBones = 127;  // the skinned mesh binds up to 127 named bones
// Together with the bone limit, this keeps indices small enough for the single bytes that the
// morph and bone tables use.
constexpr std::size_t kMaxMorphTargets = 64;
constexpr std::uint32_t kMaxRunVertices = 63;  // six bits of a morph run's header

// The morph of a box moving every vertex on one of its faces: runs of consecutive vertices, each a header
// (count, step between positions, offset of the first from the primitive's start) and big-endian float
// deltas.
std::vector<std::uint8_t> FaceMorph(const RpmPrimitive& prim, std::size_t axis, float face, const RpmVec3& move) {
    // Rebuilds the vertex size that DisplayList produces. Position, normal, colour and texture
    // coordinates give 12 + 3 + 4 + 4 = 23, and a matrix index makes it 24 and moves the first
    // position from byte 35 to byte 36.
    const std::uint32_t index = (prim.format & RpmPrimitive::kMatrixIndex) != 0 ? 1 : 0;
    const std::uint32_t stride = index + 12 + ((prim.format & RpmPrimitive::kNormal) != 0 ? 3 : 0) +
                                 ((prim.format & RpmPrimitive::kColour32) != 0 ? 4 : 0) +
                                 ((prim.format & RpmPrimitive::kUv16) != 0 ? 4 : 0);
    // The first position, after the triangles command, its count and the first matrix index.
    const std::uint32_t first = kPrimitiveHeaderSize + 3 + index;
    std::vector<std::uint8_t> stream;
    std::size_t v = 0;
    while (v < prim.triangles.size()) {
        // The comparison is exact, without a tolerance. The face value must therefore come from
        // the same coordinates as the vertices, as the prim's bounds do.
        if (prim.triangles[v].pos[axis] != face) {
            ++v;
            continue;
        }
        std::uint32_t count = 0;
        // A run ends at the first vertex off the face or at 63 vertices, the most its count can
        // hold. Seventy in a row become a run of 63 and one of 7.
        while (v + count < prim.triangles.size() && count < kMaxRunVertices &&
               prim.triangles[v + count].pos[axis] == face) {
            ++count;
        }
        // The count takes the top 6 bits, the stride the next 6 and the offset the low 20. Six
        // vertices from vertex 12 with a stride of 24 and a first position at 36 give an offset of
        // 36 + 24 * 12 = 324 and a header of 0x19800144.
        AppendBe(stream, count << 26 | stride << 20 | (first + stride * static_cast<std::uint32_t>(v)), 4);
        for (std::uint32_t k = 0; k < count; ++k) {
            for (const float c : move) {
                AppendBe(stream, std::bit_cast<std::uint32_t>(c), 4);
            }
        }
        v += count;
    }
    return stream;
}

// For the first solid the bound is replaced rather than merged, so whatever it held before has no
// part in the result.
void Grow(RpmBound& into, const RpmBound& b, bool first) {
    for (int i = 0; i < 3; ++i) {
        into.min[i] = first ? b.min[i] : std::min(into.min[i], b.min[i]);
        into.max[i] = first ? b.max[i] : std::max(into.max[i], b.max[i]);
    }
}

// A solid's primitive as the model's next sub-model: one level of one prim. A skinned solid's vertices each
// carry a matrix index.
void AddSolid(RpmModel& model, RpmPrimitive&& prim, unsigned material, const RpmBound& b, bool skinned) {
    // The format must be final before the primitive is stored: both the display list and the morph
    // offsets follow from it.
    if (skinned) {
        prim.format |= RpmPrimitive::kMatrixIndex;
    }
    RpmPrim record;
    record.bounds = b;
    // Taken before the push, so the size is the index the new primitive is about to get.
    record.primitive = static_cast<std::uint32_t>(model.primitives.size());
    record.material = static_cast<std::uint16_t>(material);
    model.primitives.push_back(std::move(prim));
    RpmLevel level;
    level.bounds = b;
    level.prims.push_back(record);
    RpmSubModel sub;
    sub.bounds = b;
    sub.levels.push_back(level);
    // Must run before the sub-model is added, because an empty list is what marks the first solid.
    Grow(model.bounds, b, model.subModels.empty());
    model.subModels.push_back(sub);
}

// The pairs of numbers left on a line: false when there are none or an odd one is left over.
bool ReadPairs(std::istringstream& in, std::vector<std::array<float, 2>>& pairs) {
    float a = 0;
    float b = 0;
    while (in >> a) {
        if (!(in >> b)) {
            return false;
        }
        pairs.push_back({a, b});
    }
    // Reading stops either at the end of the line or at something that is not a number, and only
    // the first is accepted. "1 2 3 4" gives two pairs, while "1 2 3" and "1 2 x" are refused.
    return in.eof() && !pairs.empty();
}

}  // namespace

// Reads the text a line at a time, the first word choosing what the rest means. Materials refer to
// textures, solids to materials, and morphs to solids that came earlier; binds are resolved after
// the last line. The model is reset first and may be left half built on failure. Checkers are
// appended to the caller's list, which is not cleared.
bool ParseRpmSource(const std::string& text, RpmModel& model, std::string& error, std::vector<RpmChecker>* checkers) {
    model = RpmModel{};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::vector<std::vector<std::uint8_t>> solidMorphs;  // morph targets of each solid, in line order
    bool skinned = false;
    // The bone the solids that follow are bound to, by name, and the line that named it; one per solid.
    struct Bind {
        std::string bone;
        int line = 0;
    };
    // The binding in force. Each solid stores a copy, so a later bind line changes only the solids
    // after it.
    Bind bind;
    std::vector<Bind> binds;
    float turn = 0;  // degrees about the upright axis for the lathes and extrusions that follow
    const auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // The comment is cut off before the line is split into words, so it may follow a command.
        // The line number has already advanced, which keeps error messages right after blank and
        // comment lines.
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.resize(hash);
        }
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) {
            continue;
        }
        if (word == "model") {
            if (!(in >> model.type >> model.flags)) {
                return fail("model needs a type and flags");
            }
        } else if (word == "texture") {
            std::string name;
            if (!(in >> name)) {
                return fail("texture needs a name");
            }
            model.textures.push_back(name);
        } else if (word == "checker") {
            RpmChecker c;
            std::string a;
            std::string b;
            // The zero test must come first, since the cell is used as a divisor in the tests
            // after it. A size of 64 with a cell of 16 passes; a cell of 6 fails, not being a
            // multiple of 4.
            if (!(in >> c.name >> c.size >> c.cell >> a >> b) || c.cell == 0 || c.cell % 4 != 0 ||
                c.size % c.cell != 0) {
                return fail("checker needs a name, a size, a cell of a multiple of 4 dividing it and two colours");
            }
            c.colourA = static_cast<std::uint16_t>(std::strtoul(a.c_str(), nullptr, 16));
            c.colourB = static_cast<std::uint16_t>(std::strtoul(b.c_str(), nullptr, 16));
            // A checker takes a texture slot like any named texture, so material lines count both
            // kinds in one numbering.
            model.textures.push_back(c.name);
            if (checkers != nullptr) {
                checkers->push_back(c);
            }
        } else if (word == "material") {
            std::string tex;
            if (!(in >> tex)) {
                return fail("material needs a texture");
            }
            RpmMaterial mat;
            if (tex == "none") {
                // 0xFFFF marks a pass without a texture. Any other value is an index into the
                // textures listed so far, so a texture must come before the material that uses it.
                mat.passes[0].texture = 0xFFFF;
            } else {
                const unsigned long index = std::strtoul(tex.c_str(), nullptr, 10);
                if (index >= model.textures.size()) {
                    return fail("no texture " + tex);
                }
                mat.passes[0].texture = static_cast<std::uint16_t>(index);
            }
            std::string key;
            unsigned value = 0;
            // The key and value pairs may come in any order, and a repeated key overrides the
            // earlier value.
            while (in >> key >> value) {
                if (key == "priority") {
                    mat.priority = static_cast<std::uint8_t>(value);
                } else if (key == "blend") {
                    mat.blendMode = static_cast<std::uint8_t>(value);
                } else if (key == "shader") {
                    mat.shader = static_cast<std::uint8_t>(value);
                } else if (key == "flags") {
                    mat.flags = value;
                } else if (key == "passflags") {
                    mat.passes[0].flags = static_cast<std::uint16_t>(value);
                } else {
                    return fail("unknown material key " + key);
                }
            }
            model.materials.push_back(mat);
        } else if (word == "box") {
            unsigned material = 0;
            RpmBound b;
            std::string colour;
            if (!(in >> material >> b.min[0] >> b.min[1] >> b.min[2] >> b.max[0] >> b.max[1] >> b.max[2] >> colour)) {
                return fail("box needs a material, two corners and a colour");
            }
            if (material >= model.materials.size()) {
                return fail("no material " + std::to_string(material));
            }
            RpmBoxAtlas atlas;
            std::string option;
            if (in >> option) {
                std::string extra;
                // A box has six faces, so the atlas must offer at least six cells: 3 by 2 passes,
                // 2 by 2 does not. Without the option the atlas keeps its defaults.
                if (option != "atlas" || !(in >> atlas.columns >> atlas.rows) || atlas.columns == 0 ||
                    atlas.rows == 0 || atlas.columns * atlas.rows < 6 || (in >> extra)) {
                    return fail("a box's atlas needs columns and rows of at least six cells");
                }
            }
            RpmPrimitive prim;
            AddBox(prim, b, static_cast<std::uint32_t>(std::strtoul(colour.c_str(), nullptr, 16)), atlas);
            AddSolid(model, std::move(prim), material, b, skinned);
            binds.push_back(bind);
        } else if (word == "lathe" || word == "extrude") {
            unsigned material = 0;
            std::string colour;
            RpmPrimitive prim;
            bool made = false;
            if (word == "lathe") {
                RpmLathe lathe;
                std::string uv;
                // The pairs are read last because ReadPairs consumes the rest of the line. The
                // short-circuit means it runs only once the fixed fields have been read and the
                // mapping word is known.
                if (!(in >> material >> lathe.centre[0] >> lathe.centre[1] >> lathe.centre[2] >> lathe.segments >> uv >>
                      colour) ||
                    (uv != "wrap" && uv != "top") || !ReadPairs(in, lathe.profile)) {
                    return fail("lathe needs a material, a centre, segments, wrap or top, a colour and radius and "
                                "height pairs");
                }
                lathe.uv = uv == "top" ? RpmLatheUv::Top : RpmLatheUv::Wrap;
                lathe.colour = static_cast<std::uint32_t>(std::strtoul(colour.c_str(), nullptr, 16));
                made = AddLathe(prim, lathe);
            } else {
                RpmExtrusion extrusion;
                if (!(in >> material >> extrusion.z0 >> extrusion.z1 >> colour) || !ReadPairs(in, extrusion.outline)) {
                    return fail("extrude needs a material, two depths, a colour and x and y pairs");
                }
                extrusion.colour = static_cast<std::uint32_t>(std::strtoul(colour.c_str(), nullptr, 16));
                made = AddExtrusion(prim, extrusion);
            }
            if (material >= model.materials.size()) {
                return fail("no material " + std::to_string(material));
            }
            if (!made) {
                return fail(word == "lathe" ? "lathe: the profile needs two distinct points, radii of 0 or more and "
                                              "at least 3 segments"
                                            : "extrude: the outline needs three or more points, an area and no "
                                              "crossing edges, between two different depths");
            }
            // The turn comes before the bounds are measured, so they enclose the solid as it will
            // be stored. A morph later looks for its face in those same bounds.
            TurnAboutUpright(prim, turn);
            const RpmBound b = PrimitiveBounds(prim);
            AddSolid(model, std::move(prim), material, b, skinned);
            binds.push_back(bind);
        } else if (word == "turn") {
            std::string extra;
            // The angle holds for the lathes and extrusions that follow until another turn line
            // replaces it. Boxes are not turned.
            if (!(in >> turn) || !std::isfinite(turn) || (in >> extra)) {
                return fail("turn needs an angle in degrees");
            }
        } else if (word == "bind") {
            std::string extra;
            if (!skinned) {
                return fail("bind is for a skinned model's solids");
            }
            if (!(in >> bind.bone) || (in >> extra)) {
                return fail("bind needs a bone's name");
            }
            // The bone may be declared further down, so its name is looked up only after the last
            // line. The number is kept so that an unknown bone is still reported at the line that
            // named it.
            bind.line = number;
        } else if (word == "skinned") {
            // AddSolid gives a solid its matrix indices as it is made, so a later switch would
            // leave the earlier solids without them.
            if (!model.subModels.empty()) {
                return fail("skinned comes before the first solid");
            }
            skinned = true;
        } else if (word == "morph") {
            std::string name;
            unsigned solid = 0;
            std::string face;
            RpmVec3 move{0, 0, 0};
            std::string extra;
            if (!(in >> name >> solid >> face >> move[0] >> move[1] >> move[2]) || (in >> extra)) {
                return fail("morph needs a name, a solid, a face (+x, -x, +y, -y, +z or -z) and a move x y z");
            }
            static constexpr std::string_view kFaces[] = {"-x", "+x", "-y", "+y", "-z", "+z"};
            const auto* side = std::find(std::begin(kFaces), std::end(kFaces), face);
            if (side == std::end(kFaces)) {
                return fail("morph face " + face + " is not one of +x, -x, +y, -y, +z and -z");
            }
            if (solid >= model.subModels.size()) {
                return fail("morph " + name + ": no solid " + std::to_string(solid));
            }
            // Targets are shared by name across solids: a second solid's "smile" reuses the index
            // of the first, and only a new name counts towards the limit.
            auto found = std::find(model.morphNames.begin(), model.morphNames.end(), name);
            if (found == model.morphNames.end()) {
                if (model.morphNames.size() >= kMaxMorphTargets) {
                    return fail("more than " + std::to_string(kMaxMorphTargets) + " morph targets");
                }
                // The insertion may reallocate the list, so the returned iterator replaces the old
                // one before the index is computed.
                found = model.morphNames.insert(found, name);
            }
            const auto index = static_cast<std::uint8_t>(found - model.morphNames.begin());
            // Grows the list to the solids known so far and keeps the entries it has. Solids added
            // after the last morph line get no entry, which is why the later pass runs over this
            // list's size.
            solidMorphs.resize(model.subModels.size());
            auto& morphs = solidMorphs[solid];
            if (std::find(morphs.begin(), morphs.end(), index) != morphs.end()) {
                return fail("morph " + name + " moves solid " + std::to_string(solid) + " twice");
            }
            RpmPrim& prim = model.subModels[solid].levels[0].prims[0];
            // The face names are ordered so that half the position is the axis and an odd position
            // is the high side: "+z" at 5 gives axis 2 and the maximum, "-y" at 2 gives axis 1 and
            // the minimum.
            const std::size_t axis = static_cast<std::size_t>(side - std::begin(kFaces)) / 2;
            const bool high = (side - std::begin(kFaces)) % 2 != 0;
            prim.hasBlendShapes = true;
            // The shape and its target index are appended together, so the k-th shape of a solid
            // belongs to its k-th entry in the morph table.
            prim.blendShapes.shapes.push_back(FaceMorph(model.primitives[prim.primitive], axis,
                                                        high ? prim.bounds.max[axis] : prim.bounds.min[axis], move));
            morphs.push_back(index);
        } else if (word == "bone") {
            std::string name;
            std::string parent;
            RpmVec3 joint{0, 0, 0};
            if (!(in >> name >> parent >> joint[0] >> joint[1] >> joint[2])) {
                return fail("bone needs a name, a parent (or -) and its joint's place");
            }
            RpmBoneMap& bones = model.boneMap;
            if (bones.names.size() >= kMaxSourceBones) {
                return fail("more than " + std::to_string(kMaxSourceBones) + " bones");
            }
            const auto self = static_cast<std::uint8_t>(bones.names.size());
            std::uint8_t parentIndex = self;  // a root is its own parent
            if (parent != "-") {
                // Only earlier bones are searched, so a parent has a lower index than its child
                // and the hierarchy can't loop.
                const auto found = std::find(bones.names.begin(), bones.names.end(), parent);
                if (found == bones.names.end()) {
                    return fail("bone " + name + ": no earlier bone " + parent);
                }
                parentIndex = static_cast<std::uint8_t>(found - bones.names.begin());
            }
            // The model-to-bone matrix of a bone whose rest is its joint's place.
            RpmMatrix toBone = RpmIdentity();
            // The matrix moves the joint to the bone's origin: a joint at 0 5 0 gives a
            // translation of 0 -5 0, which takes a vertex at the joint to zero.
            toBone[12] = -joint[0];
            toBone[13] = -joint[1];
            toBone[14] = -joint[2];
            bones.names.push_back(name);
            bones.parents.push_back(parentIndex);
            bones.modelToBone.push_back(toBone);
            model.hasBoneMap = true;
        } else {
            return fail("unknown word " + word);
        }
    }
    // Each morphed solid's slots in the morph-target table follow the solids before it.
    for (std::size_t solid = 0; solid < solidMorphs.size(); ++solid) {
        // The first slot is the table's length before the solid's own entries are added. If three
        // solids have 2, 0 and 1 targets, the first starts at slot 0 and the third at slot 2, and
        // the second is skipped.
        if (!solidMorphs[solid].empty()) {
            model.subModels[solid].levels[0].prims[0].blendShapes.firstSlot =
                static_cast<std::uint16_t>(model.morphTable.size());
            model.morphTable.insert(model.morphTable.end(), solidMorphs[solid].begin(), solidMorphs[solid].end());
        }
    }
    // Checked only after the last line, because the bones may follow the solids.
    if (skinned && !model.hasBoneMap) {
        error = "a skinned model needs its bones";
        return false;
    }
    // A skinned model whose solids name their bones binds each to its own; otherwise, as a rigidly
    // animated model does, the n-th solid moves with the n-th bone.
    const bool named = std::any_of(binds.begin(), binds.end(), [](const Bind& b) { return !b.bone.empty(); });
    std::vector<std::uint8_t> boneOf(model.subModels.size());
    for (std::size_t solid = 0; solid < boneOf.size(); ++solid) {
        if (!named) {
            boneOf[solid] = static_cast<std::uint8_t>(solid);
            continue;
        }
        // The same index works for both lists because each solid adds one bind entry as it is
        // made, even when no bind line has been seen.
        const Bind& b = binds[solid];
        if (b.bone.empty()) {
            error = "solid " + std::to_string(solid) + " comes before the first bind: each solid needs its bone";
            return false;
        }
        const auto found = std::find(model.boneMap.names.begin(), model.boneMap.names.end(), b.bone);
        if (found == model.boneMap.names.end()) {
            error = "line " + std::to_string(b.line) + ": bind " + b.bone + ": no such bone";
            return false;
        }
        boneOf[solid] = static_cast<std::uint8_t>(found - model.boneMap.names.begin());
    }
    // Without named binds solid n pairs with bone n, so the numbers must be equal, for an
    // unskinned model with bones as well. With named binds several solids may share a bone, and a
    // bone may have none.
    if (!named && model.hasBoneMap && model.boneMap.names.size() != model.subModels.size()) {
        error = "a model of " + std::to_string(model.boneMap.names.size()) + " bones has " +
                std::to_string(model.subModels.size()) + " solids: each solid needs its bone";
        return false;
    }
    // A skinned solid's vertices all take matrix slot 0, which its one-bone table fills from the palette
    // entry of the solid's bone (the table's last byte is the slot's offset within that entry).
    for (std::size_t solid = 0; skinned && solid < model.subModels.size(); ++solid) {
        RpmPrim& prim = model.subModels[solid].levels[0].prims[0];
        prim.boneTable = {1, boneOf[solid], 0};
    }
    // A source read for its textures alone may describe no model.
    const bool texturesOnly = checkers != nullptr && !checkers->empty();
    // Textures alone are accepted only when the caller passed a checker list that is no longer
    // empty; with a null list the same text fails here.
    if ((model.subModels.empty() || model.materials.empty()) && !texturesOnly) {
        error = "a model needs a material and a solid";
        return false;
    }
    return true;
}

}  // namespace Tools
