/*
 * Paints any single frame of a named movie from its number alone. PaintMovieFrame checks the name
 * and the sources, turns the frame number into a position in the movie, and hands the canvas to
 * one painter, which covers the whole of it and then lays shapes on from back to front. The
 * painters keep nothing between frames, so all motion comes from EaseOut, sines and the position
 * passed in. Places and sizes are written for a canvas of kMovieWidth by kMovieHeight.
 */
#include "tools/art/movie_scenes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "tools/art/art_shapes.h"
#include "tools/art/movie_board_scene.h"

namespace Art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kW = static_cast<float>(kMovieWidth);
constexpr float kH = static_cast<float>(kMovieHeight);

// 0 before `from`, 1 after `to`, easing out between.
float EaseOut(float t, float from, float to) {
    // `from` and `to` must differ, since their gap is the divisor. The cube makes the start fast
    // and the end slow: halfway through, the result is already 1 - 0.125 = 0.875.
    const float x = std::clamp((t - from) / (to - from), 0.0f, 1.0f);
    return 1.0f - (1.0f - x) * (1.0f - x) * (1.0f - x);
}

// Scales the alpha the colour already has and does not replace it: 0.25 of an opaque colour gives
// 64. Values outside 0 to 1 are clamped, so the result fits its byte.
Colour WithAlpha(Colour c, float alpha) {
    c.a = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * c.a));
    return c;
}

// A shape placement turned `radians` clockwise about (cx, cy): shapes drawn about (0, 0) land there.
Placement TurnedAbout(float cx, float cy, float radians) {
    // At a quarter turn `across` becomes (0, 1) and `down` becomes (-1, 0): what pointed right now
    // points down the screen, which is clockwise.
    Placement p;
    p.origin = {cx, cy};
    p.across = {std::cos(radians), std::sin(radians)};
    p.down = {-std::sin(radians), std::cos(radians)};
    return p;
}

// The whole canvas shaded from `top` to `bottom`.
void Backdrop(Canvas& out, Colour top, Colour bottom) {
    for (std::uint32_t y = 0; y < out.Height(); ++y) {
        // Dividing by the height less 1 puts exactly `bottom` on the last row, so the canvas needs
        // at least two rows.
        const float t = static_cast<float>(y) / static_cast<float>(out.Height() - 1);
        const auto mix = [t](std::uint8_t a, std::uint8_t b) {
            return static_cast<std::uint8_t>(std::lround(static_cast<float>(a) * (1 - t) + static_cast<float>(b) * t));
        };
        const Colour c{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255};
        for (std::uint32_t x = 0; x < out.Width(); ++x) {
            out.Set(x, y, c);
        }
    }
}

// Every pixel's colour scaled (a fade from or to black).
void Dim(Canvas& out, float light) {
    // Full light returns early and leaves the pixels as they are. Alpha is kept in either case,
    // and `light` must not be negative, as the products go straight into bytes.
    if (light >= 1.0f) {
        return;
    }
    for (std::uint32_t y = 0; y < out.Height(); ++y) {
        for (std::uint32_t x = 0; x < out.Width(); ++x) {
            Colour c = out.At(x, y);
            c.r = static_cast<std::uint8_t>(static_cast<float>(c.r) * light);
            c.g = static_cast<std::uint8_t>(static_cast<float>(c.g) * light);
            c.b = static_cast<std::uint8_t>(static_cast<float>(c.b) * light);
            out.Set(x, y, c);
        }
    }
}

// Text centred on (cx, cy), `scale` times the size it was laid out at.
bool CentredText(Canvas& out, Fonts& fonts, const std::string& text, std::uint32_t size, float cx, float cy,
                 float scale, Colour colour, std::string& error) {
    TextMask mask;
    // The box allows one full `size` of width for each byte of the text: 7 letters at 60 get a box
    // 420 wide and 120 high. False comes back with `error` filled by the layout.
    const std::uint32_t boxW = static_cast<std::uint32_t>(size) * static_cast<std::uint32_t>(text.size());
    if (!fonts.Layout(text, boxW, size * 2, size, true, Align::Centre, mask, error)) {
        return false;
    }
    // The text is laid out once at `size` and only its mask is stretched: dividing u and v by
    // `scale` leads back to mask pixels. The box grows evenly about (cx, cy), and `scale` must not
    // be 0.
    const float w = static_cast<float>(mask.width) * scale;
    const float h = static_cast<float>(mask.height) * scale;
    Placement at;
    at.origin = {cx - w / 2, cy - h / 2};
    out.FillSmooth(
        at, 0, 0, w, h, [&](float u, float v) { return mask.Sample(u / scale, v / scale); }, colour);
    return true;
}

