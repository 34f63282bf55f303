/*
 * Builds a binary package from a text description in one pass over its lines. WriteFng tells
 * chunk, closing brace, tag and plain value lines apart, while ParseId and ParseValues append
 * bytes to the one output buffer. A size is unknown when its chunk or tag begins, so a zero field
 * is written and patched once the contents are in. The offsets of open chunks' size fields form a
 * stack, which lets chunks nest. An error discards the whole output.
 */
#include "tools/formats/fng_writer.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tools/formats/byte_put.h"

namespace Tools {
namespace {

// An identifier with \xNN escapes, which must come to exactly length bytes.
bool ParseId(const std::string& text, std::size_t length, std::vector<std::uint8_t>& out) {
    // Built aside so that out stays untouched when the length is wrong. \x41BCD gives the four
    // bytes of ABCD. A blank in an id has to be written \x20, since the caller splits the line on
    // whitespace.
    std::vector<std::uint8_t> id;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            id.push_back(static_cast<std::uint8_t>(std::strtoul(text.substr(i + 2, 2).c_str(), nullptr, 16)));
            i += 3;
        } else {
            id.push_back(static_cast<std::uint8_t>(text[i]));
        }
    }
    if (id.size() != length) {
        return false;
    }
    out.insert(out.end(), id.begin(), id.end());
    return true;
}

// A quoted text from the stream, with \" \\ \n \r and \xNN escapes.
bool ParseQuoted(std::istringstream& in, std::string& out) {
    in >> std::ws;
    if (in.get() != '"') {
        return false;
    }
    out.clear();
    for (int c = in.get(); c != EOF; c = in.get()) {
        if (c == '"') {
            return true;
        }
        if (c == '\\') {
            const int e = in.get();
            if (e == 'n') {
                out += '\n';
            } else if (e == 'r') {
                out += '\r';
            } else if (e == 'x') {
                // Elements in braces are evaluated left to right, so the first digit read is the
                // high one.
                char hex[3] = {static_cast<char>(in.get()), static_cast<char>(in.get()), 0};
                out += static_cast<char>(std::strtoul(hex, nullptr, 16));
            } else {
                out += static_cast<char>(e);
            }
            continue;
        }
        out += static_cast<char>(c);
    }
    return false;
}

// Appends kind and value pairs until the line ends or a kind starts with '#'; a '#' inside quoted
// text is kept. On false, out may already hold part of the line, and WriteFng then drops the
// buffer.
bool ParseValues(std::istringstream& in, std::vector<std::uint8_t>& out, std::string& error) {
    std::string kind;
    while (in >> kind) {
        if (kind[0] == '#') {
            break;
        }
        std::string text;
        if (kind == "str" || kind == "wstr" || kind == "bytes") {
            if (!ParseQuoted(in, text)) {
                error = "unterminated text after " + kind;
                return false;
            }
            if (kind == "str") {
                out.insert(out.end(), text.begin(), text.end());
                out.push_back(0);
            } else if (kind == "wstr") {
                for (const char c : text) {
                    // The unsigned cast keeps a byte such as 0xE9 at 0x00E9, where a signed char
                    // would extend to 0xFFE9. Each byte becomes one unit, without any decoding.
                    AppendLe(out, static_cast<unsigned char>(c), 2);
                }
                AppendLe(out, 0, 2);
            } else {
                for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
                    out.push_back(static_cast<std::uint8_t>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
                }
            }
            continue;
        }
        if (!(in >> text)) {
            error = "missing value after " + kind;
            return false;
        }
        char* end = nullptr;
        if (kind == "f32") {
            const float f = std::strtof(text.c_str(), &end);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            AppendLe(out, bits, 4);
        } else {
            const long long v = std::strtoll(text.c_str(), &end, 0);
            // Width 0 marks an unknown kind. The value has been read by now, so an unknown word
            // standing alone is reported as a missing value.
            const int bytes = kind == "u8" ? 1 : kind == "u16" ? 2 : (kind == "u32" || kind == "i32") ? 4 : 0;
            if (bytes == 0) {
                error = "unknown value kind " + kind;
                return false;
            }
            AppendLe(out, static_cast<std::uint64_t>(v), bytes);
        }
        // The whole word must be a number: 12 passes, 12ab stops at the a and fails.
        if (end == nullptr || *end != '\0') {
            error = "bad number " + text;
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> WriteFng(const std::string& description, std::string& error) {
    std::vector<std::uint8_t> out;
    std::vector<std::size_t> open;  // offsets of the open chunks' size fields
    std::istringstream lines(description);
    std::string line;
    int number = 0;
    const auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return std::vector<std::uint8_t>{};
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') {
            continue;
        }
        if (word == "chunk") {
            std::string id;
            std::string brace;
            if (!(in >> id >> brace) || brace != "{" || !ParseId(id, 4, out)) {
                return fail("expected: chunk <4-byte id> {");
            }
            open.push_back(out.size());
            AppendLe(out, 0, 4);
            // The rest of the line: values, and a closing brace for a chunk written on one line.
            std::string rest;
            std::getline(in, rest);
            // The brace closes the chunk only as the last non-blank character, so nothing may
            // follow it. In str "}" the last character is the quote, and the chunk stays open.
            const std::size_t last = rest.find_last_not_of(" \t");
            const bool closes = last != std::string::npos && rest[last] == '}';
            if (closes) {
                rest.erase(last);
            }
            std::istringstream values(rest);
            if (!ParseValues(values, out, error)) {
                return fail(error);
            }
            if (closes) {
                // Counts what follows the size field, nested chunks included. For chunk ABCD { u16
                // 1 } the field is at 4 and the output ends at 10, so the size is 10 - 4 - 4 = 2.
                PatchLe(out, open.back(), out.size() - open.back() - 4, 4);
                open.pop_back();
            }
        } else if (word == "}") {
            if (open.empty()) {
                return fail("} without a chunk");
            }
            PatchLe(out, open.back(), out.size() - open.back() - 4, 4);
            open.pop_back();
        } else if (word == "tag") {
            std::string id;
            if (!(in >> id) || !ParseId(id, 2, out)) {
                return fail("expected: tag <2-byte id> values");
            }
            const std::size_t sizeAt = out.size();
            AppendLe(out, 0, 2);
            if (!ParseValues(in, out, error)) {
                return fail(error);
            }
            // Leaves out the id and the size field, which has 16 bits and so sets the limit below.
            const std::size_t size = out.size() - sizeAt - 2;
            if (size > 0xFFFF) {
                return fail("tag larger than 65535 bytes");
            }
            PatchLe(out, sizeAt, size, 2);
        } else {
            // The first word is itself a value kind, so the line is read again from its start.
            std::istringstream values(line);
            if (!ParseValues(values, out, error)) {
                return fail(error);
            }
        }
    }
    if (!open.empty()) {
        number = 0;
        return fail("a chunk is left open");
    }
    return out;
}

}  // namespace Tools
