// The movie library's subtitle table: a tab-separated text saying, frame by frame, which string to show
// where and in which colour, and the subtitle state of the playback loop. Nothing in this system builds
// a table, so movies show no library subtitles; drawing an entry is not part of it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace MOVRA {

enum JUSTIFY_ENUM : std::int32_t { JUST_RIGHT = 0, JUST_TOP = 1, JUST_CENTER = 2, JUST_LEFT = 3, JUST_BOTTOM = 4 };

struct AV_SUBTITLE {
    std::int32_t mPosX = 32;
    std::int32_t mPosY = 350;
    std::uint32_t mWidth = 600;
    std::uint32_t mHeight = 50;
    std::uint32_t mStrID = 0xFFFFFFFF;
    std::uint32_t mFrameNumber = 0xFFFFFFFF;
    JUSTIFY_ENUM mJustifyX = JUST_CENTER;
    JUSTIFY_ENUM mJustifyY = JUST_CENTER;
    std::uint32_t mShapeIndex = 0;
    std::uint8_t mA = 255, mR = 255, mG = 255, mB = 255;
    void* mTexturePtr = nullptr;  // filled by a renderer
    void* mStringPtr = nullptr;
    void* mWrapStringPtr = nullptr;

    void SetPosX(std::int32_t v) { mPosX = v; }
    void SetPosY(std::int32_t v) { mPosY = v; }
    void SetWidth(std::uint32_t v) { mWidth = v; }
    void SetHeight(std::uint32_t v) { mHeight = v; }
    void SetStrID(std::uint32_t v) { mStrID = v; }
    void SetFrameNumber(std::uint32_t v) { mFrameNumber = v; }
    void SetJustifyX(JUSTIFY_ENUM v) { mJustifyX = v; }
    void SetJustifyY(JUSTIFY_ENUM v) { mJustifyY = v; }
    void SetShapeIndex(std::uint32_t v) { mShapeIndex = v; }
    void SetA(std::uint32_t v) { mA = static_cast<std::uint8_t>(v); }
    void SetR(std::uint32_t v) { mR = static_cast<std::uint8_t>(v); }
    void SetG(std::uint32_t v) { mG = static_cast<std::uint8_t>(v); }
    void SetB(std::uint32_t v) { mB = static_cast<std::uint8_t>(v); }
};

struct AV_SUBTITLE_ARRAY {
    AV_SUBTITLE_ARRAY() = default;
    ~AV_SUBTITLE_ARRAY();
    AV_SUBTITLE_ARRAY(const AV_SUBTITLE_ARRAY&) = delete;
    AV_SUBTITLE_ARRAY& operator=(const AV_SUBTITLE_ARRAY&) = delete;

    // Builds the table from `length` bytes of text (replacing any table): a header line of command
    // names, then one entry a line, each starting as a copy of the one before. Nothing is read past
    // `length`; a text with no command name gives an empty table.
    void Init(const char* text, std::size_t length);
    // The entry in force at a frame: the one before the first entry at or after it, limited to the
    // first and the last; null for an empty table.
    [[nodiscard]] const AV_SUBTITLE* Find(std::uint32_t frame) const;

    AV_SUBTITLE* mSubTitle = nullptr;
    std::uint32_t mNumberOfSubtitle = 0;
};

// The subtitle state of the playback loop.
struct SHADERCORESUBTITLE {
    void SetCurrentSubtitle(const AV_SUBTITLE* entry) { mCurSubtitle = entry; }

    float mPosX = 0.0f, mPosY = 0.0f;
    float mScaleX = 1.0f, mScaleY = 1.0f;
    const void* m_pOrvikFont = nullptr;
    bool bdisplaysubtitles = false;
    AV_SUBTITLE_ARRAY mSubtitleArray;  // its own table, freed with it
    const AV_SUBTITLE* mCurSubtitle = nullptr;
    std::uint32_t textcolour = 0;
    std::uint32_t stringalignment = 0;
    float cliprect[4] = {};
};

}  // namespace MOVRA
