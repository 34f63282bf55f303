/*
 * Evaluates a keyed curve at a time by finding the two keys around it and running a cubic between
 * them. Times outside the keys go to evaluateInfinities, which either answers at once or maps them
 * back inside and calls Evaluate again. An unweighted interval has its cubic directly in time; a
 * weighted one has time and value as cubics of a shared parameter, so polyZeroes must first solve
 * for that parameter. The last key, the interval and its coefficients are cached in the curve, so
 * evaluating changes the object, and ClearCache has to follow any change to the keys.
 */
#include "animation/anim_manager/anim_curve.h"

#include <algorithm>
#include <cmath>

namespace {

// The slope used where a tangent has no width in time, in place of a division by zero.
constexpr float kAnimVerticalSlope = 5729578.0f;
constexpr float kAnimOneThird = 0.33333334f;
constexpr float kAnimTwoThirds = 0.6666667f;
constexpr float kAnimFourThirds = 1.3333334f;
// The root search has no bound of its own; data that never converges must not hang the game.
constexpr int kAnimMaxRootIterations = 200;

// Coefficients run from the constant upwards: {1, 2, 3} at x = 2 goes 3, 3 * 2 + 2 = 8, 8 * 2 + 1
// = 17.
float AnimPolyEval(const float* p, long deg, float x) {
    float value = p[deg];
    for (long i = deg - 1; i >= 0; --i) {
        value = value * x + p[i];
    }
    return value;
}

// With p = b - a, q = c - b, r = d - c and s = q - p.
void AnimBezierToPower(float a, float b, float c, float d, float* cubic, float* quadratic, float* linear,
                       float* constant) {
    // Evenly spaced points 0, 1/3, 2/3, 1 give p = q = r = 1/3 and s = 0, so only the linear term,
    // 1, is left.
    const float p = b - a;
    const float q = c - b;
    const float r = d - c;
    const float s = q - p;
    *cubic = r - q - s;
    *quadratic = 3.0f * s;
    *linear = 3.0f * p;
    *constant = a;
}

// Keeps the time polynomial of a weighted segment monotonic on [0, 1].
void AnimCheckMonotonic(float* x1, float* x2) {
    // Inside this function x2 is the second handle's length measured back from the end, which
    // makes the test symmetric in x1 and x2; the last line turns it back into a position.
    const float tol = animCurve::MachineTolerance();
    *x2 = 1.0f - *x2;
    *x1 = std::max(*x1, 0.0f);
    *x2 = std::max(*x2, 0.0f);
    // With a handle longer than 1, a positive sum here means the slope of the time cubic dips
    // below zero somewhere, so time would run backwards. The tolerance makes the test slightly
    // strict.
    if ((*x1 > 1.0f || *x2 > 1.0f) && *x1 * *x1 + *x2 * *x2 + *x1 * *x2 - 2.0f * (*x1 + *x2) + 1.0f + tol > 0.0f) {
        // For a given x1, the allowed x2 lies between the two roots of that sum: x1 = 1.2 allows
        // about 0.054 to 0.746. The roots meet at x1 = 4/3, x2 = 1/3, so longer first handles are
        // cut to that point.
        if (*x1 + tol < kAnimFourThirds) {
            const float d = *x1 - 2.0f;
            const float root = std::sqrt(d * d - 4.0f * (*x1 - 1.0f) * (*x1 - 1.0f));
            const float hi = 0.5f * (-d + root);
            const float lo = 0.5f * (-d - root) + tol;
            if (*x2 + tol > hi) {
                *x2 = hi - tol;
            } else if (*x2 < lo) {
                *x2 = lo;
            }
        } else {
            *x1 = kAnimFourThirds - tol;
            *x2 = kAnimOneThird - tol;
        }
    }
    *x2 = 1.0f - *x2;
}

// Brent's bracketing search for a root of the polynomial between a and b (fa and fb of opposite signs).
float AnimZeroIn(float a, float b, float fa, float fb, float tol, const float* poly, long deg) {
    // b is the best estimate so far, a the one before it, and c the end on the other side of the
    // root. d is the current step and e the one before.
    const float eps = animCurve::MachineTolerance();
    float c = 0.0f;
    float fc = 0.0f;
    float d = 0.0f;
    float e = 0.0f;
    bool restart = true;
    for (int iteration = 0; iteration < kAnimMaxRootIterations; ++iteration) {
        if (restart) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const float tol1 = 2.0f * eps * std::fabs(b) + 0.5f * tol;
        const float xm = 0.5f * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0f) {
            return b;
        }
        if (std::fabs(e) < tol1 || std::fabs(fa) <= std::fabs(fb)) {
            d = e = xm;
        } else {
            const float s = fb / fa;
            float p = 0.0f;
            float q = 0.0f;
            // With only two distinct points the step comes from a straight line through them; with
            // three, from an inverse quadratic.
            if (a == c) {
                p = 2.0f * xm * s;
                q = 1.0f - s;
            } else {
                const float qa = fa / fc;
                const float r = fb / fc;
                p = s * (2.0f * xm * qa * (qa - r) - (b - a) * (r - 1.0f));
                q = (qa - 1.0f) * (r - 1.0f) * (s - 1.0f);
            }
            if (p > 0.0f) {
                q = -q;
            } else {
                p = -p;
            }
            const float e0 = e;
            e = d;
            // The interpolated step is taken only if it stays within three quarters of the way to
            // c and is under half the step before last; otherwise the bracket is halved, so poor
            // guesses can't stall the search.
            if (2.0f * p < 3.0f * xm * q - std::fabs(tol1 * q) && p < std::fabs(0.5f * e0 * q)) {
                d = p / q;
            } else {
                d = e = xm;
            }
        }
        a = b;
        fa = fb;
        // Moves by at least tol1, as a smaller step could vanish in rounding.
        if (std::fabs(d) > tol1) {
            b += d;
        } else if (xm > 0.0f) {
            b += tol1;
        } else {
            b -= tol1;
        }
        fb = AnimPolyEval(poly, deg, b);
        // When fb takes the sign of fc, c no longer brackets the root and a takes its place. Only
        // the sign of fc is used, so two tiny values can't underflow to 0; fc isn't zero here,
        // being at least as large as the fb tested above.
        restart = fb * (fc / std::fabs(fc)) > 0.0f;
    }
    return b;
}

}  // namespace

