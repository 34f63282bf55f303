/*
 * Registers two entry points during static construction: one object installs itself as the movie
 * start service, and a lambda puts the data manager's opener into the service hooks. Each entry
 * point creates its singleton on first use and leaves an existing one alone, so a repeated call
 * changes nothing.
 */
#include "foundation/memory/named_new.h"
#include "framework/movie/movie_data_manager.h"
#include "framework/movie/movie_player_controller.h"
#include "framework/services/movie_start_services.h"
#include "framework/services/service_hooks.h"

namespace {

class cMovieStartServices final : public iMovieStartServices {
public:
    cMovieStartServices() { Service<iMovieStartServices>::Install(this); }
    void CreateController() override {
        if (KRELL::FMV::CMoviePlayerController::GetSingletonPtr() != nullptr) {
            return;
        }
        // Only a newly made controller is initialised; a null allocation skips it.
        if (auto* movies = new ("RuntimeInit::FMV") KRELL::FMV::CMoviePlayerController) {
            movies->Initialise();
        }
    }
};

cMovieStartServices gMovieStartServices;

// The game services make the data manager that holds the movies preloaded into memory (the title's loop).
bool OpenFMVDataManager(const char* allocationName) {
    return KRELL::FMVDataManager::GetSingletonPtr() != nullptr || new (allocationName) KRELL::FMVDataManager != nullptr;
}

const bool gFMVDataManagerHookInstalled = [] {
    KRELL::InstallServiceHook(KRELL::ExternalService::FMVDataManager, {&OpenFMVDataManager, nullptr});
    return true;
}();

}  // namespace
