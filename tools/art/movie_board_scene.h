// The title's movies: our board seen from above on a dark table, turning into place (the opening) and
// swaying gently (the loop, which ends where it starts).
#pragma once
#include "tools/art/art_canvas.h"

namespace Art {

// The board `board` drawn `side` pixels across, turned `degrees` clockwise about the canvas centre, over
// the table.
void PaintTurnedBoard(const Canvas& board, float side, float degrees, Canvas& out);

}  // namespace Art