// Halves x until adding it to 1 changes nothing, then steps back once: 2^-23 in IEEE single
// arithmetic. Worked out on the first call only.
float animCurve::MachineTolerance() {
    static const float tolerance = [] {
        volatile float x = 1.0f;
        while (1.0f + x != 1.0f) {
            x = x * 0.5f;
        }
        return x * 2.0f;
    }();
    return tolerance;
}

void animCurve::ClearCache() {
    // -1 matches no key or interval, so the next Evaluate searches and rebuilds the coefficients.
    lastIndex = -1;
    lastInterval = -1;
    isStep = false;
    isLinear = false;
    fX1 = fX4 = 0.0f;
    std::fill(std::begin(fCoeff), std::end(fCoeff), 0.0f);
    std::fill(std::begin(fPolyY), std::end(fPolyY), 0.0f);
}

// On a miss, index is the first key later than time, or the key count when there is none. Keys at
// 0, 10 and 20 with time 15 give 2 and false. Key times must not decrease.
bool animCurve::find(float time, long* index) const {
    if (index == nullptr) {
        return false;
    }
    *index = 0;
    if (keyList.empty()) {
        return false;
    }
    long low = 0;
    long high = static_cast<long>(keyList.size()) - 1;
    while (low <= high) {
        const long mid = (low + high) / 2;
        const float keyTime = keyList[static_cast<std::size_t>(mid)].time;
        if (time < keyTime) {
            high = mid - 1;
        } else if (time > keyTime) {
            low = mid + 1;
        } else {
            *index = mid;
            return true;
        }
    }
    *index = low;
    return false;
}