// A light band sweeping across the picture, `at` from 0 (left) to 1 (right).
void Sweep(Canvas& out, float at, Colour colour) {
    // The band is off the picture at both ends. At 0, x is -200 and its right edge is -110; at 1,
    // x is 840 and its lowest left corner is 690, past the width of 640.
    const float x = -200 + at * (kW + 400);
    FillPolygon(out, Placement{}, {{x, 0}, {x + 90, 0}, {x - 60, kH}, {x - 150, kH}}, colour);
}

// The mark grows until t 0.55, the words come between 0.25 and 0.7, and the stages overlap so that
// something keeps moving. False means the text failed, and the canvas is then only partly painted.
bool PaintDunmoorLogo(float t, Fonts& fonts, Canvas& out, std::string& error) {
    Backdrop(out, {16, 20, 34, 255}, {44, 52, 78, 255});
    const float grow = EaseOut(t, 0.0f, 0.55f);
    const float cx = kW / 2;
    const float cy = 170;
    // The 1 added to the sizes keeps the circle and the ring from shrinking to nothing while
    // `grow` is 0.
    FillCircle(out, Placement{}, cx, cy, 150 * grow + 1, WithAlpha({90, 110, 150, 255}, 0.25f));
    FillRing(out, Placement{}, cx, cy, 72 * grow + 1, 10 * grow + 1, {232, 186, 80, 255});
    // The moor's hill and its tower, turning upright.
    const Placement turned = TurnedAbout(cx, cy, (1.0f - grow) * kPi / 2);
    // At full size the hill's lower corners lie about 59 from the centre, inside the ring's radius
    // of 72. Both shapes are multiples of `r`, so they grow and turn as one.
    const float r = 52 * grow;
    FillPolygon(out, turned,
                {{-r, r * 0.55f}, {-r * 0.3f, -r * 0.05f}, {0, r * 0.2f}, {r * 0.45f, -r * 0.25f}, {r, r * 0.55f}},
                {70, 170, 150, 255});
    FillRoundRect(out, turned, -r * 0.12f, -r * 0.75f, r * 0.24f, r * 0.8f, r * 0.05f, {240, 232, 210, 255});
    const float words = EaseOut(t, 0.25f, 0.7f);
    // Nothing is laid out until t passes 0.25. From there the words rise 30 pixels, from 348 to
    // 318, as they fade in.
    if (words > 0) {
        if (!CentredText(out, fonts, "DUNMOOR", 60, cx, 318 + 30 * (1 - words), 1.0f,
                         WithAlpha({246, 242, 232, 255}, words), error)) {
            return false;
        }
        // Half the underline's length, so that it spreads from the middle to 300 pixels.
        const float half = 150 * words;
        FillRoundRect(out, Placement{}, cx - half, 360, 2 * half, 5, 2, {232, 186, 80, 255});
    }
    // Must come last, so that the fade from 35 percent light covers the words as well as the
    // shapes.
    Dim(out, 0.35f + 0.65f * EaseOut(t, 0.0f, 0.12f));
    return true;
}

