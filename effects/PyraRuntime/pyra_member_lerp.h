// Interpolation of record members through their tokens, as behaviours are blended: one member, or every
// member a keyword table names. Records hold their members big-endian, as images do.
#pragma once
#include "effects/PyraRuntime/pyra_tokeniser.h"

namespace Pyra {

// out's member from a's and b's at t; nothing when a record is null. Integers move by the truncated share
// of their signed difference at their own width; colours per byte the same way; vectors in x, y and z;
// matrices and quaternions by spherical interpolation; flags, hashes and strings are copied from a.
void MemberLerp(const sPyraMemberToken& token, const void* a, const void* b, float t, void* out);
// Every member the table names, one at a time; nothing when a record is null.
void TableLerp(const cPyraTokenTable& table, const void* a, const void* b, float t, void* out);

}  // namespace Pyra
