/*
 * Converts the text description of one entity into an EntitySource, and an EntitySource into the
 * binary asset. ParseEntitySource splits the text into statements and passes attribute lines to
 * ParseAttribute. WriteEntityAsset writes header, attributes and plug-in blocks in one forward
 * pass; offsets not known yet go in as zero and are noted in a PendingPointer list that
 * AppendAttribute also fills. Once the reference records are in place, that list is walked to add
 * the strings, patch the offsets and collect the fixup table that ends the asset.
 */
#include "tools/formats/entity_writer.h"

#include <bit>
#include <cstdlib>
#include <sstream>

#include "foundation/hash/elf_hash.h"
#include "tools/formats/byte_put.h"
#include "tools/formats/stream_image_writer.h"

namespace Tools {

namespace {

constexpr std::uint32_t kMagic = 0x66600001u;
constexpr std::uint32_t kRecordSize = 20;

// A 4-byte field written as zero and filled in after the reference records. A record of 0 or more
// picks a reference record and text is ignored; -1 picks text. The signed 64-bit type holds any
// 32-bit index without it turning negative.
struct PendingPointer {
    std::size_t field;         // where the offset goes
    std::string text;          // a string to place, or
    std::int64_t record = -1;  // a reference record
};

// Writes the name hash, the payload size in bytes and the payload. The size counts neither the
// hash nor itself: a U32 attribute takes 12 bytes with size 4, a Refs one 16 bytes with size 8. A
// pointer entry is pushed just before its zero word, while out.size() is still that word's offset.
void AppendAttribute(std::vector<std::uint8_t>& out, const EntityAttribute& attribute,
                     std::vector<PendingPointer>& pointers) {
    AppendBe(out, ELFHASH::BuildHash(attribute.name.c_str()), 4);
    switch (attribute.kind) {
        case EntityAttribute::Kind::U32:
            AppendBe(out, 4, 4);
            AppendBe(out, attribute.words[0], 4);
            break;
        case EntityAttribute::Kind::F32:
            AppendBe(out, 4, 4);
            AppendBe(out, std::bit_cast<std::uint32_t>(attribute.number), 4);
            break;
        case EntityAttribute::Kind::String:
            AppendBe(out, 4, 4);
            pointers.push_back({out.size(), attribute.text});
            AppendBe(out, 0, 4);
            break;
        case EntityAttribute::Kind::Refs:
            AppendBe(out, 8, 4);
            AppendBe(out, attribute.words[1], 4);
            pointers.push_back({out.size(), {}, attribute.words[0]});
            AppendBe(out, 0, 4);
            break;
        case EntityAttribute::Kind::Words:
            AppendBe(out, 16, 4);
            for (const std::uint32_t word : attribute.words) {
                AppendBe(out, word, 4);
            }
            break;
    }
}

void Align4(std::vector<std::uint8_t>& out) {
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
}

}  // namespace

// Offsets count from the start of the asset. For the name "box" with no attributes, plug-ins or
// references, the matrix ends at 96 and the two zero counts at 104; the name fills 104 to 107, the
// fixup offset is 108 and the table holds the single value 24, 112 bytes in all.
std::vector<std::uint8_t> WriteEntityAsset(const EntitySource& source) {
    std::vector<std::uint8_t> out;
    std::vector<PendingPointer> pointers;
    AppendBe(out, kMagic, 4);
    AppendBe(out, 0, 4);  // fixup count and offset, patched at the end
    AppendBe(out, 0, 4);
    AppendBe(out, source.references.size(), 4);
    AppendBe(out, 0, 4);  // reference table offset
    AppendBe(out, 0, 4);  // reserved
    // Six words precede this field, hence 24. Being first in the list also puts the entity name
    // ahead of the attribute strings.
    pointers.push_back({24, source.name});
    AppendBe(out, 0, 4);
    AppendBe(out, ELFHASH::BuildHash(source.className.c_str()), 4);
    for (const float element : source.matrix) {
        AppendBe(out, std::bit_cast<std::uint32_t>(element), 4);
    }
    AppendBe(out, source.attributes.size(), 4);
    for (const EntityAttribute& attribute : source.attributes) {
        AppendAttribute(out, attribute, pointers);
    }
    AppendBe(out, source.plugins.size(), 4);
    for (const EntityPluginBlock& block : source.plugins) {
        AppendBe(out, block.index, 4);
        AppendBe(out, ELFHASH::BuildHash(block.type.c_str()), 4);
        AppendBe(out, block.attributes.size(), 4);
        for (const EntityAttribute& attribute : block.attributes) {
            AppendAttribute(out, attribute, pointers);
        }
    }
    Align4(out);
    const std::size_t references = out.size();
    // An empty table gets offset 0, not the place where it would stand. This field is patched
    // directly and has no entry in the fixup table.
    PatchBe(out, 16, source.references.empty() ? 0 : references, 4);
    for (const std::string& name : source.references) {
        AppendBe(out, ELFHASH::BuildHash(name.c_str()), 4);
        out.resize(out.size() + kRecordSize - 4, 0);
    }
    std::vector<std::uint32_t> fixups;
    for (const PendingPointer& pointer : pointers) {
        std::size_t target = 0;
        if (pointer.record >= 0) {
            target = references + static_cast<std::size_t>(pointer.record) * kRecordSize;
        } else {
            target = out.size();
            out.insert(out.end(), pointer.text.begin(), pointer.text.end());
            out.push_back(0);
        }
        PatchBe(out, pointer.field, target, 4);
        fixups.push_back(static_cast<std::uint32_t>(pointer.field));
    }
    // Strings can end at any byte, so the fixup words need padding before them; their offset is
    // taken after it.
    Align4(out);
    PatchBe(out, 4, fixups.size(), 4);
    PatchBe(out, 8, out.size(), 4);
    for (const std::uint32_t field : fixups) {
        AppendBe(out, field, 4);
    }
    return out;
}

namespace {

// A name is one word, or any text in double quotes (the engine's names may hold spaces).
bool ReadAttributeName(std::istringstream& line, std::string& name) {
    if (!(line >> std::ws) || line.peek() != '"') {
        return static_cast<bool>(line >> name);
    }
    // Drops the opening quote. If no closing quote follows, getline runs into the end of the line
    // and sets eof, which a quote standing as the last character does not.
    line.get();
    return static_cast<bool>(std::getline(line, name, '"')) && !line.eof() && !name.empty();
}

bool ParseAttribute(std::istringstream& line, EntityAttribute& attribute, std::string& error) {
    std::string kind;
    if (!ReadAttributeName(line, attribute.name) || !(line >> kind)) {
        error = "attr needs a name and a kind";
        return false;
    }
    bool ok = true;
    if (kind == "u32") {
        attribute.kind = EntityAttribute::Kind::U32;
        ok = static_cast<bool>(line >> attribute.words[0]);
    } else if (kind == "f32") {
        attribute.kind = EntityAttribute::Kind::F32;
        ok = static_cast<bool>(line >> attribute.number);
    } else if (kind == "string") {
        attribute.kind = EntityAttribute::Kind::String;
        // Takes the rest of the line, inner spaces included; a missing text is accepted as an
        // empty string.
        std::getline(line >> std::ws, attribute.text);
    } else if (kind == "refs") {
        attribute.kind = EntityAttribute::Kind::Refs;
        ok = static_cast<bool>(line >> attribute.words[0] >> attribute.words[1]);
    } else if (kind == "vec") {
        attribute.kind = EntityAttribute::Kind::Words;
        for (std::uint32_t& word : attribute.words) {
            float value = 0.0f;
            ok = ok && static_cast<bool>(line >> value);
            word = std::bit_cast<std::uint32_t>(value);
        }
    } else if (kind == "id") {
        attribute.kind = EntityAttribute::Kind::Words;
        for (std::uint32_t& word : attribute.words) {
            std::string value;
            ok = ok && static_cast<bool>(line >> value);
            // Base 0 lets the prefix choose the radix, so 16 and 0x10 give the same word; the u32
            // kind reads decimal.
            word = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        }
    } else if (kind == "model") {
        // A model is named by the hash of its asset's file name in the stream that holds it.
        attribute.kind = EntityAttribute::Kind::Words;
        std::string file;
        ok = static_cast<bool>(line >> file);
        attribute.words[0] = ok ? StreamImageWriter::NameHash(file) : 0;
    } else {
        error = "unknown attribute kind '" + kind + "'";
        return false;
    }
    if (!ok) {
        error = "attr " + attribute.name + ": bad value";
    }
    return ok;
}

}  // namespace

bool ParseEntitySource(std::string_view text, EntitySource& source, std::string& error) {
    source = EntitySource{};
    std::istringstream input{std::string(text)};
    std::string raw;
    int number = 0;
    EntityPluginBlock* block = nullptr;
    while (std::getline(input, raw)) {
        ++number;
        const std::size_t hash = raw.find('#');
        // Without a '#', hash is npos and substr keeps the whole line. The cut comes before quotes
        // are looked at, so neither names nor string texts can hold a '#'.
        std::istringstream line(raw.substr(0, hash));
        std::string word;
        if (!(line >> word)) {
            continue;
        }
        bool ok = true;
        if (word == "entity") {
            ok = static_cast<bool>(line >> source.name);
        } else if (word == "class") {
            ok = static_cast<bool>(line >> source.className);
        } else if (word == "position") {
            // Sets only the translation in the fourth row: position after matrix moves that
            // matrix, while matrix after position replaces it.
            ok = static_cast<bool>(line >> source.matrix[12] >> source.matrix[13] >> source.matrix[14]);
        } else if (word == "matrix") {
            for (float& element : source.matrix) {
                ok = ok && static_cast<bool>(line >> element);
            }
        } else if (word == "ref") {
            std::string name;
            ok = static_cast<bool>(line >> name);
            source.references.push_back(name);
        } else if (word == "plugin") {
            EntityPluginBlock next;
            ok = static_cast<bool>(line >> next.type >> next.index);
            source.plugins.push_back(std::move(next));
            // push_back may move the blocks, so the pointer is renewed each time one is added. It
            // is null until the first plugin statement, and no statement resets it, so the
            // entity's own attributes must come before any plug-in.
            block = &source.plugins.back();
        } else if (word == "attr") {
            EntityAttribute attribute;
            if (!ParseAttribute(line, attribute, error)) {
                error = "line " + std::to_string(number) + ": " + error;
                return false;
            }
            (block != nullptr ? block->attributes : source.attributes).push_back(std::move(attribute));
        } else {
            error = "line " + std::to_string(number) + ": unknown statement '" + word + "'";
            return false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": malformed '" + word + "'";
            return false;
        }
    }
    // Statements may come in any order, so these two can be checked only at the end.
    if (source.name.empty() || source.className.empty()) {
        error = "an entity needs a name and a class";
        return false;
    }
    return true;
}

}  // namespace Tools