// The sweep goes on before the words and so passes behind them. As in the other logo, false leaves
// a partly painted canvas.
bool PaintVantorLogo(float t, Fonts& fonts, Canvas& out, std::string& error) {
    Backdrop(out, {12, 22, 58, 255}, {32, 54, 116, 255});
    Sweep(out, t, {255, 255, 255, 40});
    const float settle = EaseOut(t, 0.0f, 0.6f);
    const float cx = kW / 2;
    // The words start at 1.6 times their size and 30 percent alpha, and settle to plain size and
    // full strength by t 0.6.
    if (!CentredText(out, fonts, "VANTOR", 96, cx, 200, 1.6f - 0.6f * settle,
                     WithAlpha({248, 204, 92, 255}, 0.3f + 0.7f * settle), error)) {
        return false;
    }
    const float band = EaseOut(t, 0.35f, 0.9f);
    FillRoundRect(out, Placement{}, cx - 220 * band, 282, 440 * band + 1, 14, 7, {232, 116, 40, 255});
    for (int i = 0; i < 5; ++i) {  // the board's four corners and its middle, as gold dots
        // Each dot starts 0.08 after the one before and takes 0.15, so neighbours overlap. The
        // last runs from 0.77 to 0.92 and is done before the movie ends. Until its turn a dot has
        // alpha 0, so the half pixel of radius left over does not show.
        const float show = EaseOut(t, 0.45f + 0.08f * static_cast<float>(i), 0.6f + 0.08f * static_cast<float>(i));
        FillCircle(out, Placement{}, cx - 120 + 60 * static_cast<float>(i), 330, 7 * show + 0.5f,
                   WithAlpha({248, 204, 92, 255}, show));
    }
    Dim(out, 0.35f + 0.65f * EaseOut(t, 0.0f, 0.12f));
    return true;
}

// The boards a passport unlocks: their colours and emblem.
struct Theme {
    // `movie` is the full name FindTheme compares. `field` and `stripe` colour the background,
    // `stamp` the disc, `ink` its ring and emblem, and `emblem` picks the case in Emblem, where 6
    // falls to the default.
    const char* movie;
    Colour field, stripe, stamp, ink;
    int emblem;
};
// The count must match the rows: a spare entry would hold a null `movie`, which FindTheme may not
// compare. The order matters too, because PaintPassport picks its stamps by index.
constexpr std::array<Theme, 7> kThemes = {{
    {"PassportFuture", {30, 16, 64, 255}, {54, 30, 104, 255}, {40, 200, 230, 255}, {250, 250, 255, 255}, 0},
    {"PassportSweets", {250, 200, 226, 255}, {240, 112, 168, 255}, {255, 240, 246, 255}, {220, 60, 130, 255}, 1},
    {"PassportCheese", {250, 214, 90, 255}, {236, 186, 50, 255}, {255, 236, 150, 255}, {180, 120, 20, 255}, 2},
    {"PassportJungle", {24, 84, 40, 255}, {40, 116, 56, 255}, {150, 210, 90, 255}, {20, 70, 30, 255}, 3},
    {"PassportIce", {200, 232, 250, 255}, {160, 206, 240, 255}, {245, 252, 255, 255}, {60, 130, 200, 255}, 4},
    {"PassportDeco", {20, 20, 24, 255}, {50, 46, 40, 255}, {222, 184, 96, 255}, {30, 28, 26, 255}, 5},
    {"PassportCardboard", {176, 128, 80, 255}, {156, 110, 66, 255}, {214, 170, 116, 255}, {110, 70, 36, 255}, 6},
}};

