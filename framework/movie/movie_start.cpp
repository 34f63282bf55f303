#include "foundation/memory/named_new.h"
#include "framework/movie/movie_player_controller.h"
#include "framework/services/movie_start_services.h"

namespace {

class cMovieStartServices final : public iMovieStartServices {
public:
    cMovieStartServices() { Service<iMovieStartServices>::Install(this); }
    void CreateController() override {
        if (KRELL::FMV::CMoviePlayerController::GetSingletonPtr() != nullptr) {
            return;
        }
        if (auto* movies = new ("RuntimeInit::FMV") KRELL::FMV::CMoviePlayerController) {
            movies->Initialise();
        }
    }
};

cMovieStartServices gMovieStartServices;

}  // namespace
