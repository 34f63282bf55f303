// Vector functions of the C-style maths library on three or four floats.
#pragma once

// out.xyz = a + t (b - a).
void vec4flt_Interpolate3(const float* a, const float* b, float t, float* out);
// out = a + t b, four components, one fused multiply-add each.
void vec4flt_AddScale4(const float* a, const float* b, float t, float* out);
// out.xyz = a + t b, one fused multiply-add each.
void vec4flt_AddScale3(const float* a, const float* b, float t, float* out);
// out.xyz = a x b; out may be a or b.
void vec4flt_CrossProduct3(const float* a, const float* b, float* out);