// The theme's emblem inside its stamp, `r` its radius.
void Emblem(Canvas& out, const Placement& at, int emblem, float r, Colour ink) {
    // Points are multiples of `r` about (0, 0), so an emblem shrinks and tilts with its stamp
    // through `at`.
    switch (emblem) {
        case 0:  // orbits and a star
            FillRing(out, at, 0, 0, r * 0.75f, r * 0.06f, ink);
            FillRing(out, at, 0, 0, r * 0.5f, r * 0.06f, ink);
            FillPolygon(out, at,
                        {{0, -r * 0.4f},
                         {r * 0.1f, -r * 0.1f},
                         {r * 0.4f, 0},
                         {r * 0.1f, r * 0.1f},
                         {0, r * 0.4f},
                         {-r * 0.1f, r * 0.1f},
                         {-r * 0.4f, 0},
                         {-r * 0.1f, -r * 0.1f}},
                        ink);
            break;
        case 1:  // a round sweet with its swirl
            FillCircle(out, at, 0, 0, r * 0.6f, ink);
            for (int i = 0; i < 3; ++i) {
                const float a = static_cast<float>(i) * 2 * kPi / 3;
                FillLine(out, at, 0, 0, r * 0.55f * std::cos(a), r * 0.55f * std::sin(a), r * 0.1f,
                         {255, 255, 255, 255});
            }
            break;
        case 2:  // a wedge with holes
            FillPolygon(out, at,
                        {{-r * 0.7f, r * 0.4f}, {r * 0.7f, r * 0.4f}, {r * 0.7f, -r * 0.05f}, {-r * 0.5f, -r * 0.5f}},
                        ink);
            // The holes repeat the stamp colour of PassportCheese, which makes the wedge look
            // pierced. Change the two together.
            FillCircle(out, at, -r * 0.2f, r * 0.1f, r * 0.12f, {255, 236, 150, 255});
            FillCircle(out, at, r * 0.35f, r * 0.15f, r * 0.09f, {255, 236, 150, 255});
            break;
        case 3:  // two leaves on a stem
            FillLine(out, at, 0, r * 0.7f, 0, -r * 0.3f, r * 0.08f, ink);
            FillPolygon(out, at, {{0, -r * 0.1f}, {-r * 0.6f, -r * 0.5f}, {-r * 0.2f, r * 0.1f}}, ink);
            FillPolygon(out, at, {{0, r * 0.2f}, {r * 0.6f, -r * 0.3f}, {r * 0.25f, r * 0.4f}}, ink);
            break;
        case 4:  // a snowflake
            // Each line runs right through the centre, so three of them, 60 degrees apart, make
            // six arms.
            for (int i = 0; i < 3; ++i) {
                const float a = static_cast<float>(i) * kPi / 3;
                const float x = r * 0.65f * std::cos(a);
                const float y = r * 0.65f * std::sin(a);
                FillLine(out, at, -x, -y, x, y, r * 0.08f, ink);
            }
            FillCircle(out, at, 0, 0, r * 0.14f, ink);
            break;
        case 5:  // a fan of rays
            for (int i = 0; i < 7; ++i) {
                // Angles run from 180 to 360 degrees in steps of 30. With y growing downwards
                // those sines are 0 or negative, so the fan opens upwards; the middle ray (i = 3)
                // ends at -0.4 r.
                const float a = kPi + static_cast<float>(i) * kPi / 6;
                FillLine(out, at, 0, r * 0.3f, r * 0.7f * std::cos(a), r * 0.3f + r * 0.7f * std::sin(a), r * 0.07f,
                         ink);
            }
            break;
        default:  // a box with its flaps
            FillRoundRect(out, at, -r * 0.5f, -r * 0.3f, r, r * 0.75f, r * 0.04f, ink);
            FillLine(out, at, -r * 0.5f, -r * 0.3f, -r * 0.2f, -r * 0.6f, r * 0.08f, ink);
            FillLine(out, at, r * 0.5f, -r * 0.3f, r * 0.2f, -r * 0.6f, r * 0.08f, ink);
            break;
    }
}

