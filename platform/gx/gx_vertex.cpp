/*
 * Turns each call of the draw loop into one command on the CPU FIFO. The public functions lay
 * their arguments out as 32-bit words, in the order noted beside each GXOp, and PutCall passes
 * them to GXWrite. No state is kept and no value is checked here. Whoever decodes the stream
 * relies on word positions, so a change of order here has to be matched there.
 */
#include "platform/gx/gx_vertex.h"

#include <cstdint>
#include <initializer_list>

#include "platform/gx/gx_stream.h"

namespace {

using Host::GXOp;

// The count is taken from the list itself, so it cannot disagree with the words sent. The list's
// storage lasts only until the call ends.
void PutCall(GXOp op, std::initializer_list<std::uint32_t> args) {
    Host::GXWrite(op, std::data(args), static_cast<std::uint16_t>(args.size()));
}
std::uint32_t LowOf(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}
// Widened to 64 bits before the shift, which would be undefined on a 32-bit pointer; there the
// high word is simply 0.
std::uint32_t HighOf(const void* p) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) >> 32);
}
// Each component is made unsigned before its shift, so a large alpha cannot run into a sign bit.
// Red 0x11, green 0x22, blue 0x33 and alpha 0x44 give 0x44332211.
std::uint32_t PackColour(GXColor c) {
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}

}  // namespace

void GXClearVtxDesc() {
    PutCall(GXOp::ClearVtxDesc, {});
}
void GXSetVtxDesc(GXAttr attr, GXAttrType type) {
    PutCall(GXOp::VtxDesc, {attr, type});
}
void GXSetVtxAttrFmt(std::uint32_t format, GXAttr attr, GXCompCnt count, GXCompType type, std::uint8_t frac) {
    PutCall(GXOp::VtxAttrFmt, {format, attr, count, type, frac});
}
// The address has to stay in words 1 and 2, after the attribute: GXReplayAddressArgument gives 1
// for this command, and the replay decoder rewrites those two words.
void GXSetArray(GXAttr attr, const void* base, std::uint8_t stride) {
    PutCall(GXOp::Array, {attr, LowOf(base), HighOf(base), stride});
}
// Here the address comes first, in words 0 and 1, with the size in word 2, where the replay
// decoder looks for the list's length.
void GXCallDisplayList(const void* list, std::uint32_t size) {
    PutCall(GXOp::CallDisplayList, {LowOf(list), HighOf(list), size});
}
void GXLoadPosMtxIndx(std::uint16_t index, std::uint32_t id) {
    PutCall(GXOp::PosMtxIndx, {index, id});
}
void GXLoadNrmMtxIndx3x3(std::uint16_t index, std::uint32_t id) {
    PutCall(GXOp::NrmMtxIndx, {index, id});
}
void GXLoadTexMtxIndx(std::uint16_t index, std::uint32_t id, GXTexGenType type) {
    PutCall(GXOp::TexMtxIndx, {index, id, type});
}
void GXLoadLightObjIndx(std::uint32_t index, std::uint32_t light) {
    PutCall(GXOp::LightObjIndx, {index, light});
}
void GXSetChanCtrl(GXChannel channel, bool enable, GXColorSrc ambient, GXColorSrc material, std::uint32_t lights,
                   GXDiffuseFn diffuse, GXAttnFn attenuation) {
    PutCall(GXOp::ChanCtrl, {channel, enable ? 1u : 0u, ambient, material, lights, diffuse, attenuation});
}
void GXSetChanAmbColor(GXChannel channel, GXColor colour) {
    PutCall(GXOp::ChanAmbColor, {channel, PackColour(colour)});
}
void GXSetChanMatColor(GXChannel channel, GXColor colour) {
    PutCall(GXOp::ChanMatColor, {channel, PackColour(colour)});
}
void GXSetCullMode(GXCullMode mode) {
    PutCall(GXOp::CullMode, {mode});
}
void GXSetClipMode(GXClipMode mode) {
    PutCall(GXOp::ClipMode, {mode});
}
void GXSetNumTexGens(std::uint8_t count) {
    PutCall(GXOp::NumTexGens, {count});
}
void GXSetTexCoordGen(std::uint32_t coord, GXTexGenType type, GXTexGenSrc source, std::uint32_t matrix) {
    PutCall(GXOp::TexCoordGen, {coord, type, source, matrix});
}
void GXSetDither(bool enable) {
    PutCall(GXOp::Dither, {enable ? 1u : 0u});
}
void GXSetZCompLoc(bool beforeTexturing) {
    PutCall(GXOp::ZCompLoc, {beforeTexturing ? 1u : 0u});
}
void GXInvalidateVtxCache() {
    PutCall(GXOp::InvalidateVtxCache, {});
}
void GXInvalidateTexAll() {
    PutCall(GXOp::InvalidateTexAll, {});
}
