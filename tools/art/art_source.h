// Our art sources: small text files of shapes, colours and text, one drawing step a line, drawn into a
// picture. Lines:
//   canvas W H [COLOUR]                  first, once: the picture's size (multiples of 4, 4 to 1024)
//   turn CX CY QUARTERS                  later steps turned that many quarter turns about (CX, CY)
//   rect X Y W H COLOUR [R]              a rectangle, corners rounded by R
//   frame X Y W H T COLOUR [R]           its outline, T thick
//   gradient X Y W H TOP BOTTOM [R]      a rectangle shaded from top to bottom
//   circle CX CY R COLOUR | ring CX CY R T COLOUR
//   poly COLOUR X Y X Y X Y ...          a polygon of 3 to 64 points
//   line X0 Y0 X1 Y1 W COLOUR            a stroke with round ends
//   stripes X Y W H PERIOD COLOUR COLOUR diagonal stripes | checks X Y W H CELL COLOUR COLOUR
//   text|bold X Y W H SIZE COLOUR left|centre|right "TEXT"   wrapped and shrunk to fit; "\n" breaks
//   image X Y FILE.png                   a small picture of ours, beside the source
//   paper|ink|field|accent COLOUR, group N COLOUR, title "TEXT", extent UNITS   the board's style
//   style FILE                           the board's style from a file of style lines alone (beside the source)
//   board TABLE STRINGS                  the board's squares from its table and string table (beside the source)
//   deed TABLE                           the deed picture of the square the drawing is for (`square`)
//   transpose                            rows become columns (for a model whose texture runs the other way)
//   resize W H                           the picture so far resampled to W x H (a texture's sides are powers of 2)
//   palette N                            the texture stored as indices into a palette of N (16 or 256) colours
// Colours are RRGGBB or RRGGBBAA in hex; '#' starts a comment.
#pragma once
#include <memory>
#include <string>

#include "tools/art/art_canvas.h"
#include "tools/art/art_text.h"

namespace Art {

inline constexpr std::uint32_t kMaxSide = 1024;  // the largest texture side the game reads

// Draws the source `text` read from `path` (files it names are found beside it), for board square `square`
// where it draws a deed (-1: none). Null with `error` set to "path:line: reason" for a malformed,
// out-of-range or missing step.
[[nodiscard]] std::unique_ptr<Canvas> DrawSource(const std::string& path, const std::string& text, Fonts& fonts,
                                                 std::string& error, int square = -1);

}  // namespace Art
