// Freezing and resuming the game around a disc-error screen; called by the disc-error handling on its
// thread while the main thread is held.
#pragma once

// Stops rumble, pauses the game for the platform, mutes all audio (and pauses a playing movie).
void RunTimeErrorHandler_Begin();
// The reverse: resumes a paused movie, unmutes audio, lifts the platform pause.
void RunTimeErrorHandler_End();
