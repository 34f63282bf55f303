// The demo disc's recorded runs of the jail break and the truck race, replayed through each game's own
// rules as the tracker feeds them: the recorded frames, then the last one held. A run is kept only up to
// its last change of input, so the held frame must carry it through: every cell escapes within the time
// limit and every truck crosses the line without running into anything once its recording has ended,
// no two of one wealth escaping or crossing in the same update.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "game/minigames/advancetogo/advancetogo_rules.h"
#include "game/minigames/getoutofjail/getoutofjail_rules.h"
#include "tools/formats/vts_writer.h"

namespace {

constexpr const char* kRecordedRunWealths[4] = {"Richest", "Rich", "Average", "Poor"};
constexpr int kRecordedRunUpdatesPerSecond = 20;

bool ReadRecordedRun(const std::string& folder, const std::string& name, Tools::VtsRecording& recording,
                     std::string& error) {
    std::ifstream in("data/demo/minigames/" + folder + "/" + name + ".vts.txt");
    std::stringstream text;
    text << in.rdbuf();
    return Tools::ParseVtsSource(text.str(), recording, error);
}

// Column c's value on update f: the recorded frame, or the last one once the recording has ended.
float HeldValue(const Tools::VtsRecording& recording, const std::size_t column, const std::uint32_t update) {
    const std::vector<double>& values = recording.columns[column].values;
    return static_cast<float>(values[std::min<std::size_t>(update, values.size() - 1)]);
}

TEST(RecordedRuns, EveryJailBreakEscapesWithinTheTimeLimit) {
    for (std::int32_t wealth = 0; wealth < 4; ++wealth) {
        std::set<std::uint32_t> escapes;  // equally wealthy computers never escape in the same update
        for (int k = 0; k < 6; ++k) {
            const std::string name = std::string("GetOutOfJail_") + kRecordedRunWealths[wealth] + std::to_string(k);
            SCOPED_TRACE(name);
            Tools::VtsRecording run;
            std::string error;
            ASSERT_TRUE(ReadRecordedRun("getoutofjail", name, run, error)) << error;
            ASSERT_EQ(run.header.size(), 12u);
            ASSERT_EQ(run.columns.size(), 3u);
            GetOutOfJail::cBarLayout layout;
            layout.mWealth = static_cast<std::int32_t>(run.header[0].values[0]);
            layout.mBarsToFile = static_cast<std::int32_t>(run.header[1].values[0]);
            layout.mVerticalBars = static_cast<std::int32_t>(run.header[2].values[0]);
            layout.mHorizontalBars = static_cast<std::int32_t>(run.header[3].values[0]);
            for (int i = 0; i < GetOutOfJail::kMaxBars; ++i) {
                layout.mIsBarVertical[i] = static_cast<std::uint8_t>(run.header[4 + i].values[0]);
                layout.mBarID[i] = static_cast<std::int32_t>(run.header[10].values[i]);
                layout.mBarSpriteToUse[i] = static_cast<std::int32_t>(run.header[11].values[i]);
            }
            EXPECT_EQ(layout.mWealth, wealth);
            ASSERT_TRUE(GetOutOfJail::IsValidLayout(layout));

            GetOutOfJail::cSaw saw;
            saw.Start(layout);
            std::uint32_t update = 0;
            for (; update < 30 * kRecordedRunUpdatesPerSecond && !saw.mIsCompleted; ++update) {
                saw.Update(layout, GetOutOfJail::cSawInputs{HeldValue(run, 0, update), HeldValue(run, 1, update),
                                                            HeldValue(run, 2, update) != 0.0f});
            }
            EXPECT_TRUE(saw.mIsCompleted) << "still " << saw.SawingLeft(layout) << " to saw after 30 s";
            EXPECT_GT(update, run.frames) << "the held frame finishes the job";
            EXPECT_TRUE(escapes.insert(update).second) << "escapes on update " << update << " as another does";
        }
    }
}

TEST(RecordedRuns, EveryTruckCrossesAndTheHeldSteeringHitsNothing) {
    using namespace AdvanceToGo;
    for (std::int32_t wealth = 0; wealth < 4; ++wealth) {
        std::set<std::uint32_t> crossings;  // equally wealthy computers never cross in the same update
        for (int k = 0; k < 6; ++k) {
            const std::string name = std::string("AdvanceToGo_") + kRecordedRunWealths[wealth] + std::to_string(k);
            SCOPED_TRACE(name);
            Tools::VtsRecording run;
            std::string error;
            ASSERT_TRUE(ReadRecordedRun("advancetogo", name, run, error)) << error;
            ASSERT_EQ(run.header.size(), 1u + 2u * kNumRows);
            ASSERT_EQ(run.columns.size(), 1u);
            cObstacleRow rows[kNumRows];
            std::int32_t obstacles = 0;
            for (std::int32_t n = 0; n < kNumRows; ++n) {
                rows[n].m_ObstacleDist = static_cast<float>(run.header[1 + n].values[0]);
                for (std::int32_t lane = 0; lane < kNumLanes; ++lane) {
                    rows[n].m_ObstacleType[lane] = static_cast<std::int32_t>(run.header[1 + kNumRows + n].values[lane]);
                    obstacles += rows[n].m_ObstacleType[lane] != -1 ? 1 : 0;
                }
            }
            EXPECT_EQ(static_cast<std::int32_t>(run.header[0].values[0]), wealth);
            EXPECT_EQ(obstacles, kNumObstacles[wealth]);
            ASSERT_TRUE(IsValidLayout(wealth, rows));

            cTruck truck;
            std::uint32_t update = 0;
            for (; update < 120 * kRecordedRunUpdatesPerSecond && truck.m_CarState != eCS_SpeedingAway; ++update) {
                const cTime now(static_cast<std::int32_t>(update) * 3000 / kRecordedRunUpdatesPerSecond);
                const cTruckStep step = truck.Step(rows, wealth, HeldValue(run, 0, update), now);
                EXPECT_FALSE(update >= run.frames && step.mHitKind >= 0)
                    << "a hit on update " << update << " of the held steering";
            }
            EXPECT_EQ(truck.m_CarState, eCS_SpeedingAway) << "not across the line after " << update << " updates";
            EXPECT_TRUE(crossings.insert(update).second) << "crosses on update " << update << " as another does";
        }
    }
}

}  // namespace
