/*
 * Builds a save image from a text description. WriteProfileImage cuts the text into lines, and
 * Changes applies a line to the manager's default profile as soon as it is read. Lines starting
 * with set or corrupt name bytes of an image that does not exist yet, so they are queued. Once the
 * last line is read the profile is serialised, the set bytes go in, the checksum is made again,
 * and the corrupt bytes go in last. The first line that fails ends the run with its number and
 * reason.
 */
#include "tools/formats/profile_writer.h"

#include <strings.h>

#include <sstream>
#include <utility>

#include "foundation/streams/memory_output_stream.h"
#include "save/profile/profile_manager.h"

namespace Tools {

namespace {

constexpr std::size_t kImageSize = 8192;

// Works on the profile by reference, so the profile must outlive it. A line that fails part way
// can leave its earlier fields changed; WriteProfileImage then gives up the whole profile.
class Changes {
public:
    explicit Changes(cVantorProfile& profile) : mProfile(profile) {}

    // False with a reason for a line it cannot apply.
    bool Apply(std::istringstream& line, const std::string& word, std::string& why) {
        if (word == "options") {
            return Number(line, mProfile.mOptions.mFlags, why);
        }
        if (word == "stamp") {
            std::int32_t property = 0, theme = 0;
            if (!Number(line, property, why) || !Number(line, theme, why)) {
                return false;
            }
            return mProfile.mMetaGame.SetStamp(property, theme, 0) || Fail(why, "stamp held already or passport full");
        }
        if (word == "passport") {
            return Number(line, mProfile.mMetaGame.mLastViewedPassportLevel, why) &&
                   Number(line, mProfile.mMetaGame.mUsedPassport, why);
        }
        if (word == "unlocked") {
            return Number(line, mProfile.mMetaGame.mn16UnlockedMinigames, why);
        }
        if (word == "popups") {
            return Number(line, mProfile.mMetaGame.mbfShownPopups.low, why) &&
                   Number(line, mProfile.mMetaGame.mbfShownPopups.high, why);
        }
        // The classic slot has no mini-game order, so it passes null and its rotation line ends as
        // an unknown slot field.
        if (word == "classic") {
            return Slot(line, mProfile.mClassicGameSlot.mFlags, mProfile.mClassicGameSlot.mLoadData, nullptr, why);
        }
        for (int n = 0; n < 3; ++n) {
            if (word == "quick" + std::to_string(n)) {
                cVantorProfile::QuickPlayGameSlot& slot = mProfile.mQuickPlayGameSlots[n];
                return Slot(line, slot.mFlags, slot.mLoadData, &slot.mMiniGameData, why);
            }
        }
        return Fail(why, "unknown word " + word);
    }

private:
    template <class T>
    static bool Number(std::istringstream& line, T& out, std::string& why) {
        // Read as a long long because extraction into a one-byte T would take a character, not a
        // number.
        long long value = 0;
        if (!(line >> value)) {
            return Fail(why, "a number is missing");
        }
        // The field is written only after a good read, so a missing number leaves it as it was.
        out = static_cast<T>(value);
        return true;
    }
    static bool Fail(std::string& why, std::string text) {
        why = std::move(text);
        return false;
    }

