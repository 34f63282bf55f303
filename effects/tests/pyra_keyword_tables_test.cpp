// The keyword tables of the effect text form: every table well formed and hashed before main, byte order
// converted once per member, and the vocabulary's odd corners kept as files spell them.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "effects/gropers/groper_keyword_tables.h"
#include "effects/pyra_runtime/pyra_image.h"
#include "effects/pyra_runtime/pyra_keyword_tables.h"
#include "foundation/hash/elf_hash.h"

namespace PyraKeywordTablesTests {

// Walks the table up to the entry of type None, which ends it and is left out; a table without
// that entry would be read past its end. The pointers lead into the table itself, so a test can
// compare them with what a lookup returns.
std::vector<const sPyraMemberToken*> Tokens(const cPyraTokenTable& table) {
    std::vector<const sPyraMemberToken*> tokens;
    for (const sPyraMemberToken* t = table.mpTokens; t->mType != ePyraMember::None; ++t) {
        tokens.push_back(t);
    }
    return tokens;
}

// Runs one line of text through the parser and lets the table write the members it names into the
// record. The record arrives untyped, so the caller must pass the type whose offsets the table
// holds.
std::uint32_t Load(const cPyraTokenTable& table, const std::string& line, void* record) {
    cPyraArgsParser parser;
    (void)parser.BuildArgs(line.c_str(), 0, static_cast<std::uint32_t>(line.size()));
    table.MemberBuild(parser, record);
    return 0;
}

// The effect tables and the material tables, which their own start-up step hashes.
std::vector<sPyraNamedTokenTable> AllTokenTables() {
    // Both counts are filled in by the calls below, so the ranges can only be built after them.
    std::uint32_t effects = 0;
    std::uint32_t gropers = 0;
    const sPyraNamedTokenTable* const e = PyraTokenTables(&effects);
    const sPyraNamedTokenTable* const g = GroperTokenTables(&gropers);
    std::vector<sPyraNamedTokenTable> all(e, e + effects);
    all.insert(all.end(), g, g + gropers);
    return all;
}

std::vector<cKeyStringTable*> AllKeyTables() {
    std::uint32_t effects = 0;
    std::uint32_t gropers = 0;
    cKeyStringTable* const* const e = PyraKeyStringTables(&effects);
    cKeyStringTable* const* const g = GroperKeyStringTables(&gropers);
    std::vector<cKeyStringTable*> all(e, e + effects);
    all.insert(all.end(), g, g + gropers);
    return all;
}

// Builds the value from single bytes, so it comes out the same whatever the host's byte order: 0,
// 0, 0, 2 gives 2.
std::uint32_t BeWord(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

TEST(PyraKeywordTables, EveryTableIsHashedBeforeMainAndFitsItsRecord) {
    const std::vector<sPyraNamedTokenTable> tables = AllTokenTables();
    // The exact count makes a table added to or dropped from either list show up here; the loop
    // alone would pass over fewer tables without complaint.
    ASSERT_EQ(tables.size(), 32u);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        std::set<std::string> keywords;
        for (const sPyraMemberToken* token : Tokens(*tables[i].mpTable)) {
            SCOPED_TRACE(std::string(tables[i].mpName) + " " + token->mpString);
            EXPECT_EQ(token->mHash, ELFHASH::BuildHash(token->mpString, 0));
            EXPECT_TRUE(keywords.insert(token->mpString).second) << "keyword twice";
            // A flag keyword names bits within a 32-bit word, so the whole word has to fit in the
            // record. A member may end exactly at the record's end.
            const std::uint32_t size = token->mType == ePyraMember::Flag ? 4 : token->GetSize();
            EXPECT_LE(token->mOffset + size, tables[i].mRecordSize);
            // The lookup has to return this very entry, not merely one with an equal name, so a
            // hash that leads to another entry fails.
            EXPECT_EQ(tables[i].mpTable->GetpToken(token->mpString), token);
        }
    }
    const std::vector<cKeyStringTable*> keys = AllKeyTables();
    ASSERT_EQ(keys.size(), 33u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (std::uint32_t k = 0; k < keys[i]->mCount; ++k) {
            const sKeyString& entry = keys[i]->mpData[k];
            EXPECT_EQ(entry.mHash, ELFHASH::BuildHash(entry.mpString, 0)) << i << " " << entry.mpString;
            EXPECT_EQ(keys[i]->GetKey(entry.mpString), entry.mKey) << entry.mpString;
        }
    }
    // The loops above compare the tables with themselves; these two fixed numbers also catch keys
    // that have shifted as a whole.
    EXPECT_EQ(gPyraChunkTypeTable.GetKey("groper_state"), 25u);
    EXPECT_EQ(gPyraMemberTypeNameTable.GetKey("vector"), 15u);
}

// Over a record of distinct bytes, every member named by a table reads, after the conversion, as its
// big-endian value did before; flag words shared by many keywords are turned exactly once, and bytes no
// member covers stay as they were.
TEST(PyraKeywordTables, EndianTwiddleTurnsEveryMemberOnce) {
    const std::vector<sPyraNamedTokenTable> tables = AllTokenTables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].mpName);
        std::vector<std::uint8_t> before(tables[i].mRecordSize);
        for (std::size_t b = 0; b < before.size(); ++b) {
            // Multiplying by 7 gives 1, 8, 15, 22 for the first four bytes. Neighbours always
            // differ, so a word left unturned or turned twice cannot pass for a turned one; values
            // repeat only after 256 bytes.
            before[b] = static_cast<std::uint8_t>(b * 7 + 1);
        }
        std::vector<std::uint8_t> after = before;
        tables[i].mpTable->EndianTwiddle(after.data());
        std::vector<bool> covered(before.size());
        for (const sPyraMemberToken* token : Tokens(*tables[i].mpTable)) {
            const std::uint32_t size = token->mType == ePyraMember::Flag ? 4 : token->GetSize();
            // Members wider than one unit, such as vectors, are turned component by component, so
            // they are checked in steps of 4. A member smaller than its unit fails the loop's size
            // test, stays uncovered and must therefore come through unchanged.
            const std::uint32_t unit = token->mType == ePyraMember::U16 || token->mType == ePyraMember::S16 ? 2 : 4;
            for (std::uint32_t at = token->mOffset; size >= unit && at < token->mOffset + size; at += unit) {
                // Cleared first because a 16-bit member fills only two of the four bytes; on a
                // little-endian host those are the low half, which matches how the expected value
                // is built.
                std::uint32_t native = 0;
                std::memcpy(&native, &after[at], unit);
                const std::uint32_t big =
                    unit == 2 ? (std::uint32_t{before[at]} << 8) | before[at + 1] : BeWord(&before[at]);
                EXPECT_EQ(native, big) << token->mpString << " at " << at;
                for (std::uint32_t b = 0; b < unit; ++b) {
                    covered[at + b] = true;
                }
            }
        }
        for (std::size_t b = 0; b < before.size(); ++b) {
            if (!covered[b]) {
                EXPECT_EQ(after[b], before[b]) << "byte " << b;
            }
        }
    }
    gPyraParticleParserDesTokenTable.EndianTwiddle(nullptr);  // ignored
}

