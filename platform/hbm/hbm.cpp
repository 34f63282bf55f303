/*
 * Runs the menu as a small state machine with no picture and no controller input: a frame counter
 * alone decides when a button counts as chosen. HBMCreate takes the button and the wait from the
 * configuration text, HBMInit zeroes the counters and the choice, and HBMCalc counts frames until
 * the wait is reached. The choice then stands until HBMInit or Host::Hbm::Reset clears it. The
 * game's calls and the host's share one locked record, in which an answer from SetAnswer is kept
 * apart from the configuration's and goes before it.
 */
#include "platform/hbm/hbm.h"

#include <mutex>
#include <string_view>

#include "platform/hbm/hbm_host.h"

namespace hbm {

constexpr std::int32_t kDefaultFrames = 60;

struct State {
    std::mutex lock;
    bool created = false;
    bool sound = false;
    bool adjust = false;
    std::int32_t region = 0;
    std::int32_t configButton = HBM_SELECT_HOMEBTN;
    std::int32_t configFrames = kDefaultFrames;
    // Picks the pair HBMCalc uses: hostButton and hostFrames when set, else the configuration's.
    // HBMCreate leaves it alone, so an answer set before the menu exists still holds.
    bool overridden = false;
    std::int32_t hostButton = HBM_SELECT_HOMEBTN;
    std::int32_t hostFrames = kDefaultFrames;
    std::int32_t frames = 0;
    std::int32_t draws = 0;
    std::int32_t selected = HBM_SELECT_NULL;
};

// Does not lock by itself; callers hold the lock while they touch the other fields.
State& S() {
    static State state;
    return state;
}

// A whole number after "key=" at the start of a line of the configuration; false when absent or not
// a number.
bool ConfigValue(std::string_view text, std::string_view key, std::int32_t& value) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        // A carriage return left on the line would fail the digit test below and lose the value.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The '=' must follow the key at once, so "selected=1" is not read as "select". The size
        // test comes first to keep line[key.size()] in range.
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
            const std::string_view digits = line.substr(key.size() + 1);
            // Six characters, sign included, hold the value to 999999, so the sum below cannot
            // overflow. A bad value ends the search; a later line with the same key is not tried.
            if (digits.empty() || digits.size() > 6) {
                return false;
            }
            std::int32_t parsed = 0;
            const bool negative = digits[0] == '-';
            for (std::size_t i = negative ? 1 : 0; i < digits.size(); ++i) {
                if (digits[i] < '0' || digits[i] > '9') {
                    return false;
                }
                parsed = parsed * 10 + (digits[i] - '0');
            }
            value = negative ? -parsed : parsed;
            return true;
        }
        at = end + 1;
    }
    return false;
}

}  // namespace hbm

void HBMCreate(const HBMDataInfo* info) {
    if (info == nullptr || info->mem == nullptr) {
        return;
    }
    std::lock_guard guard(hbm::S().lock);
    hbm::S().created = true;
    hbm::S().region = info->region;
    // Defaults go in first: a missing, malformed or out-of-range key then leaves them, and nothing
    // carries over from an earlier menu.
    hbm::S().configButton = HBM_SELECT_HOMEBTN;
    hbm::S().configFrames = hbm::kDefaultFrames;
    if (info->configBuf != nullptr) {
        const std::string_view text(static_cast<const char*>(info->configBuf), info->configBufSize);
        std::int32_t value = 0;
        if (hbm::ConfigValue(text, "select", value) && value >= HBM_SELECT_HOMEBTN && value <= HBM_SELECT_BTN2) {
            hbm::S().configButton = value;
        }
        if (hbm::ConfigValue(text, "frames", value) && value >= 0) {
            hbm::S().configFrames = value;
        }
    }
}

void HBMDelete() {
    std::lock_guard guard(hbm::S().lock);
    hbm::S().created = false;
}

void HBMInit() {
    std::lock_guard guard(hbm::S().lock);
    hbm::S().frames = 0;
    hbm::S().draws = 0;
    hbm::S().selected = HBM_SELECT_NULL;
}

void HBMSetAdjustFlag(const bool wide) {
    std::lock_guard guard(hbm::S().lock);
    hbm::S().adjust = wide;
}

void HBMCreateSound(const void* soundData, void* memBuf, std::uint32_t /*memSize*/) {
    std::lock_guard guard(hbm::S().lock);
    hbm::S().sound = soundData != nullptr && memBuf != nullptr;
}

void HBMDeleteSound() {
    std::lock_guard guard(hbm::S().lock);
    hbm::S().sound = false;
}

void HBMUpdateSound() {}

std::int32_t HBMCalc(const HBMControllerData* /*controller*/) {
    std::lock_guard guard(hbm::S().lock);
    if (!hbm::S().created) {
        return HBM_SELECT_NULL;
    }
    ++hbm::S().frames;
    const std::int32_t wait = hbm::S().overridden ? hbm::S().hostFrames : hbm::S().configFrames;
    // The count is raised before this test, so a wait of 60 answers on the 60th call after HBMInit
    // and a wait of 0 on the first. Once made, the choice is not replaced by a later SetAnswer.
    if (hbm::S().selected == HBM_SELECT_NULL && hbm::S().frames >= wait) {
        hbm::S().selected = hbm::S().overridden ? hbm::S().hostButton : hbm::S().configButton;
    }
    return hbm::S().selected;
}

std::int32_t HBMGetSelectBtnNum() {
    std::lock_guard guard(hbm::S().lock);
    return hbm::S().created ? hbm::S().selected : HBM_SELECT_NULL;
}

void HBMDraw() {
    std::lock_guard guard(hbm::S().lock);
    if (hbm::S().created) {
        ++hbm::S().draws;
    }
}

namespace Host::Hbm {

// The configuration's button and wait may stay: HBMCalc needs a created menu, and HBMCreate sets
// both anew.
void Reset() {
    std::lock_guard guard(hbm::S().lock);
    hbm::S().created = false;
    hbm::S().sound = false;
    hbm::S().adjust = false;
    hbm::S().region = 0;
    hbm::S().overridden = false;
    hbm::S().frames = 0;
    hbm::S().draws = 0;
    hbm::S().selected = HBM_SELECT_NULL;
}

void SetAnswer(const std::int32_t button, const std::int32_t frames) {
    std::lock_guard guard(hbm::S().lock);
    hbm::S().overridden = true;
    hbm::S().hostButton = button;
    hbm::S().hostFrames = frames;
}

bool IsCreated() {
    std::lock_guard guard(hbm::S().lock);
    return hbm::S().created;
}

bool IsSoundCreated() {
    std::lock_guard guard(hbm::S().lock);
    return hbm::S().sound;
}

bool AdjustFlag() {
    std::lock_guard guard(hbm::S().lock);
    return hbm::S().adjust;
}

std::int32_t Frames() {
    std::lock_guard guard(hbm::S().lock);
    return hbm::S().frames;
}

std::int32_t Draws() {
    std::lock_guard guard(hbm::S().lock);
    return hbm::S().draws;
}

std::int32_t Region() {
    std::lock_guard guard(hbm::S().lock);
    return hbm::S().region;
}

}  // namespace Host::Hbm