// A board's unlock: its colours' stripes running (one period a loop), and its stamp coming down.
void PaintUnlock(const Theme& theme, float t, float loop, Canvas& out) {
    // Diagonal stripes, worked out pixel by pixel (two samples across each edge keep them smooth).
    constexpr float kPeriod = 64;
    // The last frame stops one step short of a whole period, and the first frame follows it
    // without a jump.
    const float shift = loop * kPeriod;
    for (std::uint32_t y = 0; y < out.Height(); ++y) {
        for (std::uint32_t x = 0; x < out.Width(); ++x) {
            float stripe = 0;
            // Each sample adds one half, so `stripe` is 0, 0.5 or 1. With a shift of 0.5, a pixel
            // where x - y is 32 has phases 31.75 and 32.25: one inside the stripe, one outside,
            // hence an even blend. The 4096 periods added keep the value positive, since fmod
            // would otherwise return negative phases above and right of nowhere but below the
            // diagonal.
            for (const float o : {0.25f, 0.75f}) {
                const float phase =
                    std::fmod(static_cast<float>(x) + o - static_cast<float>(y) - shift + 4096 * kPeriod, kPeriod);
                stripe += phase < kPeriod / 2 ? 0.5f : 0.0f;
            }
            const auto mix = [stripe](std::uint8_t a, std::uint8_t b) {
                return static_cast<std::uint8_t>(
                    std::lround(static_cast<float>(a) * (1 - stripe) + static_cast<float>(b) * stripe));
            };
            out.Set(x, y,
                    {mix(theme.field.r, theme.stripe.r), mix(theme.field.g, theme.stripe.g),
                     mix(theme.field.b, theme.stripe.b), 255});
        }
    }
    // The stamp shrinks from a radius of 286 to 130 while its tilt eases from -20 to -8 degrees.
    // The shadow is drawn first and darkens as the stamp lands.
    const float land = EaseOut(t, 0.0f, 0.35f);
    const float r = 130 * (2.2f - 1.2f * land);
    const Placement at = TurnedAbout(kW / 2, kH / 2, (-20.0f + 12.0f * land) * kPi / 180.0f);
    FillCircle(out, Placement{}, kW / 2 + 10, kH / 2 + 12, r, WithAlpha({0, 0, 0, 255}, 0.3f * land));
    FillCircle(out, at, 0, 0, r, WithAlpha(theme.stamp, 0.4f + 0.6f * land));
    FillRing(out, at, 0, 0, r * 0.92f, r * 0.05f, WithAlpha(theme.ink, land));
    Emblem(out, at, theme.emblem, r * 0.85f, WithAlpha(theme.ink, land));
    // Sparkles round the stamp once it is down.
    const float shine = EaseOut(t, 0.35f, 0.55f);
    // The sparkles circle at 175, clear of the landed stamp's 130, and drift by 0.6 radians over
    // the movie. Each pulses twice, and adding `i` keeps them out of step. They stay invisible
    // until t 0.35, when the stamp has landed.
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4 + t * 0.6f;
        const float pulse = 0.5f + 0.5f * std::sin(t * 4 * kPi + static_cast<float>(i));
        FillCircle(out, Placement{}, kW / 2 + 175 * std::cos(a), kH / 2 + 175 * std::sin(a), 4 + 5 * pulse * shine,
                   WithAlpha({255, 255, 240, 255}, shine));
    }
}

// The passport: a booklet, its emblem, and a stamp of each board pressed in turn.
void PaintPassport(float t, Canvas& out) {
    Backdrop(out, {70, 50, 38, 255}, {120, 88, 60, 255});
    const float open = EaseOut(t, 0.0f, 0.3f);
    const float cx = kW / 2;
    const float cy = kH / 2;
    FillRoundRect(out, Placement{}, cx - 110 + 8, cy - 150 + 10, 220, 300, 12, {0, 0, 0, 90});
    FillRoundRect(out, Placement{}, cx - 110, cy - 150, 220, 300, 12, {118, 28, 40, 255});
    FillFrame(out, Placement{}, cx - 98, cy - 138, 196, 276, 4, 8, {226, 186, 90, 255});
    // The emblem starts upside down and makes half a turn, upright by t 0.3.
    const Placement turning = TurnedAbout(cx, cy - 20, (1 - open) * kPi);
    FillRing(out, turning, 0, 0, 48, 6, {226, 186, 90, 255});
    FillLine(out, turning, -48, 0, 48, 0, 4, {226, 186, 90, 255});
    FillLine(out, turning, 0, -48, 0, 48, 4, {226, 186, 90, 255});
    FillRoundRect(out, Placement{}, cx - 60, cy + 70, 120, 10, 5, {226, 186, 90, 255});
    // Offsets from the centre that keep the stamps clear of the booklet and the edges even at
    // their largest radius, 97.2: the inner side is then 122.8 from the middle, where the cover
    // ends at 110, and the outer side is at 637.2 of 640.
    const std::array<std::array<float, 2>, 4> spots = {{{-220, -110}, {220, -110}, {-220, 110}, {220, 110}}};
    for (std::size_t i = 0; i < spots.size(); ++i) {
        // Starts are 0.2, 0.37, 0.54 and 0.71. Landing takes 0.15, so one stamp is down before the
        // next begins and the last is down at 0.86.
        const float start = 0.2f + 0.17f * static_cast<float>(i);
        // Skipping is not the same as drawing at alpha 0: Emblem paints some details, such as the
        // wedge's holes, in fixed opaque colours.
        if (t < start) {
            continue;
        }
        const float land = EaseOut(t, start, start + 0.15f);
        // Gives entries 0, 2, 4 and 6 of kThemes.
        const Theme& theme = kThemes[i * 2 % kThemes.size()];
        const float r = 54 * (1.8f - 0.8f * land);
        const Placement at = TurnedAbout(cx + spots[i][0], cy + spots[i][1], (static_cast<float>(i) - 1.5f) * 0.2f);
        FillCircle(out, at, 0, 0, r, WithAlpha(theme.stamp, land));
        FillRing(out, at, 0, 0, r * 0.9f, r * 0.07f, WithAlpha(theme.ink, land));
        Emblem(out, at, theme.emblem, r * 0.8f, WithAlpha(theme.ink, land));
    }
}

