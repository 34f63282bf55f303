// The game services: the singletons that live for the whole run, created once at start-up in a fixed
// order (a service may use every service created before it, none after), and the level services,
// recreated around every level load.
#pragma once
#include <cstdint>

namespace KRELL {

// Runs once: later calls do nothing.
void GameServices_Create();
// Runs once as well.
void GameServices_Open();
[[nodiscard]] bool GameServices_Created();

// The archive handles kept by the mounts; -1 for an archive not mounted.
[[nodiscard]] int GetDataBIGFile(int index);
[[nodiscard]] int GetMusicBIGFile();
[[nodiscard]] int GetMoviesBIGFile(int index);
// Archives that failed to mount at start-up.
[[nodiscard]] int GetFailedArchiveMounts();

// Destroys the framework's own game and level services and allows a new creation (tests).
void GameServices_ResetForTests();

}  // namespace KRELL

void PAVResourceHandlersInitialise();
void PAVGameServicesCreate();
void PAVLevelServicesOpen();
void PAVLevelServicesClose();