float animCurve::Evaluate(float time) {
    if (keyList.empty()) {
        return 0.0f;
    }
    const animKey& first = keyList.front();
    const animKey& last = keyList.back();
    if (time < first.time) {
        return preInfinity == kConstant ? first.value : evaluateInfinities(time, true);
    }
    if (time > last.time) {
        return postInfinity == kConstant ? last.value : evaluateInfinities(time, false);
    }
    // Comes after the range tests, so a static curve still follows its infinity rules outside the
    // keys.
    if (isStatic) {
        return first.value;
    }
    const long count = static_cast<long>(keyList.size());
    long end = 0;
    bool withinInterval = false;
    // Tries the intervals on either side of the last key used before searching them all; a time
    // equal to that key's own goes on to find.
    if (lastIndex >= 0 && lastIndex < count) {
        const long i = lastIndex;
        const float keyTime = keyList[static_cast<std::size_t>(i)].time;
        if (i < count - 1 && time > keyTime) {
            const animKey& next = keyList[static_cast<std::size_t>(i + 1)];
            if (time == next.time) {
                lastIndex = i + 1;
                return next.value;
            }
            if (time < next.time) {
                end = i + 1;
                withinInterval = true;
            }
        } else if (i > 0 && time < keyTime) {
            const animKey& previous = keyList[static_cast<std::size_t>(i - 1)];
            if (time > previous.time) {
                end = i;
                withinInterval = true;
            } else if (time == previous.time) {
                lastIndex = i - 1;
                return previous.value;
            }
        }
    }
    if (!withinInterval) {
        long index = 0;
        // The range tests above put a missed time after the first key, so index is at least 1 from
        // here on and end - 1 names a real key.
        if (find(time, &index) || index == 0) {
            lastIndex = index;
            return keyList[static_cast<std::size_t>(index)].value;
        }
        end = index;
    }
    const animKey& from = keyList[static_cast<std::size_t>(end - 1)];
    if (lastInterval != end - 1) {
        lastInterval = lastIndex = end - 1;
        // A zero out-tangent marks a step: the value holds until the next key's time, where that
        // key's own value is returned.
        if (from.outTanX == 0.0f && from.outTanY == 0.0f) {
            isStep = true;
        } else {
            isStep = false;
            const animKey& to = keyList[static_cast<std::size_t>(end)];
            // Tangents are stored at three times the handle's length: a key at 10 with outTanX 6
            // has its handle at 12.
            float x[4] = {from.time, from.time + from.outTanX * kAnimOneThird, to.time - to.inTanX * kAnimOneThird,
                          to.time};
            float y[4] = {from.value, from.value + from.outTanY * kAnimOneThird, to.value - to.inTanY * kAnimOneThird,
                          to.value};
            if (isWeighted) {
                engineBezierCreate(x, y);
            } else {
                engineHermiteCreate(x, y);
            }
        }
    }
    if (isStep) {
        return from.value;
    }
    return isWeighted ? engineBezierEvaluate(time) : engineHermiteEvaluate(time);
}

float animCurve::evaluateInfinities(float time, bool evalPre) {
    if (keyList.empty()) {
        return 0.0f;
    }
    const animKey& first = keyList.front();
    const animKey& last = keyList.back();
    const float firstTime = first.time;
    const float lastTime = last.time;
    const float timeRange = lastTime - firstTime;
    // A single key, or keys all at one time, leaves no span to divide by.
    if (timeRange == 0.0f) {
        return first.value;
    }
    // With keys from 0 to 10, a time of 25 gives 1.5: one whole span and a half, so numCycles is
    // 2, offset is 5, and cycling reads the curve at 5.
    const float factoredTime = time > lastTime ? (time - lastTime) / timeRange : (time - firstTime) / timeRange;
    float integral = 0.0f;
    const float fractional = std::modf(factoredTime, &integral);
    const double numCycles = std::fabs(static_cast<double>(integral)) + 1.0;
    const float offset = timeRange * std::fabs(fractional);
    const std::uint8_t code = evalPre ? preInfinity : postInfinity;
    float evalTime = 0.0f;
    switch (code) {
        case kLinear:
            if (evalPre) {
                // Follows the end tangent's slope. On the far side, a last key of 4 at time 10
                // with tangent (2, 1) gives 4 + 4 * 1 / 2 = 6 at time 14.
                return first.inTanX == 0.0f ? first.value
                                            : first.value - (firstTime - time) * first.inTanY / first.inTanX;
            }
            return last.outTanX == 0.0f ? last.value : last.value + (time - lastTime) * last.outTanY / last.outTanX;
        case kCycle:
        case kCycleRelative:
            evalTime = evalPre ? lastTime - offset : firstTime + offset;
            break;
        case kOscillate: {
            double half = 0.0;
            // Odd cycles run mirrored, so the curve stays joined at the end key: with keys from 0
            // to 10, time 12 is in cycle 1 and reads 8, while time 25 is in cycle 2 and reads 5.
            const bool odd = std::modf(numCycles * 0.5, &half) != 0.0;
            if (evalPre) {
                evalTime = odd ? firstTime + offset : lastTime - offset;
            } else {
                evalTime = odd ? lastTime - offset : firstTime + offset;
            }
            break;
        }
        default:  // a code no rule knows holds the end key's value
            return evalPre ? first.value : last.value;
    }
    // Rounding must not carry the time outside the keys again.
    const float value = Evaluate(std::clamp(evalTime, firstTime, lastTime));
    // Each cycle adds the rise from first to last key, so the pattern climbs on without a jump at
    // the joins.
    if (code == kCycleRelative) {
        const double shift = numCycles * static_cast<double>(last.value - first.value);
        return static_cast<float>(evalPre ? value - shift : value + shift);
    }
    return value;
}

