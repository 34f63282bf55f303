#include "tests/e2e/presenter_arrivals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace presenter_arrivals {

namespace {

constexpr double kNearHisPlace = 1.0;  // world units; a square is some ten wide
constexpr double kSameHeading = 3.0;   // degrees
constexpr double kInLine = 1.0;

// The difference of two headings, folded into -180 to 180.
double Turn(double from, double to) {
    double d = std::fmod(to - from, 360.0);
    if (d > 180.0) {
        d -= 360.0;
    } else if (d <= -180.0) {
        d += 360.0;
    }
    return d;
}

std::string Describe(const Arrival& a) {
    char text[160];
    std::snprintf(text, sizeof text, "%s to square %d at (%.2f, %.2f) facing %.0f, %.2f off", a.move.c_str(), a.square,
                  a.x, a.z, a.heading, a.off);
    return text;
}

}  // namespace

std::vector<Arrival> Read(const std::string& trace) {
    std::vector<Arrival> arrivals;
    const std::string head = "vantor: the presenter's ";
    for (std::size_t at = trace.find(head); at != std::string::npos; at = trace.find(head, at + 1)) {
        Arrival a;
        char move[64] = {};
        if (std::sscanf(trace.c_str() + at + head.size(),
                        "%63s brought him to square %d at (%lf, %lf), facing %lf degrees, %lf", move, &a.square, &a.x,
                        &a.z, &a.heading, &a.off) == 6) {
            a.move = move;
            arrivals.push_back(a);
        } else {
            ADD_FAILURE() << "an arrival the trace does not name whole: " << trace.substr(at, 160);
        }
    }
    return arrivals;
}

bool CarriedByItsMotion(const Arrival& a) {
    for (const char* move : {"walk_1sq", "walk_2sq", "walk_1sq_45", "walk_2sq_45", "turn_45", "turn_90"}) {
        if (a.move == move) {
            return true;
        }
    }
    return false;
}

int ExpectOnTheEdge(const std::vector<Arrival>& all) {
    std::vector<Arrival> arrivals;
    for (const Arrival& a : all) {
        EXPECT_TRUE(a.square >= 0 && a.square < 40) << Describe(a);
        // A walk stops just before the square and a run some way off; each pull-up brings him onto it.
        EXPECT_LT(a.off, kNearHisPlace) << "short of his place: " << Describe(a);
        if (CarriedByItsMotion(a)) {
            arrivals.push_back(a);
        }
    }
    const Arrival* reference = nullptr;  // the first on a side's square
    for (const Arrival& a : arrivals) {
        EXPECT_LT(a.off, kNearHisPlace) << "his move's motion left him short of his place: " << Describe(a);
        if (reference == nullptr && a.square % 10 != 0) {
            reference = &a;
        }
    }
    if (reference == nullptr) {
        return static_cast<int>(arrivals.size());
    }
    // Each side turns a quarter from the last, all one way round; a corner halfway between its two sides.
    const int side = reference->square / 10;
    bool fits[2] = {true, true};
    std::string why[2];
    for (int way = 0; way < 2; ++way) {
        const double quarter = way == 0 ? 90.0 : -90.0;
        for (const Arrival& a : arrivals) {
            const int s = a.square / 10;
            double expected = reference->heading + quarter * (s - side);
            if (a.square % 10 == 0) {
                expected -= quarter / 2.0;  // between the side before the corner and the side after it
            }
            if (std::abs(Turn(expected, a.heading)) > kSameHeading) {
                fits[way] = false;
                why[way] += "\n  " + Describe(a);
            }
        }
    }
    EXPECT_TRUE(fits[0] || fits[1]) << "turned off his side's heading; one way round:" << why[0]
                                    << "\nthe other:" << why[1];
    // On a side he stands in one line along it: across his heading, every square of the side is as far out.
    for (const Arrival& a : arrivals) {
        for (const Arrival& b : arrivals) {
            if (a.square % 10 == 0 || b.square % 10 == 0 || a.square / 10 != b.square / 10 || &a == &b) {
                continue;
            }
            const double h = a.heading * std::numbers::pi / 180.0;
            const double across = (b.x - a.x) * std::cos(h) - (b.z - a.z) * std::sin(h);
            EXPECT_LT(std::abs(across), kInLine)
                << "out of line on a side:\n  " << Describe(a) << "\n  " << Describe(b);
        }
    }
    return static_cast<int>(arrivals.size());
}

}  // namespace presenter_arrivals
