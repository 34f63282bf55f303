// Interpolation of record members through their tokens, as behaviours are blended: one member, or every
// member a keyword table names. Records hold their members big-endian, as images do.
#pragma once
#include "effects/pyra_runtime/pyra_tokeniser.h"

namespace Pyra {

// out's member from a's and b's at t; nothing when a record is null. Integers move by the truncated share
// of their signed difference at their own width; colours per byte the same way; vectors in x, y and z;
// matrices and quaternions by spherical interpolation; flags, hashes and strings are copied from a.
void MemberLerp(const sPyraMemberToken& token, const void* a, const void* b, float t, void* out);
// The other member arithmetic, element by element at the member's width and signedness (colours per byte,
// vectors in x, y and z, or all four for the sums, differences and scaling; matrices and quaternions per
// element). Min and Max take b on a tie and compare flag words by their masked bits; the sums, differences and
// scaling copy a flag word; types without numbers copy a's member. Nothing when a record is null.
void MemberMin(const sPyraMemberToken& token, const void* a, const void* b, void* out);
void MemberMax(const sPyraMemberToken& token, const void* a, const void* b, void* out);
void MemberAdd(const sPyraMemberToken& token, const void* a, const void* b, void* out);
void MemberSub(const sPyraMemberToken& token, const void* a, const void* b, void* out);
void MemberMul(const sPyraMemberToken& token, const void* a, void* out, float factor);
// |(c - d) / (b - a)| summed over the elements (|c - d| where b equals a); vectors count x and y only; 0 for
// flags and types without numbers.
[[nodiscard]] float MemberGetError(const sPyraMemberToken& token, const void* a, const void* b, const void* c,
                                   const void* d);
// Every member the table names, one at a time; nothing when a record is null.
void TableLerp(const cPyraTokenTable& table, const void* a, const void* b, float t, void* out);

}  // namespace Pyra
