// The live video backend: a window that shows each picture the host rasteriser makes of a display
// copy, scaled to the window with the video mode's aspect ratio kept (4:3, or 16:9 when the console is
// set to a wide television), at the television's frame rate. It hooks the retraces: each
// VIWaitForRetrace first waits for the retrace's time, pumps the window's events and shows the newest
// picture, then raises the callbacks as headless runs do, so their order does not change. Closing the
// window presses the power button. Everything runs on the thread that opened the window (the main
// thread); a retrace waited for on another thread is only paced.
#pragma once
#include <cstdint>
#include <string>

#include "platform/vi/live_timing.h"

union SDL_Event;

namespace Host::LiveVideo {

// Opens the window through SDL's video driver (SDL_VIDEODRIVER may choose one). False, with the reason
// in *error, when no display can be opened; nothing is hooked then.
[[nodiscard]] bool Open(std::string* error);
// Unhooks and closes the window; nothing when it is not open.
void Close();
[[nodiscard]] bool IsOpen();

// Where the picture sits inside the window, in window pixels; empty when not open.
[[nodiscard]] Rect PictureArea();
// The window's size in its own pixels and its SDL id (0 when not open).
[[nodiscard]] Rect WindowArea();
[[nodiscard]] std::uint32_t WindowId();

// Every event the window pumps but a request to quit goes to the sink (the window acts on its own
// events first); after each pump the window calls pumped.
using EventSink = void (*)(const SDL_Event& event);
using PumpedHook = void (*)();
void SetEventSink(EventSink sink, PumpedHook pumped);
// Pumps the window's events now (each retrace does it too).
void Pump();

// Retraces wait for their time (the default); unpaced, each shows the newest picture at once, so that
// a benchmark measures what the window itself costs.
void SetPaced(bool paced);

// Retraces the window paced, and the television's refreshes that went by while the program was behind.
// As a power-off or restart ends the program the missed ones are reported on standard error.
[[nodiscard]] std::uint64_t PacedRetraces();
[[nodiscard]] std::uint64_t MissedRetraces();

// Pictures received from the rasteriser, and frames presented in the window.
[[nodiscard]] std::uint32_t ReceivedPictures();
[[nodiscard]] std::uint32_t PresentedFrames();

}  // namespace Host::LiveVideo