// Builds a cubic in time since the first key, highest power first, the reverse of the order
// engineBezierCreate uses in fCoeff. Going from 0 to 8 over 2 units with flat slopes gives -2, 6,
// 0, 0, which is 4 at the middle and 8 at the end. The keys must differ in time.
void animCurve::engineHermiteCreate(const float* x, const float* y) {
    fX1 = x[0];
    const float m1 = (x[1] - x[0]) != 0.0f ? (y[1] - y[0]) / (x[1] - x[0]) : kAnimVerticalSlope;
    const float m2 = (x[3] - x[2]) != 0.0f ? (y[3] - y[2]) / (x[3] - x[2]) : kAnimVerticalSlope;
    const float dx = x[3] - x[0];
    const float dy = y[3] - y[0];
    const float dx2 = dx * dx;
    fCoeff[0] = (dx * m1 + dx * m2 - 2.0f * dy) / dx2 / dx;
    fCoeff[1] = (3.0f * dy - 2.0f * dx * m1 - dx * m2) / dx2;
    fCoeff[2] = m1;
    fCoeff[3] = y[0];
}

float animCurve::engineHermiteEvaluate(float t) const {
    const float u = t - fX1;
    return ((fCoeff[0] * u + fCoeff[1]) * u + fCoeff[2]) * u + fCoeff[3];
}

void animCurve::engineBezierCreate(float* x, float* y) {
    (void)MachineTolerance();
    const float rangeX = x[3] - x[0];
    if (rangeX == 0.0f) {
        return;
    }
    float nX1 = (x[1] - x[0]) / rangeX;
    float nX2 = (x[2] - x[0]) / rangeX;
    const float oldX1 = nX1;
    const float oldX2 = nX2;
    // Handles at exactly one and two thirds make the time cubic the identity, so
    // engineBezierEvaluate can skip the root search.
    isLinear = nX1 == kAnimOneThird && nX2 == kAnimTwoThirds;
    if (nX1 < 0.0f) {
        nX1 = 0.0f;
    }
    if (nX2 > 1.0f) {
        nX2 = 1.0f;
    }
    if (nX1 > 1.0f || nX2 < -1.0f) {
        AnimCheckMonotonic(&nX1, &nX2);
    }
    // A handle moved in time has its value offset scaled by the same ratio, which keeps the
    // tangent's direction: cutting nX1 from 2 to 4/3 leaves two thirds of the offset.
    if (nX1 != oldX1) {
        x[1] = x[0] + nX1 * rangeX;
        if (oldX1 != 0.0f) {
            y[1] = y[0] + (y[1] - y[0]) * nX1 / oldX1;
        }
    }
    if (nX2 != oldX2) {
        x[2] = x[0] + nX2 * rangeX;
        if (oldX2 != 1.0f) {
            y[2] = y[3] - (y[3] - y[2]) * (1.0f - nX2) / (1.0f - oldX2);
        }
    }
    fX1 = x[0];
    fX4 = x[3];
    // fCoeff gives normalised time and fPolyY the value, both as cubics of the same parameter from
    // 0 to 1.
    AnimBezierToPower(0.0f, nX1, nX2, 1.0f, &fCoeff[3], &fCoeff[2], &fCoeff[1], &fCoeff[0]);
    AnimBezierToPower(y[0], y[1], y[2], y[3], &fPolyY[3], &fPolyY[2], &fPolyY[1], &fPolyY[0]);
}

float animCurve::engineBezierEvaluate(float t) const {
    float s = 0.0f;
    if (t == fX1) {
        s = 0.0f;
    } else if (t == fX4) {
        s = 1.0f;
    } else {
        s = (t - fX1) / (fX4 - fX1);
    }
    float u = s;
    if (!isLinear) {
        // Taking s off the constant term turns "time equals s" into a search for a zero.
        const float poly[4] = {fCoeff[0] - s, fCoeff[1], fCoeff[2], fCoeff[3]};
        float roots[kMaxPolyDegree + 1];
        // Any count other than one falls back to u = 0, which gives the value of the interval's
        // first key.
        u = polyZeroes(poly, 3, 0.0f, 1, 1.0f, 1, roots) == 1 ? roots[0] : 0.0f;
    }
    return ((fPolyY[3] * u + fPolyY[2]) * u + fPolyY[1]) * u + fPolyY[0];
}

