/*
 * Interpolates, compares, combines and measures single members of effect records whose numbers are
 * stored big-endian, with a token giving the member's type and offset. TableLerp walks a token
 * table and hands its tokens to MemberLerp, which blends by type. Min, max, add, subtract and
 * multiply share one path instead: a layout splits the member into elements, which are widened to
 * double, passed through a small function and written back. MemberGetError uses the same layout
 * and reading but returns a number. Nothing is kept between calls, and a null record means no
 * write, or an error of zero.
 */
#include "effects/pyra_runtime/pyra_member_lerp.h"

#include <cstring>

#include "foundation/maths/float_convert.h"
#include "foundation/maths/quat.h"

namespace {

// Big-endian members of 1, 2 or 4 bytes.
std::uint32_t MemberRead(const std::uint8_t* p, std::uint32_t bytes) {
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < bytes; ++i) {
        // The first byte ends up highest, so 0x12 0x34 reads as 0x1234 whatever the host's byte
        // order.
        v = v << 8 | p[i];
    }
    return v;
}

// Stores the low bytes of v, last byte first; higher bits are dropped without clamping, which
// callers rely on to pass negative numbers as their 32-bit pattern.
void MemberWrite(std::uint8_t* p, std::uint32_t bytes, std::uint32_t v) {
    for (std::uint32_t i = 0; i < bytes; ++i) {
        p[bytes - 1 - i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

float MemberFloat(const std::uint8_t* p) {
    const std::uint32_t bits = MemberRead(p, 4);
    float f;
    // Copying the bits rather than casting the pointer avoids breaking the aliasing rules, and the
    // byte-wise read puts no alignment demand on the member.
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
    // The difference is taken in 64 bits, so two U32 values cannot wrap. Truncation goes toward a:
    // from 10 to 13 at 0.5 the step 1.5 becomes 1, giving 11, while from 13 to 10 it becomes -1,
    // giving 12.
    return a + TruncateToInt32(t * static_cast<float>(b - a));
}

// Sign-extends by moving the member's top bit to bit 31 and shifting back: for one byte 0xF0 the
// shift is 24 and the result -16. The width must be 1 to 4, as 0 would shift by 32.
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

// How a member's value splits into elements: their count, width in bytes and kind.
struct MemberLayout {
    std::uint32_t count;
    std::uint32_t width;
    bool isFloat;
    // Looked at for integers only; the float test comes first.
    bool isSigned;
};

// The operation matters to the layout only for Vector: min and max cover three components,
// arithmetic four, and the error just the first two.
enum class MemberOp { kMinMax, kArithmetic, kError };

// The elements an operation works on; a count of 0 for types without numbers.
MemberLayout Layout(ePyraMember type, MemberOp op) {
    switch (type) {
        case ePyraMember::U8:
            return {1, 1, false, false};
        case ePyraMember::S8:
            return {1, 1, false, true};
        case ePyraMember::U16:
            return {1, 2, false, false};
        case ePyraMember::S16:
            return {1, 2, false, true};
        case ePyraMember::U32:
            return {1, 4, false, false};
        case ePyraMember::S32:
            return {1, 4, false, true};
        case ePyraMember::FP32:
            return {1, 4, true, true};
        case ePyraMember::Rgba:
            return {4, 1, false, false};
        case ePyraMember::Matrix:
            return {16, 4, true, true};
        case ePyraMember::Quat:
            return {4, 4, true, true};
        case ePyraMember::Vector:
            return {op == MemberOp::kMinMax ? 3u : (op == MemberOp::kError ? 2u : 4u), 4, true, true};
        default:
            // Flag and Callback land here too, so callers must handle a zero count before using
            // the width.
            return {0, 0, false, false};
    }
}

// A double holds any 32-bit integer and any float exactly, so one element type serves every layout
// without loss.
double ElementRead(const std::uint8_t* p, const MemberLayout& l) {
    if (l.isFloat) {
        return MemberFloat(p);
    }
    const std::uint32_t v = MemberRead(p, l.width);
    return l.isSigned ? static_cast<double>(MemberSigned(v, l.width)) : static_cast<double>(v);
}

// Integers truncated toward zero and cut to their width.
void ElementWrite(std::uint8_t* p, const MemberLayout& l, double v) {
    if (l.isFloat) {
        MemberFloat(p, static_cast<float>(v));
        return;
    }
    // Going through a signed 64-bit integer keeps negative results defined. Out-of-range results
    // wrap: a U8 sum of 200 and 100 is 300, stored as 44, and 10 minus 20 is stored as 246.
    MemberWrite(p, l.width, static_cast<std::uint32_t>(static_cast<std::int64_t>(v)));
}

const std::uint8_t* At(const void* record, const sPyraMemberToken& token) {
    return static_cast<const std::uint8_t*>(record) + token.mOffset;
}

// out's elements from a's and b's through op; a's member copied for types without numbers.
template <class Op>
void ElementWise(const sPyraMemberToken& token, MemberOp kind, const void* a, const void* b, void* out, Op op) {
    if (a == nullptr || b == nullptr || out == nullptr) {
        return;
    }
    auto* const po = static_cast<std::uint8_t*>(out) + token.mOffset;
    const MemberLayout l = Layout(token.mType, kind);
    if (l.count == 0) {
        // The ranges may be the same when out is also a, which memmove allows.
        std::memmove(po, At(a, token), token.GetSize());
        return;
    }
    for (std::uint32_t i = 0; i < l.count; ++i) {
        const std::uint32_t at = i * l.width;
        // Both inputs are read before the element is written, so out may be the same record as a
        // or b.
        ElementWrite(po + at, l, op(ElementRead(At(a, token) + at, l), ElementRead(At(b, token) + at, l)));
    }
}

// Min or Max of two flag words by their masked bits, b on a tie.
void FlagPick(const sPyraMemberToken& token, const void* a, const void* b, void* out, bool smaller) {
    const std::uint32_t wa = MemberRead(At(a, token), 4), wb = MemberRead(At(b, token), 4);
    const std::uint32_t ma = wa & token.mValue, mb = wb & token.mValue;
    const bool takeA = smaller ? ma < mb : ma > mb;
    // The mask decides the choice, but the winner's whole word is stored. With mask 4, a = 1 and b
    // = 6, the smaller is a (0 against 4) and out receives 1, unmasked bits included.
    MemberWrite(static_cast<std::uint8_t*>(out) + token.mOffset, 4, takeA ? wa : wb);
}

}  // namespace

namespace Pyra {

void MemberMin(const sPyraMemberToken& token, const void* a, const void* b, void* out) {
    // Flags need their own path, because their layout has no elements and ElementWise would simply
    // copy a.
    if (token.mType == ePyraMember::Flag && a != nullptr && b != nullptr && out != nullptr) {
        FlagPick(token, a, b, out, true);
        return;
    }
    ElementWise(token, MemberOp::kMinMax, a, b, out, [](double x, double y) { return x < y ? x : y; });
}

void MemberMax(const sPyraMemberToken& token, const void* a, const void* b, void* out) {
    if (token.mType == ePyraMember::Flag && a != nullptr && b != nullptr && out != nullptr) {
        FlagPick(token, a, b, out, false);
        return;
    }
    ElementWise(token, MemberOp::kMinMax, a, b, out, [](double x, double y) { return x > y ? x : y; });
}

void MemberAdd(const sPyraMemberToken& token, const void* a, const void* b, void* out) {
    ElementWise(token, MemberOp::kArithmetic, a, b, out, [](double x, double y) { return x + y; });
}

void MemberSub(const sPyraMemberToken& token, const void* a, const void* b, void* out) {
    ElementWise(token, MemberOp::kArithmetic, a, b, out, [](double x, double y) { return x - y; });
}

// Passes a as both inputs and ignores the second. The product is rounded to single precision
// before an integer member truncates it, so 10 times 0.25 is stored as 2.
void MemberMul(const sPyraMemberToken& token, const void* a, void* out, float factor) {
    ElementWise(token, MemberOp::kArithmetic, a, a, out,
                [factor](double x, double) { return static_cast<double>(static_cast<float>(x) * factor); });
}

// Sums, over the elements, the absolute gap between c and d relative to the span from a to b. With
// a = 2, b = 6, c = 5 and d = 4 an element adds 1/4.
float MemberGetError(const sPyraMemberToken& token, const void* a, const void* b, const void* c, const void* d) {
    const MemberLayout l = Layout(token.mType, MemberOp::kError);
    if (a == nullptr || b == nullptr || c == nullptr || d == nullptr || l.count == 0) {
        return 0.0f;
    }
    double error = 0.0;
    for (std::uint32_t i = 0; i < l.count; ++i) {
        const std::uint32_t at = i * l.width;
        const double span = ElementRead(At(b, token) + at, l) - ElementRead(At(a, token) + at, l);
        const double gap = ElementRead(At(c, token) + at, l) - ElementRead(At(d, token) + at, l);
        // With a equal to b there is no span to divide by, so the plain gap counts.
        const double e = span != 0.0 ? gap / span : gap;
        error += e < 0.0 ? -e : e;
    }
    return static_cast<float>(error);
}

// Blends one member from a at t = 0 towards b. t is not clamped here: an FP32 going from 2 to 4 at
// 1.5 gives 5.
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
            // Only three components are blended; the fourth float in out is left as it was.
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
            // Starting from a's matrix gives any field that ToMatrix leaves alone a's value.
            m = ma;
            q.ToMatrix(m);
            // Twelve floats are stored, so the wa row in out keeps whatever it held before the
            // call.
            const float* const f[12] = {&m.xa.x, &m.xa.y, &m.xa.z, &m.xa.w, &m.ya.x, &m.ya.y,
                                        &m.ya.z, &m.ya.w, &m.za.x, &m.za.y, &m.za.z, &m.za.w};
            for (int i = 0; i < 12; ++i) {
                MemberFloat(po + 4 * i, *f[i]);
            }
            break;
        }
        case ePyraMember::Callback:
            if (token.mpCallback != nullptr) {
                // The callback receives the whole records, not pointers moved to the member's
                // offset. Without a callback out is left unchanged.
                token.mpCallback->LerpMember(a, b, t, out);
            }
            break;
        default:
            // Types that cannot be blended, such as Flag, take a's value whatever t is.
            std::memmove(po, pa, token.GetSize());
            break;
    }
}

void TableLerp(const cPyraTokenTable& table, const void* a, const void* b, float t, void* out) {
    if (a == nullptr || b == nullptr || out == nullptr || table.mpTokens == nullptr) {
        return;
    }
    // The table carries no count here: a token of type None must end it, or the walk runs past the
    // array.
    for (const sPyraMemberToken* token = table.mpTokens; token->mType != ePyraMember::None; ++token) {
        MemberLerp(*token, a, b, t, out);
    }
}

}  // namespace Pyra