    bool Slot(std::istringstream& line, std::uint32_t& flags, cVantorProfile::LoadData& data,
              cVantorProfile::MiniGameData* rotation, std::string& why) {
        std::string what;
        line >> what;
        if (what == "flags") {
            return Number(line, flags, why);
        }
        if (what == "controller") {
            return Number(line, data.mControllerMode, why);
        }
        if (what == "theme") {
            std::string name;
            line >> name;
            data.SetTheme(name.c_str());
            // The name is read back and compared without regard to case, which is how an unknown
            // theme is noticed.
            return strcasecmp(name.c_str(), data.GetThemeName()) == 0 || Fail(why, "unknown theme " + name);
        }
        if (what == "seat") {
            std::int32_t seat = 0;
            // The range is checked before seat indexes the arrays below. A missing number gets
            // this message too, in place of the one from Number.
            if (!Number(line, seat, why) || seat < 0 || seat >= cVantorProfile::LoadData::kNumSeats) {
                return Fail(why, "seat 0 to 3");
            }
            if (!Number(line, data.mPlayerTypes[seat], why) || !Number(line, data.mPlayerTokenID[seat], why)) {
                return false;
            }
            std::string name;
            // Skipping the blanks first and then taking the rest of the line lets a name hold
            // spaces. With nothing left the name is empty and is set as such.
            std::getline(line >> std::ws, name);
            const std::u16string wide(name.begin(), name.end());  // names in the description are plain ASCII
            data.SetPlayerName(seat, wide.c_str());
            return true;
        }
        if (what == "rotation" && rotation != nullptr) {
            // Every entry of the order must be given before the index; a short line fails at the
            // first one missing.
            for (std::int32_t& game : rotation->m_MiniGamePlayOrder) {
                if (!Number(line, game, why)) {
                    return false;
                }
            }
            return Number(line, rotation->m_CurrentMiniGameIndex, why);
        }
        return Fail(why, "unknown slot field " + what);
    }

    cVantorProfile& mProfile;
};

bool ByteChange(std::istringstream& line, std::vector<std::pair<std::size_t, std::uint8_t>>& out, std::string& why) {
    long long offset = -1, value = -1;
    // Compared as signed 64-bit values, so negative numbers are refused before the casts below.
    // Offset 8191 is the last one taken.
    if (!(line >> offset >> value) || offset < 0 || offset >= static_cast<long long>(kImageSize) || value < 0 ||
        value > 255) {
        why = "an offset below 8192 and a byte value are needed";
        return false;
    }
    out.emplace_back(static_cast<std::size_t>(offset), static_cast<std::uint8_t>(value));
    return true;
}

}  // namespace

bool WriteProfileImage(const std::string& description, std::vector<std::uint8_t>& image, std::string& error) {
    cVantorProfileManager manager;
    manager.SetDefaults();
    // Changes writes into the manager's own slot, which is what Serialise puts out later.
    Changes changes(manager.GetSlot());
    std::vector<std::pair<std::size_t, std::uint8_t>> before, after;
    std::istringstream text(description);
    std::string raw;
    // Blank and comment lines are counted too, so the number in an error matches the text.
    for (int number = 1; std::getline(text, raw); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line. The cut comes first, so
        // a player name cannot hold a '#'.
        std::istringstream line(raw.substr(0, raw.find('#')));
        std::string word, why;
        if (!(line >> word)) {
            continue;
        }
        const bool ok = word == "set"       ? ByteChange(line, before, why)
                        : word == "corrupt" ? ByteChange(line, after, why)
                                            : changes.Apply(line, word, why);
        if (!ok) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    // The buffer gets its full size before the stream takes its pointer and must not be resized
    // after that. Bytes the writer leaves alone stay 0. A bad line returns above, with the
    // caller's image untouched.
    image.assign(kImageSize, 0);
    MemoryOutputStream out(image.data(), static_cast<long>(image.size()));
    if (!manager.Serialise(out)) {
        error = "the profile does not fit its image";
        return false;
    }
    if (!before.empty()) {
        // Applied in the order given, so the later of two changes to one offset wins.
        for (const auto& [offset, value] : before) {
            image[offset] = value;
        }
        const cVantorProfile& profile = manager.GetSlot();
        // The sum covers byte 8 to the end. A set at offsets 0 to 3 is therefore overwritten
        // below, and one at 4 to 7 stays but does not alter the sum.
        const std::uint32_t sum = profile.MakeCheckSum(image.data() + 8, kImageSize - 8);
        for (int i = 0; i < 4; ++i) {
            // Highest byte first: a sum of 0x01020304 is stored as 01 02 03 04.
            image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (24 - 8 * i));
        }
    }
    // The sum is not made again after this, so a byte changed from offset 8 on differs from what
    // was summed.
    for (const auto& [offset, value] : after) {
        image[offset] = value;
    }
    return true;
}

}  // namespace Tools