// Finds the real roots of Poly between a and b, writes them in rising order and returns how many.
// It returns -1 when the coefficients are too small to tell from zero. The closed flags say
// whether a root at that end counts. It calls itself on the derivative, one degree lower each
// time, until a straight line can be solved directly. Roots needs room for deg + 1 values.
long animCurve::polyZeroes(const float* Poly, long deg, float a, long a_closed, float b, long b_closed, float* Roots) {
    deg = std::clamp(deg, 0L, static_cast<long>(kMaxPolyDegree));
    const float tolerance = MachineTolerance();
    float s = 0.0f;
    for (long i = 0; i <= deg; ++i) {
        s += std::fabs(Poly[i]);
    }
    const float e = tolerance * static_cast<float>(deg + 1) * (std::fabs(a) + std::fabs(b));
    if (s <= e) {
        return -1;
    }
    float p[kMaxPolyDegree + 1];
    // Scaled so that the sizes add up to 1, which lets e serve as one threshold whatever the
    // polynomial's scale.
    for (long i = 0; i <= deg; ++i) {
        p[i] = Poly[i] / s;
    }
    // A negligible leading term is dropped, so a cubic that is nearly a line is solved as a line.
    while (deg > 0 && std::fabs(p[deg]) < e) {
        --deg;
    }
    if (deg == 0) {
        return 0;
    }
    if (deg == 1) {
        float root = -p[0] / p[1];
        // A closed end accepts a root up to e outside and pulls it back to the end below; an open
        // end rejects one within e of it.
        const bool leftOk = a_closed != 0 ? a < root + e : a < root - e;
        const bool rightOk = b_closed != 0 ? b > root - e : b > root + e;
        if (!leftOk || !rightOk) {
            return 0;
        }
        if (a_closed != 0 && root < a) {
            root = a;
        } else if (b_closed != 0 && root > b) {
            root = b;
        }
        Roots[0] = root;
        return 1;
    }
    float derivative[kMaxPolyDegree + 1];
    for (long i = 1; i <= deg; ++i) {
        derivative[i - 1] = static_cast<float>(i) * p[i];
    }
    float turns[kMaxPolyDegree + 1];
    // The derivative's zeros cut the range into stretches where the polynomial only rises or only
    // falls, so each holds at most one crossing.
    const long turnCount = polyZeroes(derivative, deg - 1, a, 0, b, 0, turns);
    if (turnCount == -1) {
        return 0;
    }
    long nr = 0;
    float x0 = a;
    float p0 = AnimPolyEval(p, deg, a);
    if (std::fabs(p0) <= e && a_closed != 0) {
        Roots[nr++] = a;
    }
    bool skip = false;
    for (long i = 0; i <= turnCount; ++i) {
        const bool lastInterval = i == turnCount;
        const float x1 = lastInterval ? b : turns[i];
        const float p1 = AnimPolyEval(p, deg, x1);
        if (lastInterval) {
            skip = false;
        }
        if (skip) {
            // The stretch before ended on a root, so p0 is only rounding noise and its sign could
            // report the same root twice. The last stretch is never skipped, because b itself
            // still has to be tested.
            skip = false;
        } else if (std::fabs(p1) < e) {
            if (!lastInterval || b_closed != 0) {
                Roots[nr++] = x1;
                skip = true;
            }
        } else if ((p0 < 0.0f && p1 > 0.0f) || (p0 > 0.0f && p1 < 0.0f)) {
            float root = 0.0f;
            if (std::fabs(p0) < tolerance) {
                root = x0;
            } else if (std::fabs(p1) < tolerance) {
                root = x1;
            } else {
                root = AnimZeroIn(x0, x1, p0, p1, 0.0f, p, deg);
            }
            // Roots closer than e are taken as one and averaged.
            if (nr > 0 && Roots[nr - 1] >= root - e) {
                Roots[nr - 1] = 0.5f * (Roots[nr - 1] + root);
            } else {
                Roots[nr++] = root;
            }
        }
        if (nr > deg) {
            return nr;
        }
        x0 = x1;
        p0 = p1;
    }
    return nr;
}