TEST(PyraKeywordTables, NamesAreReadAsFilesSpellThem) {
    Pyra::Bin::cParticleWaveForm wave{};
    Load(gPyraParticleParserWaveTokenTable, "TYPE = sin", &wave);
    EXPECT_EQ(wave.mType.Get(), 6u);
    // The record still holds 6 from the load before, so reading 0 shows that this spelling was
    // written as 0 and not skipped. The geometry table below gives the same word the number 4.
    Load(gPyraParticleParserWaveTokenTable, "TYPE = SAWTOOTH", &wave);
    EXPECT_EQ(wave.mType.Get(), 0u);

    Pyra::Bin::cPyraGeomDescriptor geom{};
    Load(gPyraGeomParserDesTokenTable, "POS_WAVEX_TYPE = SAWTOOTH", &geom);
    EXPECT_EQ(geom.mPos.mWaveFormX.mType.Get(), 4u);
    // The spelling with the extra underscore is tried first, while the member is still zero, to
    // show that it sets nothing. The next load uses the keyword the table does know.
    Load(gPyraGeomParserDesTokenTable, "ROT_WAVEY_CLAMP_MIN = 2.5", &geom);
    EXPECT_EQ(geom.mRot.mWaveFormY.mClampMin.Get(), 0.0f);
    Load(gPyraGeomParserDesTokenTable, "ROT_WAVEY_CLAMPMIN = 2.5", &geom);
    EXPECT_EQ(geom.mRot.mWaveFormY.mClampMin.Get(), 2.5f);
    Load(gPyraGeomParserDesTokenTable, "SCALE_VEL_VARIANCE = 1 2 3", &geom);
    EXPECT_EQ(geom.mScale.mVelVariance.y.Get(), 2.0f);

    // Raw bytes stand in for the record, and the word at offset 12 is read as big-endian because
    // loading stores members in the file's byte order. The misspelt name gives 2 and the correct
    // one 0.
    std::uint8_t tint[40] = {};
    Load(gPyraPostProPluginTextureTintTokenTable, "TINTTYPE = PROCEDRUAL", tint);
    EXPECT_EQ(BeWord(tint + 12), 2u);
    Load(gPyraPostProPluginTextureTintTokenTable, "TINTTYPE = PROCEDURAL", tint);
    EXPECT_EQ(BeWord(tint + 12), 0u);

    Pyra::Bin::cPyraLightBehaviour light{};
    Load(gPyraLightBehaviourTokenTable, "BASE = 0.75", &light);
    EXPECT_EQ(light.mRGBAWave.mBase.Get(), 0.75f);

    std::uint8_t shake[400] = {};
    Load(gPyraPostProPluginCameraShakeTokenTable, "ROT_WAVEZ_PHASE_VARIANCE = 1.5", shake);
    // The offset works out as 60 + 280 + 36 = 376, so the float ends at byte 380, within the 400
    // reserved.
    EXPECT_EQ(std::bit_cast<float>(BeWord(shake + 60 + 5 * 56 + 36)), 1.5f);

    EXPECT_EQ(PyraGeomPluginTokenTable("sphere"), &gPyraGeomPluginSphereTokenTable);
    EXPECT_EQ(PyraPostProPluginTokenTable("Bloom"), &gPyraPostProPluginBloomTokenTable);
    EXPECT_EQ(PyraGeomPluginTokenTable("Torus"), nullptr);
    // A known chunk type may have no member table of its own and then gives null, just as an
    // unknown plug-in name does. Others share one, as WAVEFORM_Z does with the particle wave.
    EXPECT_EQ(PyraChunkTypeTokenTable(gPyraChunkTypeTable.GetKey("GEOM_BEHAVIOUR")), nullptr);
    EXPECT_EQ(PyraChunkTypeTokenTable(gPyraChunkTypeTable.GetKey("WAVEFORM_Z")), &gPyraParticleParserWaveTokenTable);

    EXPECT_STREQ(gPyraParticleWaveTypeTokenTable.GetpString(0), "null");
    for (const cKeyStringTable* table :
         {&gPyraLightBehaviourWaveTypeTokenTable, &gPyraLightPostProPluginCameraShakeWaveTypeTokenTable,
          &gPyraGeomWaveTypeTokenTable}) {
        EXPECT_STREQ(table->GetpString(0), "NONE");
    }
}

}  // namespace PyraKeywordTablesTests
