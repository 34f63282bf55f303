// One channel of an exported curve animation: keys in increasing time joined by cubic segments (Hermite
// for unweighted tangents, Bezier solved for its time parameter when weighted), extended before the first
// and after the last key by an infinity rule. The curve keeps the polynomial of the segment it last built,
// so that evaluating frame after frame builds each segment once.
#pragma once
#include <cstdint>
#include <vector>

struct animKey {
    float time = 0.0f;  // seconds
    float value = 0.0f;
    float inTanX = 0.0f;
    float inTanY = 0.0f;
    float outTanX = 0.0f;
    float outTanY = 0.0f;
};

class animCurve {
public:
    enum Infinity : std::uint8_t { kConstant = 0, kLinear = 1, kCycle = 2, kCycleRelative = 3, kOscillate = 4 };
    static constexpr int kMaxPolyDegree = 21;

    // The value at time; builds the segment it falls in when it is not the one held.
    [[nodiscard]] float Evaluate(float time);
    [[nodiscard]] float GetStartTime() const { return keyList.empty() ? 0.0f : keyList.front().time; }
    [[nodiscard]] float GetEndTime() const { return keyList.empty() ? 0.0f : keyList.back().time; }
    // Forget the held segment (needed after the keys change).
    void ClearCache();
    // Binary search: true with the index of a key at exactly time, else false with the index of the first
    // key later than time.
    bool find(float time, long* index) const;
    // The zeros of Poly (lowest power first, degree at most 21) between a and b, each end included when
    // its flag is set, in increasing order: their number, or -1 when Poly is numerically zero there.
    static long polyZeroes(const float* Poly, long deg, float a, long a_closed, float b, long b_closed, float* Roots);
    // 2^-23: the smallest x with 1 + x != 1, doubled back.
    [[nodiscard]] static float MachineTolerance();

    std::vector<animKey> keyList;
    bool isWeighted = false;
    bool isStatic = false;
    std::uint8_t preInfinity = kConstant;
    std::uint8_t postInfinity = kConstant;

    // The held segment.
    long lastIndex = -1;     // the key last matched, or the first key of the segment last built
    long lastInterval = -1;  // first key of the segment whose polynomial is held
    bool isStep = false;
    bool isLinear = false;
    float fX1 = 0.0f;
    float fX4 = 0.0f;
    float fCoeff[4] = {};
    float fPolyY[4] = {};

private:
    [[nodiscard]] float evaluateInfinities(float time, bool evalPre);
    void engineHermiteCreate(const float* x, const float* y);
    [[nodiscard]] float engineHermiteEvaluate(float t) const;
    void engineBezierCreate(float* x, float* y);
    [[nodiscard]] float engineBezierEvaluate(float t) const;
};
