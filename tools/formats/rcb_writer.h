// Character ("RCB") and motion-bank ("BNK") assets from our text sources. Each asset is 16 zero bytes
// (the data manager's record), then the big-endian image: pointer fields hold offsets from the image
// start and are listed in a zero-terminated relocation table whose offset is the image's first word.
//
// Character source, one directive a line ('#' starts a comment):
//   character NAME                 the character id (name hash) the banks name
//   version 25|26                  (26)
//   scale S                        (1)
//   skeleton NAME                  then its bones, in order; more skeletons may follow
//   bone NAME PARENT [bind=animated|fixed|delta|none] [table=N] [source=N] [flags=N]
//                                  PARENT is an earlier bone's name or '-'
//   rest BONE RX RY RZ RW TX TY TZ    the bone's bind pose in the character's space; a skeleton with
//                                  any rest line gets inverse bind matrices (identity for bones without)
//   model SLOT...                  a mapping table of the current skeleton (bone i to frame slot i when
//                                  a skeleton has none)
//   filter ID BONE...|all          a skeleton filter over the first skeleton's bones (one filter 0 over
//   uvfilter ID BONE...|all        every bone when the source has none)
//   adjust ID BONE RX RY RZ RW TX TY TZ   a pose delta of adjustment ID
//   locator MODEL NAME BONE RX RY RZ RW TX TY TZ   a named point on a bone of the first skeleton, by model
//   binding RX RY RZ RW TX TY TZ   the next fixed transform that bones bound with table=N take
//   blendshape NAME
//   container NAME                 a shared bank's name the character takes in
//
// Bank source:
//   bank NAME                      the bank's own id (shared banks fill containers by it)
//   character NAME
//   variables N                    at least N variable slots (more when the trees use more)
//   shared N                       a zeroed shared decompression buffer of N bytes for the clips
//   bones NAME...                  names of the clips' bone positions, for key lines
//   motion NAME frames=N [loop=0|1] [id=N] [filter=N] [uvfilter=N] [model=N] [gmflags=N] [gmbone=N]
//          [frameflags=N] [positions=N] [encoding=uncompressed|ska|skaold|diraze|quillmoor]
//                                  a clip of `positions` bones (the `bones` count), uncompressed unless named
//   key FRAME BONE RX RY RZ RW TX TY TZ    a key of the last motion; frames between keys are blended,
//                                  frames before the first and after the last hold it
//   shapekey FRAME SHAPE WEIGHT    a blend shape's weight (-1 to 1) on the last motion, which must be ska,
//                                  or diraze with the bank written for its character; blended between keys
//                                  and held outside them like key lines
//   event FRAME NAME [PARAM...] [time=N] [history=N]   on the last motion, or the last rule after one;
//                                  PARAM is int:N, float:F, enum:N or string:TEXT
//   state NAME TREE                TREE: (TYPE [key=value...] CHILD...), CHILD a tree; may span lines
//   rule FROM|* TO [start=F] [end=F] [event=N] [toframe=F] [delay=F] [duration=F] [out=N] [in=N]
//        [flags=N] [when CONDITION]   CONDITION: (OP ARG...), vN a variable, a number a constant
// Tree nodes take `frames=N` (the slot of their length) and `single` (a single-frame node); clip nodes
// (motion, primary) name their motion first; children take `weight=` under random, `min=` and `max=`
// under varselect, and `rounding=` under the frame-rate nodes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

// The runtime's name hash: h x 65599 + each byte, letters folded to lower case.
[[nodiscard]] std::uint32_t RcbNameHash(std::string_view name);

// False with "line N: reason" for a source the runtime would refuse or that names what it lacks.
[[nodiscard]] bool WriteCharacterAsset(std::string_view source, std::vector<std::uint8_t>& asset, std::string& error);
[[nodiscard]] bool WriteBankAsset(std::string_view source, std::vector<std::uint8_t>& asset, std::string& error);
// The bank written for the character whose source is given: its Diraze clips then carry a channel for each
// of the character's blend shapes, as the runtime reads them (a shapekey line's weights, else 0), which a
// bank written alone can only leave out. Refused when the bank names another character.
[[nodiscard]] bool WriteBankAssetFor(std::string_view source, std::string_view characterSource,
                                     std::vector<std::uint8_t>& asset, std::string& error);
// The bank source with every motion in the one encoding named (its own replaced), for measuring and checking
// the encodings on one bank: a motion that keys blend shapes keeps its own unless ska or diraze is named.
[[nodiscard]] std::string BankSourceInEncoding(std::string_view source, std::string_view encoding);
// The character's name and its blend shapes in the order of its image's table (by name hash).
[[nodiscard]] bool CharacterOfSource(std::string_view source, std::string& name, std::vector<std::string>& blendShapes,
                                     std::string& error);

// A relocatable big-endian image written word by word; pointer fields are listed for the relocation table.
class RelocatedImage {
public:
    [[nodiscard]] std::uint32_t Here() const { return static_cast<std::uint32_t>(mBytes.size()); }
    std::uint32_t U32(std::uint32_t value);
    std::uint32_t F32(float value);
    // A pointer field, listed for relocation; 0 until Set.
    std::uint32_t Ptr(std::uint32_t target = 0);
    std::uint32_t Bytes(std::initializer_list<std::uint8_t> bytes);
    std::uint32_t Append(const std::vector<std::uint8_t>& bytes);
    // Zero-terminated, padded to a word.
    std::uint32_t String(std::string_view text);
    void Align(std::uint32_t to);
    void Set(std::uint32_t at, std::uint32_t value);
    // The relocation table (extra entries after ours) and its offset in word 0; the image.
    std::vector<std::uint8_t> Finish(const std::vector<std::uint32_t>& extraRelocs = {});
    std::vector<std::uint32_t>& Relocs() { return mRelocs; }

private:
    std::vector<std::uint8_t> mBytes;
    std::vector<std::uint32_t> mRelocs;
};

}  // namespace Tools
