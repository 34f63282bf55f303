// The game's receiver of one hybrid's animation events: audio events become requests in the "qrtaudio"
// mailbox, speech events play the character's line, effect events go to the animate plug-in's effects with
// footfalls drawn a random fraction and named after the ground, and interrupt markers do nothing. Events whose
// parameters are too few or of the wrong types are ignored.
#pragma once
#include <cstdint>
#include <string>

#include "animation/qrt_event_handler.h"
#include "framework/mail/mailbox.h"

class Hybrid;

class QRTEventHandler final : public IQRTEventHandler {
public:
    static constexpr std::size_t kMaxEffectName = 159;
    static constexpr std::size_t kMaxSpeechLineName = 127;
    static constexpr std::int32_t kSurfaces = 22;

    QRTEventHandler() = default;
    ~QRTEventHandler() override { DeInit(); }
    QRTEventHandler(const QRTEventHandler&) = delete;
    QRTEventHandler& operator=(const QRTEventHandler&) = delete;

    // The first handler to initialise looks the mailbox up for the whole run.
    void Init(Hybrid& hybrid);
    void DeInit();
    [[nodiscard]] Hybrid* GetHybrid() const { return mpHybrid; }

    void HandleEvent(const char* eventName, const ChrCntl_EventParamBlock* params) override;
    void HandleAudioEvent(const char* category, const char* event);
    void HandleInterruptEvent() {}
    // Plays "<character>-<line>" for the hybrid's character through game audio.
    void HandleSpeechEvent(const char* line);
    void HandlePyraEvent(const char* effectName, std::int32_t kind, const char* boneName, std::int32_t attached);

    // A footfall effect's name on a surface (numbers outside the table count as 0); false when the surface
    // has no footfalls or the name would pass kMaxEffectName characters.
    [[nodiscard]] static bool FootfallEffectName(const char* name, std::int32_t surface, std::string& out);
    // A character's line name; false for a character without a name or a name past kMaxSpeechLineName.
    [[nodiscard]] static bool SpeechLineName(std::uint32_t charId, const char* line, std::string& out);
    // The next footfall fraction, 0 <= t < 1, from the run's one generator.
    [[nodiscard]] static float DrawFootfallFraction();

private:
    Hybrid* mpHybrid = nullptr;
    cMailboxHandle mAudioMailboxHandle;
    bool mAudioBound = false;
};
