// Opening the passport from the board choice: the first time its explanation movie plays, after a new
// passport level the movies of the boards it unlocked, then the book.
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"

inline constexpr const char* kBoardChoicePackage = "SelectBoard.fng";

// Swaps the board choice for the movies or the book behind the wipe.
void SwitchToPassportScreen();

// Plays the list of movies one after another; skip ends the current one. Then the book.
class cFePassportIntroFMV : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "PassportIntroFMV.fng";
    static constexpr std::int32_t kMaxMovies = 9;
    static constexpr std::uint32_t kLevelAchievement = 35;

    struct DialogData {
        std::int32_t m_MovieNameCount = 0;
        const char* m_MovieNames[kMaxMovies] = {};  // string literals, not owned
    };
    static DialogData sm_DialogData;

    explicit cFePassportIntroFMV(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void Initialize() override;
    void Update() override;
    void UpdateStrings() override {}
    // Starts the movie of the list, or ends the list when there is none at that index.
    void PlayMovie(long index);

    bool m_MovieStarted = false;
    std::int32_t m_CurrentMovieIndex = 0;
};

[[nodiscard]] cFeMenuScreen* CreatePassportIntroFMVScreen(const ScreenConstructorData& data);
