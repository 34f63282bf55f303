/*
 * Turns the text source of a character into a big-endian asset with a relocation table. Lines are
 * read one at a time into plain structs, where bone names become indices at once, so a bone must
 * be declared before a line that names it. Once the last line is in, the whole is checked for what
 * no single line can show, and only then is the image written. Writing reserves pointer fields
 * first and fills each when the position of its array is known. The asset writer and the query for
 * a character's name and blend shapes share the reading and the checks, so they accept the same
 * sources.
 */
#include "tools/formats/rcb_writer.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <map>
#include <optional>

#include "animation/qrt_runtime/chr_data.h"
#include "animation/qrt_runtime/chr_image_limits.h"
#include "foundation/maths/float_matrix.h"
#include "foundation/maths/float_quat.h"
#include "tools/formats/byte_put.h"
#include "tools/formats/rcb_writer_text.h"

namespace Tools {

namespace {

using rcb_text::At;

constexpr std::uint32_t kAssetRecordBytes = 16;
// Bounds bones per skeleton, frame slots in a model line and source= indices alike. Signed 64-bit,
// like the numbers the option and word parsers hand back, so that limits such as kMaxBones - 1
// need no cast.
constexpr std::int64_t kMaxBones = kChrCntlFrameSlots;
using QV::QRT::kMaxBindings;
using QV::QRT::kMaxContainers;
using QV::QRT::kMaxFilters;
using QV::QRT::kMaxLocators;
using QV::QRT::kMaxModels;
using QV::QRT::kMaxSkeletons;
constexpr std::int64_t kMaxBlendShapes = kChrCntlMaxBlendShapes;
constexpr std::int64_t kMaxAdjustments = QV::QRT::kMaxPoseAdjustments;

// A bone as read: its name, kept for lookups and hashing, and the record that goes into the image.
// The defaults describe a root (parent -1) bound as animated, which is what a bone line with '-'
// and no options yields.
struct BoneSource {
    std::string name;
    QV::QRT::Bone bone{-1, 0, 0, QV::QRT::Bone::kBindAnimated, 0};
    // The bone's bind pose in the character's space (rotation x y z w, translation), when given.
    std::optional<std::array<float, 7>> rest;
};

// Bones are in source order and their position is their index everywhere else: parents, filters,
// models and locators store it. Each entry of models holds one frame slot per bone, in that same
// order.
struct SkeletonSource {
    std::string name;
    std::vector<BoneSource> bones;
    std::vector<std::vector<std::int32_t>> models;
};

// Used for both skeleton and UV filters. The bones are indices into the first skeleton and may
// repeat, since writing them only sets bits.
struct FilterSource {
    std::int32_t id = 0;
    std::vector<std::int32_t> bones;
};

// Values are the rotation x, y, z, w and then the translation x, y, z, in the order they are
// written; the bone is an index into the first skeleton.
struct DeltaSource {
    float values[7] = {};
    std::int32_t bone = 0;
};

struct LocatorSource {
    std::string name;
    std::int32_t model = 0;
    std::int32_t bone = 0;
    float values[7] = {};
};

// Everything the source has said so far. Filters, adjustments and locators refer to the first
// skeleton, while bone, rest and model lines add to the last one.
struct CharacterSource {
    std::string name;
    std::int32_t version = 26;
    float scale = 1.0f;
    std::vector<SkeletonSource> skeletons;
    std::vector<FilterSource> filters;
    std::vector<FilterSource> uvFilters;
    // Ordered by id, so lines of one adjustment may be scattered over the source and still end up
    // in one list, and the image lists the adjustments by ascending id.
    std::map<std::int32_t, std::vector<DeltaSource>> adjustments;
    std::vector<std::string> blendShapes;
    std::vector<std::string> containers;
    std::vector<LocatorSource> locators;
    std::vector<std::array<float, 7>> bindings;
};

// Linear search by exact, case-sensitive name; -1 when absent. Only bones already read can be
// found, which is how the callers enforce declaration order.
std::int32_t BoneIndex(const SkeletonSource& skeleton, std::string_view name) {
    for (std::size_t i = 0; i < skeleton.bones.size(); ++i) {
        if (skeleton.bones[i].name == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Appends one bone to the skeleton, and only after every word has been accepted, so a refused line
// leaves the skeleton as it was. Since the new bone is not in the list while its parent is looked
// up, it cannot name itself, and a parent's index is always lower than its child's.
bool ReadBone(const rcb_text::Line& line, SkeletonSource& skeleton, std::string& error) {
    const auto& w = line.words;
    if (w.size() < 3) {
        error = "bone takes a name and a parent";
        return false;
    }
    if (BoneIndex(skeleton, w[1]) >= 0) {
        error = "bone '" + w[1] + "' named twice";
        return false;
    }
    if (skeleton.bones.size() >= kMaxBones) {
        error = "more than " + std::to_string(kMaxBones) + " bones";
        return false;
    }
    BoneSource source{w[1]};
    QV::QRT::Bone& bone = source.bone;
    // '-' leaves the parent at -1, the mark of a root. The same -1 from BoneIndex means an unknown
    // name, so the two cases are kept apart by testing the word first.
    if (w[2] != "-") {
        bone.parent = BoneIndex(skeleton, w[2]);
        if (bone.parent < 0) {
            error = "parent '" + w[2] + "' is not an earlier bone";
            return false;
        }
    }
    rcb_text::Options options;
    if (!options.Read(w, 3, {"bind", "table", "source", "flags"}, error)) {
        return false;
    }
    if (const std::string* bind = options.Text("bind"); bind != nullptr) {
        static constexpr std::pair<std::string_view, std::int32_t> kBinds[] = {
            {"none", 0}, {"animated", 1}, {"fixed", 2}, {"delta", 3}};
        const auto found =
            std::find_if(std::begin(kBinds), std::end(kBinds), [&](const auto& entry) { return entry.first == *bind; });
        if (found == std::end(kBinds)) {
            error = "bind is none, animated, fixed or delta";
            return false;
        }
        bone.bindType = found->second;
    }
    std::int64_t table = 0;
    std::int64_t bindSource = 0;
    std::int64_t flags = 0;
    // Read as 64-bit numbers so that flags can use all 32 bits: 0xFFFFFFFF would not fit a signed
    // 32-bit value. The bounds make the narrowing casts below lossless.
    if (!options.Int("table", 0, 0x7FFFFFFF, table, error) ||
        !options.Int("source", 0, kMaxBones - 1, bindSource, error) ||
        !options.Int("flags", 0, 0xFFFFFFFF, flags, error)) {
        return false;
    }
    bone.bindTableIdx = static_cast<std::int32_t>(table);
    bone.bindSourceIdx = static_cast<std::int32_t>(bindSource);
    bone.flags = static_cast<std::uint32_t>(flags);
    skeleton.bones.push_back(source);
    return true;
}

// Serves filter and uvfilter alike; the caller picks the list, and w[0] puts the right directive
// into the messages. The limit on filters therefore holds for each list separately.
bool ReadFilter(const rcb_text::Line& line, const CharacterSource& character, std::vector<FilterSource>& filters,
                std::string& error) {
    const auto& w = line.words;
    std::int64_t id = 0;
    if (w.size() < 3) {
        error = w[0] + " takes an id and bones";
        return false;
    }
    if (character.skeletons.empty()) {
        error = w[0] + " before any skeleton";
        return false;
    }
    // The ll suffix matters: a plain 0x80000000 is unsigned where int has 32 bits, and its
    // negation would still be 2147483648 instead of the lowest 32-bit integer.
    if (!rcb_text::IntIn(w[1], -0x80000000ll, 0x7FFFFFFF, id, error)) {
        return false;
    }
    if (filters.size() >= kMaxFilters) {
        error = "more than " + std::to_string(kMaxFilters) + " filters";
        return false;
    }
    FilterSource filter{static_cast<std::int32_t>(id), {}};
    const SkeletonSource& skeleton = character.skeletons.front();
    for (std::size_t i = 2; i < w.size(); ++i) {
        // 'all' expands to the bones of the first skeleton read up to this line. It may stand
        // beside single names, as a bone listed twice sets the same bit.
        if (w[i] == "all") {
            for (std::size_t b = 0; b < skeleton.bones.size(); ++b) {
                filter.bones.push_back(static_cast<std::int32_t>(b));
            }
            continue;
        }
        const std::int32_t bone = BoneIndex(skeleton, w[i]);
        if (bone < 0) {
            error = "no bone '" + w[i] + "' in the first skeleton";
            return false;
        }
        filter.bones.push_back(bone);
    }
    filters.push_back(std::move(filter));
    return true;
}

// Applies one directive to the character. The line must hold at least one word, as w[0] is read
// unchecked. Directives that need no skeleton are handled first, filters check for one themselves,
// and the rest pass one common guard before they touch skeletons.back() or front(). On false the
// character may be partly changed, so the callers give up the whole source.
bool ReadCharacterLine(const rcb_text::Line& line, CharacterSource& character, std::string& error) {
    const auto& w = line.words;
    const std::string& directive = w[0];
    std::int64_t number = 0;
    if (directive == "character" || directive == "skeleton" || directive == "blendshape" || directive == "container") {
        if (w.size() != 2) {
            error = directive + " takes one name";
            return false;
        }
        if (directive == "character") {
            character.name = w[1];
        } else if (directive == "skeleton") {
            if (character.skeletons.size() >= kMaxSkeletons) {
                error = "more than " + std::to_string(kMaxSkeletons) + " skeletons";
                return false;
            }
            character.skeletons.push_back({w[1], {}, {}});
        } else if (directive == "blendshape") {
            if (character.blendShapes.size() >= kMaxBlendShapes) {
                error = "more than " + std::to_string(kMaxBlendShapes) + " blend shapes";
                return false;
            }
            character.blendShapes.push_back(w[1]);
        } else {
            if (character.containers.size() >= kMaxContainers) {
                error = "more than " + std::to_string(kMaxContainers) + " containers";
                return false;
            }
            character.containers.push_back(w[1]);
        }
        return true;
    }
    if (directive == "version" || directive == "scale") {
        if (w.size() != 2) {
            error = directive + " takes one value";
            return false;
        }
        if (directive == "scale") {
            return rcb_text::FloatOf(w[1], character.scale, error);
        }
        if (!rcb_text::IntIn(w[1], 25, 26, number, error)) {
            return false;
        }
        character.version = static_cast<std::int32_t>(number);
        return true;
    }
    if (directive == "filter" || directive == "uvfilter") {
        return ReadFilter(line, character, directive == "filter" ? character.filters : character.uvFilters, error);
    }
    // Unknown directives reach this guard too, hence the message that covers both cases. Past it,
    // front() and back() are valid.
    if (character.skeletons.empty()) {
        error = "'" + directive + "' before any skeleton, or not a directive of a character";
        return false;
    }
    SkeletonSource& skeleton = character.skeletons.back();
    if (directive == "bone") {
        return ReadBone(line, skeleton, error);
    }
    if (directive == "rest") {
        // The word count is tested before w[1] is looked at, because a bare 'rest' has no second
        // word. The count error is then reported ahead of the unknown bone.
        const std::int32_t bone = w.size() == 9 ? BoneIndex(skeleton, w[1]) : -1;
        if (w.size() != 9) {
            error = "rest takes a bone, a rotation and a translation";
            return false;
        }
        if (bone < 0) {
            error = "no bone '" + w[1] + "' in the skeleton";
            return false;
        }
        // emplace starts from a fresh value, so a second rest line for the same bone replaces the
        // first.
        std::array<float, 7>& rest = skeleton.bones[static_cast<std::size_t>(bone)].rest.emplace();
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (!rcb_text::FloatOf(w[2 + i], rest[i], error)) {
                return false;
            }
        }
        return true;
    }
    if (directive == "model") {
        if (skeleton.models.size() >= kMaxModels) {
            error = "more than " + std::to_string(kMaxModels) + " models";
            return false;
        }
        // Compares with the bones read so far, so a model line belongs after its skeleton's bones.
        // A bone added later would slip past this test; CheckCharacter catches that at the end.
        if (w.size() - 1 != skeleton.bones.size()) {
            error = "model takes one frame slot for each of the skeleton's " + std::to_string(skeleton.bones.size()) +
                    " bones";
            return false;
        }
        std::vector<std::int32_t>& model = skeleton.models.emplace_back();
        for (std::size_t i = 1; i < w.size(); ++i) {
            if (!rcb_text::IntIn(w[i], 0, kMaxBones - 1, number, error)) {
                return false;
            }
            model.push_back(static_cast<std::int32_t>(number));
        }
        return true;
    }
    if (directive == "adjust") {
        if (w.size() != 10) {
            error = "adjust takes an id, a bone, a rotation and a translation";
            return false;
        }
        std::int64_t id = 0;
        DeltaSource delta;
        delta.bone = BoneIndex(character.skeletons.front(), w[2]);
        if (!rcb_text::IntIn(w[1], -0x80000000ll, 0x7FFFFFFF, id, error)) {
            return false;
        }
        if (delta.bone < 0) {
            error = "no bone '" + w[2] + "' in the first skeleton";
            return false;
        }
        for (int i = 0; i < 7; ++i) {
            if (!rcb_text::FloatOf(w[3 + static_cast<std::size_t>(i)], delta.values[i], error)) {
                return false;
            }
        }
        auto& deltas = character.adjustments[static_cast<std::int32_t>(id)];
        // The lookup above has already created an entry for a new id, so the map's size includes
        // it and is tested with '>'. The delta is not yet added, so its list is tested with '>='.
        if (character.adjustments.size() > kMaxAdjustments || deltas.size() >= kMaxBones) {
            error = "too many pose adjustments or deltas";
            return false;
        }
        deltas.push_back(delta);
        return true;
    }
    if (directive == "locator") {
        if (w.size() != 11) {
            error = "locator takes a model, a name, a bone, a rotation and a translation";
            return false;
        }
        LocatorSource locator;
        locator.name = w[2];
        locator.bone = BoneIndex(character.skeletons.front(), w[3]);
        // Counts the model lines read so far, and at least one, because a skeleton without any is
        // written with a single identity mapping. After three model lines a locator may name
        // models 0 to 2; with none, only 0.
        const auto models =
            static_cast<std::int64_t>(std::max<std::size_t>(character.skeletons.front().models.size(), 1));
        if (!rcb_text::IntIn(w[1], 0, models - 1, number, error)) {
            error = "locator model: " + error;
            return false;
        }
        locator.model = static_cast<std::int32_t>(number);
        if (locator.bone < 0) {
            error = "no bone '" + w[3] + "' in the first skeleton";
            return false;
        }
        for (int i = 0; i < 7; ++i) {
            if (!rcb_text::FloatOf(w[4 + static_cast<std::size_t>(i)], locator.values[i], error)) {
                return false;
            }
        }
        if (character.locators.size() >= kMaxLocators) {
            error = "more than " + std::to_string(kMaxLocators) + " locators";
            return false;
        }
        character.locators.push_back(locator);
        return true;
    }
    if (directive == "binding") {
        if (w.size() != 8) {
            error = "binding takes a rotation and a translation";
            return false;
        }
        std::array<float, 7>& binding = character.bindings.emplace_back();
        for (int i = 0; i < 7; ++i) {
            if (!rcb_text::FloatOf(w[1 + static_cast<std::size_t>(i)], binding[static_cast<std::size_t>(i)], error)) {
                return false;
            }
        }
        // The binding is already in the list here, so exactly kMaxBindings of them pass.
        if (character.bindings.size() > kMaxBindings) {
            error = "more than " + std::to_string(kMaxBindings) + " bindings";
            return false;
        }
        return true;
    }
    error = "'" + directive + "' is not a directive of a character";
    return false;
}

// Writes one filter list: an array of (id, pointer) pairs, then for each filter a pointer to its
// words, its bit count and the words themselves. An empty list leaves the count 0 and never
// touches arrayField, which the caller may then have reserved as a plain zero word. Bone indices
// must be below bits, or they would fall outside the words.
void WriteFilters(RelocatedImage& image, std::uint32_t countAt, std::uint32_t arrayField,
                  const std::vector<FilterSource>& filters, std::int32_t bits) {
    image.Set(countAt, static_cast<std::uint32_t>(filters.size()));
    if (filters.empty()) {
        return;
    }
    image.Set(arrayField, image.Here());
    std::vector<std::uint32_t> filterFields;
    for (const FilterSource& filter : filters) {
        image.U32(static_cast<std::uint32_t>(filter.id));
        filterFields.push_back(image.Ptr());
    }
    // Rounds up to whole 32-bit words: 40 bones give (40 + 31) / 32 = 2 words.
    const auto words = static_cast<std::uint32_t>((bits + 31) / 32);
    for (std::size_t i = 0; i < filters.size(); ++i) {
        image.Set(filterFields[i], image.Here());
        const std::uint32_t wordsField = image.Ptr();
        image.U32(static_cast<std::uint32_t>(bits));
        image.Set(wordsField, image.Here());
        std::vector<std::uint32_t> set(words, 0);
        for (const std::int32_t bone : filters[i].bones) {
            // The low bit of a word is its first bone: bone 35 is word 35 / 32 = 1, bit 35 % 32 =
            // 3, so it sets 0x8 there.
            set[static_cast<std::size_t>(bone) / 32] |= 1u << (bone % 32);
        }
        for (const std::uint32_t word : set) {
            image.U32(word);
        }
    }
}

// The inverse of a bone's rest pose; the identity for a bone given none.
std::array<float, 16> InverseBindMatrix(const std::optional<std::array<float, 7>>& rest) {
    std::array<float, 16> pose{};
    // The identity is the whole answer for a bone with no rest pose, and otherwise gives the
    // elements that the rotation does not set a defined value. The translation goes into elements
    // 12 to 14.
    mat44flt_Identify44(pose.data());
    if (rest.has_value()) {
        Quat_ToMatrix34(rest->data(), pose.data());
        pose[12] = (*rest)[4];
        pose[13] = (*rest)[5];
        pose[14] = (*rest)[6];
    }
    std::array<float, 16> inverse{};
    mat44flt_InvertNormalized44(pose.data(), inverse.data());
    return inverse;
}

// Writes the skeleton records side by side, six words each, and then the arrays they point to. Two
// passes are needed because the records form one array: nothing else may be written between them,
// so their pointer fields are kept in fields and set in the second pass.
void WriteSkeletons(RelocatedImage& image, std::uint32_t field, const std::vector<SkeletonSource>& skeletons) {
    image.Set(field, image.Here());
    struct Fields {
        std::uint32_t bones, invBind, lookup, mapping;
    };
    std::vector<Fields> fields;
    for (const SkeletonSource& skeleton : skeletons) {
        image.U32(RcbNameHash(skeleton.name));
        image.U32(static_cast<std::uint32_t>(skeleton.bones.size()));
        const std::uint32_t bones = image.Ptr();
        const bool posed = std::any_of(skeleton.bones.begin(), skeleton.bones.end(),
                                       [](const BoneSource& bone) { return bone.rest.has_value(); });
        // Without rest poses the field is a plain zero word, left out of the relocation table. It
        // is remembered as 0, which no real pointer field can have as its offset, since the
        // image's first word holds the table's offset.
        const std::uint32_t invBind = posed ? image.Ptr() : image.U32(0);
        const std::uint32_t lookup = image.Ptr();
        const std::uint32_t mapping = image.Ptr();
        fields.push_back({bones, posed ? invBind : 0, lookup, mapping});
    }
    for (std::size_t s = 0; s < skeletons.size(); ++s) {
        const SkeletonSource& skeleton = skeletons[s];
        if (fields[s].invBind != 0) {
            image.Set(fields[s].invBind, image.Here());
            // A matrix is written for each bone, with or without a rest pose, so that the array
            // stays parallel to the bones.
            for (const BoneSource& bone : skeleton.bones) {
                for (const float value : InverseBindMatrix(bone.rest)) {
                    image.F32(value);
                }
            }
        }
        image.Set(fields[s].bones, image.Here());
        for (const BoneSource& source : skeleton.bones) {
            const QV::QRT::Bone& bone = source.bone;
            image.U32(static_cast<std::uint32_t>(bone.parent));
            image.U32(static_cast<std::uint32_t>(bone.bindTableIdx));
            image.U32(static_cast<std::uint32_t>(bone.bindSourceIdx));
            image.U32(static_cast<std::uint32_t>(bone.bindType));
            image.U32(bone.flags);
        }
        // Pairs each name hash with the bone's index, since sorting loses the position. Entries
        // ascend by unsigned hash, and bones with equal hashes keep their source order.
        std::vector<std::pair<std::uint32_t, std::int32_t>> lookup;
        for (std::size_t b = 0; b < skeleton.bones.size(); ++b) {
            lookup.emplace_back(RcbNameHash(skeleton.bones[b].name), static_cast<std::int32_t>(b));
        }
        std::stable_sort(lookup.begin(), lookup.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        image.Set(fields[s].lookup, image.Here());
        for (const auto& [hash, index] : lookup) {
            image.U32(hash);
            image.U32(0);
            image.U32(0);
            image.U32(0);
            image.U32(static_cast<std::uint32_t>(index));
        }
        // A copy, so that the identity mapping for a skeleton without model lines can be added
        // while the source stays unchanged.
        std::vector<std::vector<std::int32_t>> models = skeleton.models;
        if (models.empty()) {
            std::vector<std::int32_t>& identity = models.emplace_back();
            for (std::size_t b = 0; b < skeleton.bones.size(); ++b) {
                identity.push_back(static_cast<std::int32_t>(b));
            }
        }
        image.Set(fields[s].mapping, image.Here());
        std::vector<std::uint32_t> tableFields;
        for (std::size_t m = 0; m < models.size(); ++m) {
            tableFields.push_back(image.Ptr());
        }
        image.U32(0);  // ends the row of tables
        for (std::size_t m = 0; m < models.size(); ++m) {
            image.Set(tableFields[m], image.Here());
            // The word after the slots is the highest slot used plus one: slots 0, 2, 5 give 6. It
            // is not the number of bones, as slots may be skipped or shared.
            std::int32_t used = 0;
            for (const std::int32_t slot : models[m]) {
                image.U32(static_cast<std::uint32_t>(slot));
                used = std::max(used, slot + 1);
            }
            image.U32(static_cast<std::uint32_t>(used));
        }
    }
}

// Writes the 30-word header first, so the skeleton records start at offset 120, and then each
// array in turn, setting its header field as it begins. The source must have passed
// CheckCharacter: the first skeleton is used without a test. Header words are found by position,
// so adding or dropping one shifts every field after it.
std::vector<std::uint8_t> WriteCharacterImage(const CharacterSource& source) {
    RelocatedImage image;
    image.U32(0);
    image.U32(static_cast<std::uint32_t>(source.version));
    image.U32(RcbNameHash(source.name));
    image.U32(0);
    image.U32(0);
    image.U32(0);
    image.U32(static_cast<std::uint32_t>(source.skeletons.size()));  // 24
    const std::uint32_t skeletons = image.Ptr();
    // Left at 0 here and set by WriteFilters, because the count written can differ from the
    // source's: no filter lines still give one filter.
    const std::uint32_t filterCount = image.U32(0);  // 32
    const std::uint32_t filters = image.Ptr();
    for (int i = 0; i < 4; ++i) {  // 40: built at run time
        image.U32(0);
    }
    image.F32(source.scale);                                                              // 56
    image.U32(0);                                                                         // 60
    // An absent array gets a plain zero word instead of Ptr(), which would list the field in the
    // relocation table as a pointer to adjust. The other optional arrays below follow the same
    // rule.
    const std::uint32_t locators = source.locators.empty() ? image.U32(0) : image.Ptr();  // 64
    image.U32(static_cast<std::uint32_t>(source.containers.size()));                      // 68
    const std::uint32_t containers = source.containers.empty() ? image.U32(0) : image.Ptr();
    image.U32(static_cast<std::uint32_t>(source.adjustments.size()));  // 76
    const std::uint32_t adjustments = source.adjustments.empty() ? image.U32(0) : image.Ptr();
    image.U32(static_cast<std::uint32_t>(source.bindings.size()));  // 84
    const std::uint32_t bindings = source.bindings.empty() ? image.U32(0) : image.Ptr();
    image.U32(0);                                      // 92: no UV animations
    const std::uint32_t uvFilterCount = image.U32(0);  // 96
    const std::uint32_t uvFilters = source.uvFilters.empty() ? image.U32(0) : image.Ptr();
    image.U32(0);                                                      // 104
    image.U32(static_cast<std::uint32_t>(source.blendShapes.size()));  // 108
    const std::uint32_t shapeNames = source.blendShapes.empty() ? image.U32(0) : image.Ptr();
    const std::uint32_t shapeHashes = source.blendShapes.empty() ? image.U32(0) : image.Ptr();
    WriteSkeletons(image, skeletons, source.skeletons);
    const auto bits = static_cast<std::int32_t>(source.skeletons.front().bones.size());
    // A copy, extended by a filter with id 0 over every bone when the source has none. UV filters
    // get no such default and may stay empty.
    std::vector<FilterSource> skeletonFilters = source.filters;
    if (skeletonFilters.empty()) {
        FilterSource& all = skeletonFilters.emplace_back();
        for (std::int32_t b = 0; b < bits; ++b) {
            all.bones.push_back(b);
        }
    }
    WriteFilters(image, filterCount, filters, skeletonFilters, bits);
    WriteFilters(image, uvFilterCount, uvFilters, source.uvFilters, bits);
    if (!source.containers.empty()) {
        image.Set(containers, image.Here());
        for (const std::string& name : source.containers) {
            image.U32(RcbNameHash(name));
        }
    }
    if (!source.adjustments.empty()) {
        image.Set(adjustments, image.Here());
        // The (id, count, pointer) records come first as one array, then the deltas. Both loops
        // walk the same ordered map, so deltaFields[i] belongs to the i-th adjustment in each.
        std::vector<std::uint32_t> deltaFields;
        for (const auto& [id, deltas] : source.adjustments) {
            image.U32(static_cast<std::uint32_t>(id));
            image.U32(static_cast<std::uint32_t>(deltas.size()));
            deltaFields.push_back(image.Ptr());
        }
        std::size_t i = 0;
        for (const auto& [id, deltas] : source.adjustments) {
            image.Set(deltaFields[i++], image.Here());
            for (const DeltaSource& delta : deltas) {
                for (const float value : delta.values) {
                    image.F32(value);
                }
                image.U32(static_cast<std::uint32_t>(delta.bone));
            }
        }
    }
    if (!source.locators.empty()) {
        // One header a model of the first skeleton.
        const std::size_t models = std::max<std::size_t>(source.skeletons.front().models.size(), 1);
        image.Set(locators, image.Here());
        std::vector<std::uint32_t> locatorFields;
        for (std::size_t m = 0; m < models; ++m) {
            const auto count =
                std::count_if(source.locators.begin(), source.locators.end(),
                              [m](const LocatorSource& l) { return l.model == static_cast<std::int32_t>(m); });
            image.U32(static_cast<std::uint32_t>(count));
            // A model without locators still has its record, so that records can be indexed by
            // model; its pointer is a plain zero word.
            locatorFields.push_back(count != 0 ? image.Ptr() : image.U32(0));
        }
        // Gathers the locators model by model, since the source may mix them, so each model's
        // twelve-word entries lie in one run. Within a model they keep their source order.
        for (std::size_t m = 0; m < models; ++m) {
            bool first = true;
            for (const LocatorSource& locator : source.locators) {
                if (locator.model != static_cast<std::int32_t>(m)) {
                    continue;
                }
                if (first) {
                    image.Set(locatorFields[m], image.Here());
                    first = false;
                }
                image.U32(RcbNameHash(locator.name));
                image.U32(0);
                image.U32(0);
                image.U32(0);
                for (const float value : locator.values) {
                    image.F32(value);
                }
                image.U32(static_cast<std::uint32_t>(locator.bone));
            }
        }
    }
    if (!source.bindings.empty()) {
        image.Set(bindings, image.Here());
        for (const std::array<float, 7>& binding : source.bindings) {
            for (const float value : binding) {
                image.F32(value);
            }
            // Fills the seven values of a binding up to eight floats, 32 bytes an entry.
            image.F32(1.0f);
        }
    }
    if (!source.blendShapes.empty()) {
        // Hashes and names are written as two parallel arrays, so they are sorted together as
        // pairs. CharacterOfSource sorts by the same key, also stably, and the two orders must
        // stay equal because clip channels follow this table.
        std::vector<std::pair<std::uint32_t, std::string>> shapes;
        for (const std::string& name : source.blendShapes) {
            shapes.emplace_back(RcbNameHash(name), name);
        }
        std::stable_sort(shapes.begin(), shapes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        image.Set(shapeHashes, image.Here());
        for (const auto& shape : shapes) {
            image.U32(shape.first);
        }
        image.Set(shapeNames, image.Here());
        // The name pointers are reserved as one array before any text is written; String then
        // returns where each text begins, which is what its pointer needs.
        std::vector<std::uint32_t> nameFields;
        for (std::size_t s = 0; s < shapes.size(); ++s) {
            nameFields.push_back(image.Ptr());
        }
        for (std::size_t s = 0; s < shapes.size(); ++s) {
            image.Set(nameFields[s], image.String(shapes[s].second));
        }
    }
    return image.Finish();
}

// Checks what can only be known after the last line. WriteCharacterImage relies on it for a first
// skeleton, and for models that cover every bone, including bones declared after the model line.
bool CheckCharacter(const CharacterSource& character, std::string& error) {
    if (character.name.empty()) {
        error = "no character line";
        return false;
    }
    if (character.skeletons.empty()) {
        error = "no skeleton";
        return false;
    }
    for (const SkeletonSource& skeleton : character.skeletons) {
        if (skeleton.bones.empty()) {
            error = "skeleton '" + skeleton.name + "' has no bones";
            return false;
        }
        for (const auto& model : skeleton.models) {
            if (model.size() != skeleton.bones.size()) {
                error = "a model of skeleton '" + skeleton.name + "' was given before all its bones";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// Bytes are taken as unsigned, so values above 127 are not sign-extended, and only A to Z are
// folded. "Ab" and "ab" both give 97 * 65599 + 98 = 6363201. Overflow wraps modulo 2^32, and an
// empty name gives 0.
std::uint32_t RcbNameHash(std::string_view name) {
    std::uint32_t hash = 0;
    for (const char c : name) {
        const auto byte = static_cast<std::uint8_t>(c);
        hash = hash * 65599u + (byte >= 'A' && byte <= 'Z' ? byte + 32u : byte);
    }
    return hash;
}

// Returns the offset of the word just written, so a caller can keep it and fill the word later
// with Set.
std::uint32_t RelocatedImage::U32(std::uint32_t value) {
    const std::uint32_t at = Here();
    AppendBe(mBytes, value, 4);
    return at;
}

// Stores the float's bit pattern, so the value survives exactly and shares the byte order of the
// integers.
std::uint32_t RelocatedImage::F32(float value) {
    return U32(std::bit_cast<std::uint32_t>(value));
}

// The offset is recorded before the word is appended, when Here() is still the field's own
// position. Set later changes only the value, so a field is listed once however often it is
// filled.
std::uint32_t RelocatedImage::Ptr(std::uint32_t target) {
    mRelocs.push_back(Here());
    return U32(target);
}

// Adds the bytes as they are, without padding, as Append does; a caller that needs the next item
// on a word boundary calls Align itself.
std::uint32_t RelocatedImage::Bytes(std::initializer_list<std::uint8_t> bytes) {
    const std::uint32_t at = Here();
    mBytes.insert(mBytes.end(), bytes);
    return at;
}

std::uint32_t RelocatedImage::Append(const std::vector<std::uint8_t>& bytes) {
    const std::uint32_t at = Here();
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    return at;
}

// The returned offset is that of the first character. From a word boundary, "arm" takes 4 bytes
// with its zero and needs no padding, while "hand" takes 5 and is padded to 8.
std::uint32_t RelocatedImage::String(std::string_view text) {
    const std::uint32_t at = Here();
    mBytes.insert(mBytes.end(), text.begin(), text.end());
    mBytes.push_back(0);
    Align(4);
    return at;
}

void RelocatedImage::Align(std::uint32_t to) {
    while (mBytes.size() % to != 0) {
        mBytes.push_back(0);
    }
}

// Overwrites four bytes that must already exist; it neither grows the image nor lists the field
// for relocation.
void RelocatedImage::Set(std::uint32_t at, std::uint32_t value) {
    PatchBe(mBytes, at, value, 4);
}

// Comes last, as the table is appended to the image's own bytes. Word 0 is overwritten with the
// table's offset, so an image must begin with a placeholder word. That also frees offset 0 to end
// the table, since word 0 is never a relocated field itself.
std::vector<std::uint8_t> RelocatedImage::Finish(const std::vector<std::uint32_t>& extraRelocs) {
    Align(4);
    Set(0, Here());
    for (const std::uint32_t r : mRelocs) {
        U32(r);
    }
    for (const std::uint32_t r : extraRelocs) {
        U32(r);
    }
    U32(0);
    return mBytes;
}

// Reads and checks the whole source although only two things are returned, so a faulty line
// anywhere gives false. The outputs are assigned only on success.
bool CharacterOfSource(std::string_view source, std::string& name, std::vector<std::string>& blendShapes,
                       std::string& error) {
    CharacterSource character;
    const auto read = [&](const rcb_text::Line& line, std::string& why) {
        return ReadCharacterLine(line, character, why);
    };
    if (!rcb_text::ReadLines(source, read, error) || !CheckCharacter(character, error)) {
        return false;
    }
    name = character.name;
    blendShapes = character.blendShapes;
    // The image lists them by name hash, and Diraze clips follow the image.
    std::stable_sort(blendShapes.begin(), blendShapes.end(),
                     [](const std::string& a, const std::string& b) { return RcbNameHash(a) < RcbNameHash(b); });
    return true;
}

// On failure the asset is left unchanged; on success its old contents are replaced.
bool WriteCharacterAsset(std::string_view source, std::vector<std::uint8_t>& asset, std::string& error) {
    CharacterSource character;
    const auto read = [&](const rcb_text::Line& line, std::string& why) {
        return ReadCharacterLine(line, character, why);
    };
    if (!rcb_text::ReadLines(source, read, error) || !CheckCharacter(character, error)) {
        return false;
    }
    asset.assign(kAssetRecordBytes, 0);
    // Built on its own and appended after the record, because its offsets count from the start of
    // the image and not from the start of the asset.
    const std::vector<std::uint8_t> image = WriteCharacterImage(character);
    asset.insert(asset.end(), image.begin(), image.end());
    return true;
}

}  // namespace Tools