// The match is exact. The pointer leads into kThemes and stays valid for the whole run; an unknown
// name gives null.
const Theme* FindTheme(const std::string& name) {
    for (const Theme& theme : kThemes) {
        if (name == theme.movie) {
            return &theme;
        }
    }
    return nullptr;
}

}  // namespace

// A name accepted here needs its own branch in PaintMovieFrame or a row in kThemes, because
// whatever is left over there goes to PaintUnlock.
bool KnownMovie(const std::string& name) {
    return name == "DunmoorLogo" || name == "VantorLogo" || MovieShowsBoard(name) || name == "PassportExplanation" ||
           FindTheme(name) != nullptr;
}

// PaintMovieFrame also relies on this to refuse a missing board before it is dereferenced, so a
// new movie that shows the board must be added here.
bool MovieShowsBoard(const std::string& name) {
    return name == "BG" || name == "BG_loop";
}

bool PaintMovieFrame(const std::string& name, int frame, int frames, const MovieSources& sources, Canvas& out,
                     std::string& error) {
    // The checks come before any painting, so a refused call leaves the canvas as it was.
    if (!KnownMovie(name)) {
        error = "no movie of ours is called '" + name + "'";
        return false;
    }
    if ((name == "DunmoorLogo" || name == "VantorLogo") && sources.fonts == nullptr) {
        error = "'" + name + "' needs the fonts";
        return false;
    }
    if (MovieShowsBoard(name) && sources.board == nullptr) {
        error = "'" + name + "' needs the board's picture";
        return false;
    }
    // t runs 0 to 1 over a movie that ends on its last frame; a loop's phase comes back to its start after
    // its last frame.
    const float t = frames > 1 ? static_cast<float>(frame) / static_cast<float>(frames - 1) : 1.0f;
    // With 30 frames the last one has t 1 but `loop` 29/30, as a loop must not show its first
    // picture twice. A movie of one frame has t 1, its finished state.
    const float loop = static_cast<float>(frame) / static_cast<float>(std::max(frames, 1));
    constexpr float kLoopSide = 400;  // the board's side where the opening leaves it and the loop sways
    constexpr float kTitleUp = 180;   // the board's picture has its title upside down for us
    if (name == "DunmoorLogo") {
        return PaintDunmoorLogo(t, *sources.fonts, out, error);
    }
    if (name == "VantorLogo") {
        return PaintVantorLogo(t, *sources.fonts, out, error);
    }
    if (name == "BG") {
        // The side grows from 250 to 400 and the turn goes from 110 to 180 degrees, which is
        // exactly where BG_loop stands at its frame 0.
        const float settle = EaseOut(t, 0.0f, 1.0f);
        PaintTurnedBoard(*sources.board, 250 + (kLoopSide - 250) * settle, kTitleUp - 70.0f * (1 - settle), out);
        return true;
    }
    if (name == "BG_loop") {
        // One full sine a loop: a quarter of the way in, the board is 412 across at 185 degrees,
        // and at three quarters 388 at 175.
        const float swing = std::sin(loop * 2 * kPi);
        PaintTurnedBoard(*sources.board, kLoopSide + 12 * swing, kTitleUp + 5.0f * swing, out);
        return true;
    }
    if (name == "PassportExplanation") {
        PaintPassport(t, out);
        return true;
    }
    // FindTheme cannot return null here: KnownMovie accepted the name, and the branches above took
    // the names that have no theme.
    PaintUnlock(*FindTheme(name), t, loop, out);
    return true;
}

}  // namespace Art
