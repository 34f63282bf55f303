#include "effects/PyraRuntime/pyra_member_lerp.h"

#include <cstring>

#include "foundation/maths/float_convert.h"
#include "foundation/maths/quat.h"

namespace {

// Big-endian members of 1, 2 or 4 bytes.
std::uint32_t MemberRead(const std::uint8_t* p, std::uint32_t bytes) {
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < bytes; ++i) {
        v = v << 8 | p[i];
    }
    return v;
}

void MemberWrite(std::uint8_t* p, std::uint32_t bytes, std::uint32_t v) {
    for (std::uint32_t i = 0; i < bytes; ++i) {
        p[bytes - 1 - i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

float MemberFloat(const std::uint8_t* p) {
    const std::uint32_t bits = MemberRead(p, 4);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void MemberFloat(std::uint8_t* p, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    MemberWrite(p, 4, bits);
}

// a + trunc(t (b - a)) with the difference signed, read at the width and signedness given.
std::int64_t MemberStep(std::int64_t a, std::int64_t b, float t) {
    return a + TruncateToInt32(t * static_cast<float>(b - a));
}

std::int64_t MemberSigned(std::uint32_t v, std::uint32_t bytes) {
    const std::uint32_t shift = 32 - 8 * bytes;
    return static_cast<std::int32_t>(v << shift) >> shift;
}

void MemberMatrix(const std::uint8_t* p, cMatrix& m) {
    float* const f[16] = {&m.xa.x, &m.xa.y, &m.xa.z, &m.xa.w, &m.ya.x, &m.ya.y, &m.ya.z, &m.ya.w,
                          &m.za.x, &m.za.y, &m.za.z, &m.za.w, &m.wa.x, &m.wa.y, &m.wa.z, &m.wa.w};
    for (int i = 0; i < 16; ++i) {
        *f[i] = MemberFloat(p + 4 * i);
    }
}

}  // namespace

namespace Pyra {

void MemberLerp(const sPyraMemberToken& token, const void* a, const void* b, float t, void* out) {
    if (a == nullptr || b == nullptr || out == nullptr) {
        return;
    }
    const auto* pa = static_cast<const std::uint8_t*>(a) + token.mOffset;
    const auto* pb = static_cast<const std::uint8_t*>(b) + token.mOffset;
    auto* const po = static_cast<std::uint8_t*>(out) + token.mOffset;
    switch (token.mType) {
        case ePyraMember::U8:
        case ePyraMember::U16:
        case ePyraMember::U32:
        case ePyraMember::S8:
        case ePyraMember::S16:
        case ePyraMember::S32: {
            const std::uint32_t bytes = token.GetSize();
            const bool signedType =
                token.mType == ePyraMember::S8 || token.mType == ePyraMember::S16 || token.mType == ePyraMember::S32;
            const std::uint32_t va = MemberRead(pa, bytes), vb = MemberRead(pb, bytes);
            const std::int64_t ia = signedType ? MemberSigned(va, bytes) : std::int64_t{va};
            const std::int64_t ib = signedType ? MemberSigned(vb, bytes) : std::int64_t{vb};
            MemberWrite(po, bytes, static_cast<std::uint32_t>(MemberStep(ia, ib, t)));
            break;
        }
        case ePyraMember::FP32:
            MemberFloat(po, MemberFloat(pa) + t * (MemberFloat(pb) - MemberFloat(pa)));
            break;
        case ePyraMember::Vector:
            for (int i = 0; i < 3; ++i) {
                const float fa = MemberFloat(pa + 4 * i), fb = MemberFloat(pb + 4 * i);
                MemberFloat(po + 4 * i, fa + t * (fb - fa));
            }
            break;
        case ePyraMember::Rgba:
            for (int i = 0; i < 4; ++i) {
                po[i] = static_cast<std::uint8_t>(MemberStep(pa[i], pb[i], t));
            }
            break;
        case ePyraMember::Quat: {
            cQuat qa(MemberFloat(pa), MemberFloat(pa + 4), MemberFloat(pa + 8), MemberFloat(pa + 12));
            cQuat qb(MemberFloat(pb), MemberFloat(pb + 4), MemberFloat(pb + 8), MemberFloat(pb + 12));
            cQuat q;
            q.Slerp(qa, qb, t);
            const float f[4] = {q.x, q.y, q.z, q.w};
            for (int i = 0; i < 4; ++i) {
                MemberFloat(po + 4 * i, f[i]);
            }
            break;
        }
        case ePyraMember::Matrix: {
            cMatrix ma, mb, m;
            MemberMatrix(pa, ma);
            MemberMatrix(pb, mb);
            cQuat qa, qb, q;
            qa.FromMatrix(ma);
            qb.FromMatrix(mb);
            q.Slerp(qa, qb, t);
            m = ma;
            q.ToMatrix(m);
            const float* const f[12] = {&m.xa.x, &m.xa.y, &m.xa.z, &m.xa.w, &m.ya.x, &m.ya.y,
                                        &m.ya.z, &m.ya.w, &m.za.x, &m.za.y, &m.za.z, &m.za.w};
            for (int i = 0; i < 12; ++i) {
                MemberFloat(po + 4 * i, *f[i]);
            }
            break;
        }
        case ePyraMember::Callback:
            if (token.mpCallback != nullptr) {
                token.mpCallback->LerpMember(a, b, t, out);
            }
            break;
        default:
            std::memmove(po, pa, token.GetSize());
            break;
    }
}

void TableLerp(const cPyraTokenTable& table, const void* a, const void* b, float t, void* out) {
    if (a == nullptr || b == nullptr || out == nullptr || table.mpTokens == nullptr) {
        return;
    }
    for (const sPyraMemberToken* token = table.mpTokens; token->mType != ePyraMember::None; ++token) {
        MemberLerp(*token, a, b, t, out);
    }
}

}  // namespace Pyra
