/*
 * Passes the bank-loading turn between two sources by polling Pending; the services are told to
 * stop when they finish, while finished music simply loses the turn.
 */
#include "audio/runtime/services/bank_loading_turn.h"

#include "audio/runtime/services/audio_services.h"

namespace audio {

bool BankLoadingTurn::Step(IBankLoading* services, IBankLoading* music) {
    if (mState == kServices && (services == nullptr || !services->Pending())) {
        if (services != nullptr) {
            services->StopBankLoading();
        }
        mState = kIdle;
    }
    if (mState == kMusic && (music == nullptr || !music->Pending())) {
        mState = kIdle;
    }
    if (mState == kIdle) {
        // The services are asked first, but music that already holds the turn is not interrupted.
        if (services != nullptr && services->Pending()) {
            services->AllowBankLoading();
            mState = kServices;
        } else if (music != nullptr && music->Pending()) {
            music->AllowBankLoading();
            mState = kMusic;
        }
    }
    return mState != kIdle;
}

}  // namespace audio
