/*
 * Turns a text description of a recording into the bytes of a VTS file, in two steps that meet in
 * VtsRecording. ParseVtsSource reads the text line by line, checks each value against its
 * variable's type and keeps it as a double; BuildVts then walks the recording in file order and
 * writes every value big-endian at its type's width. A double holds each 32-bit integer exactly,
 * so one value list serves all types. Both functions return false with a reason in error, and the
 * range checks are made only while parsing.
 */
#include "tools/formats/vts_writer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <span>

#include "foundation/strings/text_lines.h"
#include "tools/formats/byte_put.h"

namespace Tools {
namespace {

bool ParseType(std::string_view word, VtsType& type) {
    static constexpr struct {
        std::string_view name;
        VtsType type;
    } kTypes[] = {{"u8", VtsType::U8},   {"u16", VtsType::U16}, {"u32", VtsType::U32}, {"i8", VtsType::I8},
                  {"i16", VtsType::I16}, {"i32", VtsType::I32}, {"f32", VtsType::F32}};
    for (const auto& entry : kTypes) {
        if (entry.name == word) {
            type = entry.type;
            return true;
        }
    }
    return false;
}

// For the integer types a value must be whole and in range: 255 fits u8, while 256, -1 and 1.5 do
// not. NaN fails the floor comparison because it equals nothing, and an infinity passes it but
// fails the range.
bool FitsType(VtsType type, double value) {
    if (type == VtsType::F32) {
        return std::isfinite(value);
    }
    if (value != std::floor(value)) {
        return false;
    }
    switch (type) {
        case VtsType::U8:
            return value >= 0 && value <= 0xFF;
        case VtsType::U16:
            return value >= 0 && value <= 0xFFFF;
        case VtsType::U32:
            return value >= 0 && value <= 0xFFFFFFFFu;
        case VtsType::I8:
            return value >= -128 && value <= 127;
        case VtsType::I16:
            return value >= -32768 && value <= 32767;
        case VtsType::I32:
            return value >= -2147483648.0 && value <= 2147483647.0;
        case VtsType::F32:
            break;
    }
    return true;
}

// The value must already satisfy FitsType, since converting a double beyond the integer's range is
// undefined.
void AppendValue(std::vector<std::uint8_t>& out, VtsType type, double value) {
    const std::uint32_t width = VtsTypeWidth(type);
    std::uint64_t bits = 0;
    if (type == VtsType::F32) {
        bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
    } else if (value < 0) {
        // A negative double may not be converted straight to an unsigned integer, so it goes
        // through int64. As i16, -2 becomes 0xFFFFFFFFFFFFFFFE, whose low two bytes FF FE are the
        // value's two's complement.
        bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    } else {
        bits = static_cast<std::uint64_t>(value);
    }
    AppendBe(out, bits, static_cast<int>(width));
}

// The whole word must be consumed, so "12x" is refused, as are a sign and a number beyond 32 bits.
bool ParseUnsigned(std::string_view word, std::uint32_t& value) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

// from_chars ignores the locale and accepts exponents, so "1e3" is 1000 and fits u16. It also
// accepts "inf" and "nan", which FitsType turns away afterwards.
bool ParseValue(std::string_view word, double& value) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

bool ParseValues(std::span<const std::string_view> words, VtsType type, std::vector<double>& values,
                 std::string& error) {
    for (const std::string_view word : words) {
        double value = 0;
        if (!ParseValue(word, value) || !FitsType(type, value)) {
            error = "'" + std::string(word) + "' is no value of the variable's type";
            return false;
        }
        values.push_back(value);
    }
    return true;
}

}  // namespace

std::uint32_t VtsTypeWidth(VtsType type) {
    switch (type) {
        case VtsType::U8:
        case VtsType::I8:
            return 1;
        case VtsType::U16:
        case VtsType::I16:
            return 2;
        case VtsType::U32:
        case VtsType::I32:
        case VtsType::F32:
            return 4;
    }
    return 1;
}

// A recording of 2 frames with one u16 header value and one u8 column of 3 elements gives 12 + 4 +
// 2 + 6 = 24 bytes. Values are not checked against their types here, so a recording built without
// the parser must keep to FitsType itself. After a false return, out holds only the part written
// so far.
bool BuildVts(const VtsRecording& recording, std::vector<std::uint8_t>& out, std::string& error) {
    out.assign(12, 0);
    AppendBe(out, recording.frames, 4);
    for (const VtsVariable& variable : recording.header) {
        for (const double value : variable.values) {
            AppendValue(out, variable.type, value);
        }
    }
    for (std::size_t c = 0; c < recording.columns.size(); ++c) {
        const VtsVariable& column = recording.columns[c];
        // The frame count is widened before multiplying because a 32-bit product could wrap and
        // match a wrong size.
        if (column.values.size() != static_cast<std::size_t>(recording.frames) * column.elements) {
            error = "column " + std::to_string(c) + " holds " + std::to_string(column.values.size()) + " values, not " +
                    std::to_string(recording.frames) + " frames of " + std::to_string(column.elements);
            return false;
        }
        for (const double value : column.values) {
            AppendValue(out, column.type, value);
        }
    }
    return true;
}

bool ParseVtsSource(std::string_view text, VtsRecording& recording, std::string& error) {
    recording = VtsRecording{};
    bool haveFrames = false;
    std::size_t lineNumber = 0;
    // The reason may be error itself, as after ParseValues; the new text is complete before it is
    // assigned, so the aliasing does no harm.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline. Without the npos case, end + 1 would wrap to 0 and the
        // same line would be read for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const std::vector<std::string_view> words = KRELL::SplitWords(line);
        if (words.empty()) {
            continue;
        }
        const std::string_view key = words[0];
        if (key == "frames") {
            if (haveFrames || words.size() != 2 || !ParseUnsigned(words[1], recording.frames)) {
                return fail("'frames' takes one count and comes once");
            }
            haveFrames = true;
            continue;
        }
        // The count has to be known first because each frame line below is checked against it.
        if (!haveFrames) {
            return fail("'frames' must come first");
        }
        if (key == "header") {
            VtsVariable variable;
            if (words.size() < 3 || !ParseType(words[1], variable.type)) {
                return fail("'header' takes a type and its values");
            }
            if (!ParseValues(std::span(words).subspan(2), variable.type, variable.values, error)) {
                return fail(error);
            }
            recording.header.push_back(std::move(variable));
        } else if (key == "column") {
            VtsVariable variable;
            // Refusing zero elements here also keeps the divisions by column.elements below valid.
            if (words.size() != 3 || !ParseType(words[1], variable.type) ||
                !ParseUnsigned(words[2], variable.elements) || variable.elements == 0 || variable.elements > 64) {
                return fail("'column' takes a type and an element count from 1 to 64");
            }
            recording.columns.push_back(std::move(variable));
        } else {
            // Any other first word is taken as the start of a frame, so a misspelt keyword is
            // reported as a wrong value count or a bad value. Frames go to the latest column only;
            // an earlier one cannot be resumed.
            if (recording.columns.empty()) {
                return fail("frame values before any 'column'");
            }
            VtsVariable& column = recording.columns.back();
            std::uint32_t repeat = 1;
            std::span<const std::string_view> values(words);
            if (key == "repeat") {
                if (words.size() < 2 || !ParseUnsigned(words[1], repeat)) {
                    return fail("'repeat' takes a count and one frame's values");
                }
                values = values.subspan(2);
            }
            if (values.size() != column.elements) {
                return fail("a frame of this column has " + std::to_string(column.elements) + " values");
            }
            std::vector<double> frame;
            if (!ParseValues(values, column.type, frame, error)) {
                return fail(error);
            }
            // Checked before anything is added, so a huge repeat count cannot grow the list first.
            // With 'frames 10' and 8 frames held, 'repeat 3' would make 11 and is refused.
            if (column.values.size() / column.elements + repeat > recording.frames) {
                return fail("more frames than 'frames' says");
            }
            for (std::uint32_t k = 0; k < repeat; ++k) {
                column.values.insert(column.values.end(), frame.begin(), frame.end());
            }
        }
    }
    if (!haveFrames) {
        error = "no 'frames' line";
        return false;
    }
    // Too many frames were caught line by line; a column left short shows only once the text has
    // ended, so this error carries no line number.
    for (std::size_t c = 0; c < recording.columns.size(); ++c) {
        const VtsVariable& column = recording.columns[c];
        if (column.values.size() != static_cast<std::size_t>(recording.frames) * column.elements) {
            error = "column " + std::to_string(c) + " has " + std::to_string(column.values.size() / column.elements) +
                    " frames, not " + std::to_string(recording.frames);
            return false;
        }
    }
    return true;
}

}  // namespace Tools
