// The scene's requests to the reverb-player entity, kept in their own file: the entity's audio headers
// and the game's sound interface cannot share a translation unit.
#pragma once

namespace Vant::SceneReverb {

void RequestStop();   // a non-game screen opens
void RequestStart();  // it has closed
[[nodiscard]] bool StopRequested();
[[nodiscard]] bool StartRequested();
// Forgets both requests, as the reverb player does once it has read them.
void ClearRequests();

}  // namespace Vant::SceneReverb
