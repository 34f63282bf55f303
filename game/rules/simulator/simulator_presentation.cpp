/*
 * Passes the simulator's messages to the board scene, if there is one. The message functions look
 * up the scene first and only then turn the caller's arguments into locale parameters, held in a
 * stack object whose count and pointer list go into the call. FormatText uses the same conversion
 * but needs no scene, as it writes into the caller's buffer.
 */
#include "game/rules/simulator/simulator_presentation.h"

#include <optional>

#include "game/rules/format/locale.h"

namespace Vant::SimPresentation {

namespace sim_presentation_detail {

// The typed parameters of one message, alive for the call that shows it.
class Params {
public:
    static constexpr std::uint32_t kMax = 4;

    // Argument i is built in slot i of the array for its type, and mParams[i] points to it, so the
    // order of the arguments is kept whatever their types.
    explicit Params(std::initializer_list<MessageArg> args) {
        for (const MessageArg& arg : args) {
            // Arguments after the fourth are dropped, which keeps the writes inside the arrays.
            if (mCount == kMax) {
                break;  // no message takes more
            }
            if (arg.isNumber) {
                mNumbers[mCount].emplace(arg.amount, Locale::g_pDefaultNumberFormat);
                mParams[mCount] = &*mNumbers[mCount];
            } else if (arg.isMoney) {
                mMoney[mCount].emplace(arg.amount);
                mParams[mCount] = &*mMoney[mCount];
            } else {
                // A null text becomes an empty one, so the slot stays filled and later arguments
                // keep their positions.
                mTexts[mCount].emplace(arg.text != nullptr ? arg.text : u"");
                mParams[mCount] = &*mTexts[mCount];
            }
            ++mCount;
        }
    }
    // Copying is barred because mParams points into this object's own members; a copy would still
    // point into the original.
    Params(const Params&) = delete;
    Params& operator=(const Params&) = delete;

    [[nodiscard]] std::uint32_t Count() const { return mCount; }
    // An empty list is handed over as null with a count of zero.
    [[nodiscard]] const Locale::Param* const* List() const { return mCount > 0 ? mParams : nullptr; }

private:
    // Only one of the three optionals is filled for a slot; the others stay unconstructed.
    std::optional<Locale::StringParam> mTexts[kMax];
    std::optional<Locale::MoneyParam> mMoney[kMax];
    std::optional<Locale::IntParam> mNumbers[kMax];
    const Locale::Param* mParams[kMax] = {};
    std::uint32_t mCount = 0;
};

}  // namespace sim_presentation_detail

void ShowGameMessage(cVNBasePlayer* focus, std::uint32_t message, std::initializer_list<MessageArg> args,
                     eVN_GAME_MESSAGE_POS position) {
    if (iBoardSceneServices* board = Board()) {
        // The parameters end with this block, so the pointers given to the scene are valid only
        // during the call.
        const sim_presentation_detail::Params params(args);
        board->DisplayGameMessage(position, focus, message, params.Count(), params.List());
    }
}

void SetCurrentDialogMessage(std::uint32_t message, std::initializer_list<MessageArg> args) {
    if (iBoardSceneServices* board = Board()) {
        const sim_presentation_detail::Params params(args);
        board->SetCurrentDialogMessage(message, params.Count(), params.List());
    }
}

bool SetupReminder(cVNBasePlayer* player, std::uint32_t message, std::initializer_list<MessageArg> args) {
    iBoardSceneServices* board = Board();
    if (board == nullptr) {
        return false;
    }
    const sim_presentation_detail::Params params(args);
    return board->SetupReminder(player, message, params.Count(), params.List());
}

void ClearGameMessage() {
    if (iBoardSceneServices* board = Board()) {
        board->ClearGameMessage();
    }
}

void ShowMessagePopupKey(const char* key, std::initializer_list<MessageArg> args) {
    if (iBoardSceneServices* board = Board()) {
        const sim_presentation_detail::Params params(args);
        board->DisplayMessagePopupKey(key, params.Count(), params.List());
    }
}

void ShowMessagePopupFormat(const char16_t* format, std::initializer_list<MessageArg> args) {
    if (iBoardSceneServices* board = Board()) {
        const sim_presentation_detail::Params params(args);
        board->DisplayMessagePopupFormat(format, params.Count(), params.List());
    }
}

void SetupMessagePopup(std::int32_t titleBar, std::int32_t cardType, std::int32_t cardColour, cVNBasePlayer* focus) {
    if (iBoardSceneServices* board = Board()) {
        board->SetupMessagePopup(titleBar, cardType, cardColour, focus);
    }
}

bool FormatText(char16_t* dst, std::uint32_t capacity, const char16_t* format, std::initializer_list<MessageArg> args) {
    const sim_presentation_detail::Params params(args);
    return Locale::FormatParams(dst, capacity, format, params.Count(), params.List());
}

}  // namespace Vant::SimPresentation
