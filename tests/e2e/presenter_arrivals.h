// Where the presenter's moves brought him, as the engine program's trace names them, and the checks that
// he walks the board's edge: facing along a side on its squares, a quarter turn from one side to the next,
// halfway round on a corner, standing in line with the side's other squares and where the square has him.
#pragma once
#include <string>
#include <vector>

namespace presenter_arrivals {

struct Arrival {
    std::string move;  // the animation state that carried him
    int square = -1;
    double x = 0.0;
    double z = 0.0;
    double heading = 0.0;  // degrees
    double off = 0.0;      // from where the square places him
};

[[nodiscard]] std::vector<Arrival> Read(const std::string& trace);

// Whether the move's own root motion carried him (the moves of one or two squares, along a side or round
// a corner, and the turns at a corner), rather than the game's walk or run towards the square.
[[nodiscard]] bool CarriedByItsMotion(const Arrival& a);

// Adds a failure for each arrival off the board, or, of those his motion carried, off the board's edge,
// turned wrongly or short of his place; their number.
int ExpectOnTheEdge(const std::vector<Arrival>& arrivals);

}  // namespace presenter_arrivals
