// Host stand-ins for the processor's reciprocal and reciprocal-square-root estimate instructions.
//
// The console's estimates come from hardware tables and are good to about 1/4096 relative error; their
// exact bit patterns are not reproducible here. Every caller in the maths library takes its estimate from
// these two functions and nowhere else: each returns the correctly rounded single-precision value (the
// quotient, or 1/sqrt taken in double precision and rounded once). Results that refine an estimate with
// Newton steps are therefore at least as accurate as on the console, and identical on every IEEE host.
// Special values follow the instructions: 0 gives +infinity (-0 gives -infinity), a negative argument of
// the square-root estimate gives NaN, infinity gives 0.
#pragma once
#include <cmath>

namespace Estimate {

// Stands for the single-precision reciprocal estimate (relative error up to 1/4096 on the console).
[[nodiscard]] inline float Reciprocal(float x) { return 1.0f / x; }

// Stands for the reciprocal-square-root estimate (relative error up to 1/4096 on the console).
[[nodiscard]] inline float ReciprocalSqrt(float x) {
    return static_cast<float>(1.0 / std::sqrt(static_cast<double>(x)));
}

}  // namespace Estimate
