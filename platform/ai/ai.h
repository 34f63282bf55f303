// Audio-interface stand-in: output DMA on or off. Mixing arrives with the sound engine.
#pragma once

void AIStartDMA();
void AIStopDMA();
[[nodiscard]] bool AIIsDMARunning();
