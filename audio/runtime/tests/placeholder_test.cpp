/*
 * Plays events from small categories and checks what becomes of their instances. Load puts a
 * category in a slot, Play makes an instance from it and returns a handle, and Run moves time on,
 * which is when instances get voices, fade, wait or are released. Checks on what sounds therefore
 * need a Run after the request, while filter flags, picks and starting volumes can be read
 * straight after Play. Instances come from one pool and draw on runtime-wide state such as the
 * handle counter. The last fixture leaves the start to its test, which covers starting with and
 * without given memory.
 */
#include "audio/runtime/brisel/placeholder_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/engine/tests/engine_start.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/brisel_main.h"
#include "audio/runtime/brisel/runtime_rand.h"
#include "audio/runtime/brisel/runtime_time.h"
#include "audio/runtime/tests/console_image.h"
#include "audio/runtime/tests/runtime_fixture.h"
#include "audio/runtime/tests/trace_capture.h"
#include "foundation/containers/default_allocator.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/timer.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_bath_table.h"
#include "tools/sound/sound_category_writer.h"

namespace placeholder_test {

namespace rt = audio::BriselRT;
using namespace runtime_fixture;

TEST_F(Runtime, HandlesCountFromOneWrapAndRunOutWithThePool) {
    const std::uint32_t slot = Load({Event(1, {Sound(kShort)})});
    EXPECT_EQ(Play(slot, 1), 1u);
    // The counter holds the handle given last, so the next one is 0x1FFFFFFF, the largest. The one
    // after that skips 0, which stands for no instance.
    rt::mHandleIndex = 0x1FFFFFFE;
    EXPECT_EQ(Play(slot, 1), 0x1FFFFFFFu);
    EXPECT_EQ(Play(slot, 1), 1u);  // past the largest, back to 1
    // Three instances exist and no Run has released one, so this takes the other 125 of the 128
    // places.
    for (int i = 3; i < rt::kPlaceHolders; ++i) {
        ASSERT_NE(Play(slot, 1), 0u) << i;
    }
    EXPECT_EQ(Play(slot, 1), 0u);  // the 129th
    EXPECT_EQ(Find(0), nullptr);
    // A handle without an instance reads as full volume, and stopping it reports 0.
    EXPECT_EQ(Player().GetEventVolume(0), 100u);
    EXPECT_EQ(Player().StopEvent(0), 0);

    for (const std::uint32_t bad : {0u, 128u, 5u}) {
        EXPECT_EQ(Play(bad, 1), 0u) << bad;
    }
    // Stopping the category releases its instances, so that none outlives its data.
    Player().CategoryStopAll(slot);
    // No Run comes in between: the release is immediate, so the flush on the next line finds no
    // instance pointing into the category.
    EXPECT_EQ(InUse(), 0);
    EXPECT_TRUE(mMain.FlushCategory(slot));
    EXPECT_EQ(Play(slot, 1), 0u);
}

TEST_F(Runtime, EventsTheCategoryDoesNotHoldOrCannotPlayStartNothing) {
    // Continuous, because a loop can wait for a voice; a failed start must not leave it waiting in
    // the pool.
    Tools::CategoryEvent missing = Event(2, {Sound(0xEE)}, kContinuous);  // a sample the bank lacks
    const std::uint32_t slot = Load({Event(1, {Sound(kShort)}), missing});
    EXPECT_EQ(Play(slot, 99), 0u);
    EXPECT_EQ(Play(slot, 2), 0u);
    EXPECT_EQ(InUse(), 0);  // released at once, continuous or not
}

TEST_F(Runtime, ALaterRequestReplacesAnOlderInstanceOnlyWhenItOutranksIt) {
    Tools::CategoryEvent urgent = Event(3, {Sound(kShort)}, kContinuous);
    // The other events have priority 50, so 60 outranks them.
    urgent.priority = 60;
    const std::uint32_t slot =
        Load({Event(1, {Sound(kShort)}, kContinuous), Event(2, {Sound(kShort)}, kContinuous), urgent});
    const std::uint32_t first = Play(slot, 1);
    Run(10);
    // The last argument names the instance to replace. If the request does not outrank it, that
    // instance's own handle comes back instead of a new one.
    EXPECT_EQ(Play(slot, 2, {}, first), first);  // equal priority: the older one stays
    const std::uint32_t replacement = Play(slot, 3, {}, first);
    EXPECT_NE(replacement, first);
    // The older instance is marked at once but released by a later update, so for a moment both
    // exist.
    EXPECT_TRUE(Of(first).IsFlagSet(rt::kPhSuperseded));
    Run(20);
    EXPECT_EQ(Find(first), nullptr);
    EXPECT_TRUE(Playing(replacement));
    EXPECT_NE(Play(slot, 1, {}, 0), 0u);  // handle 0 always asks for a new instance
}

TEST_F(Runtime, ARetriggerTimeSilencesRequestsThatComeTooSoon) {
    Tools::CategoryEvent event = Event(1, {Sound(kShort)});
    // The interval counts from the last request that was let through. The one at 150 ms is too
    // soon, while the one at 250 ms passes, though it comes just 100 ms after the silenced one.
    event.minRetriggerTime = 200;
    const std::uint32_t slot = Load({event});
    ASSERT_NE(Play(slot, 1), 0u);
    Run(150);
    const std::uint32_t early = Play(slot, 1);
    // A request that comes too soon still gets an instance and a handle; the filter flag is what
    // keeps it silent.
    ASSERT_NE(early, 0u);
    EXPECT_TRUE(Of(early).IsFilterFlagSet(rt::kPhFilterTooSoon));
    Run(100);
    const std::uint32_t later = Play(slot, 1);
    EXPECT_EQ(Of(later).mFilterFlags, 0);
    Run(10);
    EXPECT_FALSE(Playing(early));
    EXPECT_TRUE(Playing(later));
}

TEST_F(Runtime, AnInstanceLimitHoldsBackLaterInstances) {
    Tools::CategoryEvent loop = Event(1, {Sound(kShort)}, kContinuous);
    Tools::CategoryEvent shot = Event(2, {Sound(kBrief)});
    // The limit counts per event: loops of event 1 still sound when event 2 has its turn, and
    // event 2 still gets its two.
    loop.instanceLimit = shot.instanceLimit = 2;
    const std::uint32_t slot = Load({loop, shot});
    for (const std::uint32_t id : {1u, 2u}) {
        const std::uint32_t a = Play(slot, id);
        const std::uint32_t b = Play(slot, id);
        Run(10);
        const std::uint32_t third = Play(slot, id);
        Run(10);
        EXPECT_TRUE(Playing(a) && Playing(b)) << id;
        EXPECT_TRUE(Of(third).IsFilterFlagSet(rt::kPhFilterTooMany)) << id;
        // Frees one place under the limit, which the update in the next Run can give to a waiting
        // loop.
        EXPECT_EQ(Player().StopEvent(a), 1);
        Run(20);
        if (id == 1) {
            EXPECT_TRUE(Playing(third));  // a loop waits for its turn
        } else {
            EXPECT_FALSE(Playing(third));  // a one-shot once held back never sounds
            // kBrief lasts 500 ms. The held one-shot lives out that time in silence and is then
            // released.
            Run(500);
            EXPECT_EQ(Find(third), nullptr);
        }
    }
}

// Requests made before one update all meet the limit in that update: only as many as it allows sound.
TEST_F(Runtime, AnInstanceLimitHoldsWhenInstancesStartInTheSameUpdate) {
    Tools::CategoryEvent loop = Event(1, {Sound(kShort)}, kContinuous);
    Tools::CategoryEvent shot = Event(2, {Sound(kBrief)});
    loop.instanceLimit = shot.instanceLimit = 1;
    const std::uint32_t slot = Load({loop, shot});
    for (const std::uint32_t id : {1u, 2u}) {
        const std::uint32_t a = Play(slot, id);
        const std::uint32_t b = Play(slot, id);
        Run(10);
        // Exactly one of the two sounds. Which one depends on the order of the update, so the test
        // asks instead of assuming.
        EXPECT_NE(Playing(a), Playing(b)) << id;
        // The count is kept in the event's data, which its instances share. It has to rise as soon
        // as one starts, or the other would pass the limit in the same update.
        EXPECT_EQ(Instances().FindPlaceHolder(a)->Properties().mpEventData->mCurrentlyPlaying, 1) << id;
        const std::uint32_t sounding = Playing(a) ? a : b;
        const std::uint32_t held = Playing(a) ? b : a;
        EXPECT_TRUE(Of(held).IsFilterFlagSet(rt::kPhFilterTooMany)) << id;
        EXPECT_EQ(Player().StopEvent(sounding), 1);
        Run(20);
        EXPECT_EQ(Playing(held), id == 1) << id;  // the held loop takes its turn; a held one-shot never sounds
        // By now the held loop of event 1 sounds; stopping the category lets event 2 begin with
        // nothing left over.
        Player().CategoryStopAll(slot);
        Run(10);
    }
}

// A sample names its patch in the bank (patch 0 is the bank's name table), or, with patch 0, its name, which
// the bank turns into the patch; either plays the same patch every time.
TEST_F(Runtime, ASampleIsPlayedFromItsPatchOrLookedUpByItsName) {
    // A patch other than 0 wins over the name: the third row names kLong, which lasts 3000 ms, but
    // patch 1 gives 1000.
    const struct {
        std::uint16_t patch;
        std::uint32_t hash;
        std::int32_t lengthMs;
    } cases[] = {{2, 0, 3000}, {3, 0, 500}, {1, kLong, 1000}, {0, kLong, 3000}, {0, kBrief, 500}};
    for (const auto& c : cases) {
        Tools::CategorySound sound = Sound(c.hash);
        sound.samples[0].sampleIndex = c.patch;
        const std::uint32_t slot = Load({Event(1, {sound})});
        // The second play would give another length if the first had spoiled the sample data that
        // both use.
        for (int play = 0; play < 2; ++play) {
            const std::uint32_t handle = Play(slot, 1);
            ASSERT_NE(handle, 0u) << c.patch << " " << c.hash;
            EXPECT_EQ(Of(handle).mSampleLength, c.lengthMs) << c.patch << " " << c.hash << " play " << play;
            Player().CategoryStopAll(slot);
        }
    }
}

TEST_F(Runtime, InstancesBeyondTheirRangeFallSilentUnlessTheyKeepAGain) {
    // These events reach 100 units, the limit included: 101 is out and 100 is in. The second
    // instance passes 0.5 as its gain beyond the range and so keeps sounding, and a 2-D event has
    // no range to leave.
    const std::uint32_t slot = Load({Event(1, {Sound(kShort)}, kContinuous), Event(2, {Sound(kShort)}, k2D)});
    const std::uint32_t far = Play(slot, 1, {101, 0, 0});
    const std::uint32_t kept = Play(slot, 1, {101, 0, 0}, 0, 0.5f);
    const std::uint32_t above = Play(slot, 1, {0, 500, 99});  // height does not count
    const std::uint32_t flat = Play(slot, 2, {500, 0, 0});
    Run(10);
    EXPECT_TRUE(Of(far).IsFlagSet(rt::kPhOutOfRange));
    EXPECT_FALSE(Playing(far));
    for (const std::uint32_t h : {kept, above, flat}) {
        EXPECT_TRUE(Playing(h)) << h;
    }
    Player().UpdateEvent(far, {100, 0, 0}, {});
    Run(10);
    EXPECT_TRUE(Playing(far));
    // The priority fills the high 16 bits and 65535 minus the distance the low ones, so priority
    // decides first and closeness breaks ties. At 100 units the low half is 65435. A 2-D sound
    // counts as distance 0 and has the full 65535.
    EXPECT_EQ(Of(far).mDistPriority, (50u << 16) | (0xFFFFu - 100u));
    EXPECT_EQ(Of(flat).mDistPriority, (50u << 16) | 0xFFFFu);
}

TEST_F(Runtime, CandidatesAreRankedByPriorityAndClosenessFortyEightAtATime) {
    Tools::CategoryEvent event = Event(1, {Sound(kShort)}, kContinuous);
    // Keeps the distances used below, from 5 to 100 units, well inside the range, so that ranking
    // alone decides.
    event.maxDistance = 200;
    const std::uint32_t slot = Load({event});
    // The pass walks the newest first: made farthest first, the candidates come in descending order and
    // the two made first find the list full.
    std::vector<std::uint32_t> handles;
    for (int i = 0; i < 50; ++i) {
        handles.push_back(Play(slot, 1, {static_cast<float>(100 - i), 0, 0}));
    }
    Run(10);
    std::vector<std::uint32_t> ranked = Ranked();
    ASSERT_EQ(ranked.size(), 48u);
    // The newest is also the nearest, at 51 units, so it has the highest key. The two left out
    // were made at 100 and 99 units.
    EXPECT_EQ(ranked.front(), handles.back());
    EXPECT_EQ(std::count(ranked.begin(), ranked.end(), handles[0]), 0);
    EXPECT_EQ(std::count(ranked.begin(), ranked.end(), handles[1]), 0);
    EXPECT_FALSE(Playing(handles[0]));

    // Made nearest first, each outranks the head: all 50 are admitted.
    Player().CategoryStopAll(slot);
    handles.clear();
    for (int i = 0; i < 50; ++i) {
        handles.push_back(Play(slot, 1, {static_cast<float>(51 + i), 0, 0}));
    }
    Run(10);
    ranked = Ranked();
    // The count of 48 turns away a candidate that does not outrank the head of the list, so a run
    // of ever better ones can grow the list past it.
    EXPECT_EQ(ranked.size(), 50u);
    EXPECT_EQ(ranked.front(), handles.front());

    // Equal keys: the newer ranks first.
    Player().CategoryStopAll(slot);
    const std::uint32_t older = Play(slot, 1, {5, 0, 0});
    const std::uint32_t newer = Play(slot, 1, {5, 0, 0});
    Run(10);
    // An equal key does not outrank the head, so the older instance, reached second, goes behind
    // the newer.
    EXPECT_EQ(Ranked(), (std::vector<std::uint32_t>{newer, older}));
}

TEST_F(Runtime, LoopsFadeInAndOutOnTheClock) {
    Tools::CategoryEvent event = Event(1, {Sound(kShort)}, kContinuous | k2D);
    event.loopFadeinTime = 500;
    event.loopFadeoutTime = 1000;
    // Equal bounds take chance out of the volume, so the fades have a fixed 80 to rise to and fall
    // from.
    event.sounds[0].variation->minVolume = event.sounds[0].variation->maxVolume = 80;
    const std::uint32_t slot = Load({event});
    const std::uint32_t h = Play(slot, 1);
    EXPECT_EQ(Of(h).mVolume, 0);
    Run(250);
    // Half of the 500 ms has passed: 80 * 250 / 500 = 40.
    EXPECT_EQ(Of(h).mVolume, 40);
    EXPECT_TRUE(Of(h).IsFlagSet(rt::kPhFadingIn));
    Run(250);
    EXPECT_EQ(Of(h).mVolume, 80);
    EXPECT_FALSE(Of(h).IsFlagSet(rt::kPhFadingIn));

    EXPECT_EQ(Player().StopEvent(h), 1);
    Run(900);
    // 100 of the 1000 ms are left: 80 * 100 / 1000 = 8. The voice is kept until the fade is over.
    EXPECT_EQ(Of(h).mVolume, 8);
    EXPECT_TRUE(Playing(h));
    Run(100);
    // Ending takes two steps: the end of the fade sets the flag, and a later update releases the
    // instance.
    EXPECT_TRUE(Of(h).IsFlagSet(rt::kPhFinished));
    Run(10);
    EXPECT_EQ(Find(h), nullptr);
}

TEST_F(Runtime, TheGameSetsVolumeAndPitchWithinASoundsRanges) {
    // The two flag bits hand volume and pitch to the game. Event 2 goes without them, so requests
    // to set its volume change nothing.
    Tools::CategorySound controlled = Sound(kShort, 1, 0x40 | 0x80);
    controlled.variation->minVolume = 60;  // ranges given upside down are put in order
    controlled.variation->maxVolume = 20;
    controlled.variation->minPitch = -12;
    controlled.variation->maxPitch = 0;
    const std::uint32_t slot = Load({Event(1, {controlled}, kContinuous), Event(2, {Sound(kShort)}, kContinuous)});
    const std::uint32_t h = Play(slot, 1);
    EXPECT_EQ(Of(h).mVolume, 60);  // the top of the range to start
    EXPECT_TRUE(Player().SetEventVolume(h, 50));
    // The game's number is a percentage of the range: 20 + (60 - 20) * 50 / 100 = 40. Reading it
    // back reverses this: (40 - 20) / (60 - 20) is 50 percent.
    EXPECT_EQ(Of(h).mVolume, 40);
    EXPECT_EQ(Player().GetEventVolume(h), 50u);
    // A value above 100 is ignored, not held at 100, which would have given 60.
    Player().SetEventVolume(h, 101);
    EXPECT_EQ(Of(h).mVolume, 40);
    EXPECT_TRUE(Player().SetEventPitch(h, 50));
    // Half way from -12 to 0.
    EXPECT_EQ(Of(h).mPitch, -6);
    EXPECT_TRUE(Player().SetEventGain(h, 3.0f));
    // The gain is kept as a percentage and held at 200, where 3.0 would have been 300.
    EXPECT_EQ(Of(h).mGain, 200);

    const std::uint32_t fixed = Play(slot, 2);
    Player().SetEventVolume(fixed, 10);  // not the game's to set
    EXPECT_EQ(Of(fixed).mVolume, 100);
    // Reversing the percentage would divide by a range of zero, so the answer is a plain 100.
    EXPECT_EQ(Player().GetEventVolume(fixed), 100u);  // equal bounds
    EXPECT_FALSE(Player().SetEventVolume(12345, 10));
}

TEST_F(Runtime, AOneShotThatLostItsVoiceLateIsNotStartedAgain) {
    // kLong lasts 3000 ms. Losing the voice at 1500 ms leaves 1500 to play, enough for a restart;
    // at 2500 ms just 500 are left, less than the second that a restart needs.
    const std::uint32_t slot = Load({Event(1, {Sound(kLong)})});
    const std::uint32_t h = Play(slot, 1, {1, 0, 0});
    Run(10);
    ASSERT_TRUE(Playing(h));
    Run(1490);
    // Takes the voice away but leaves the instance in place, so the next update decides whether it
    // starts again.
    Find(h)->StopPlaying();  // as when outranked for a pass
    Run(10);
    EXPECT_TRUE(Playing(h));  // 1500 ms in: restarted
    Run(1000);
    Find(h)->StopPlaying();
    Run(10);
    // Released already or just marked as finished: either way it was not started again.
    EXPECT_EQ(Find(h) == nullptr || Of(h).IsFlagSet(rt::kPhFinished), true);  // 2500 ms in: its last second
}

TEST_F(Runtime, ALoopStartsWithEndlessRepeats) {
    const std::uint32_t slot = Load({Event(1, {Sound(kShort)}, kContinuous), Event(2, {Sound(kShort)})});
    // A continuous event asks the voice for 9999 repeats and a one-shot for none. The instance's
    // volume of 100 becomes 1.0 in the record.
    for (const auto& [event, loops] : {std::pair{1u, 9999u}, std::pair{2u, 0u}}) {
        rt::TbSoundSampleInfo info;
        ASSERT_TRUE(Find(Play(slot, event))->FillSampleInfo(rt::RuntimeNowMs(), info));
        EXPECT_EQ(info.mLoopCount, loops);
        EXPECT_EQ(info.mNumber, 2u);
        EXPECT_EQ(info.mVolume, 1.0f);
    }
}

TEST_F(Runtime, SoundsArePickedByWeightInOrderOrShuffled) {
    // The weights of event 1 add up to 65536. The first sound reaches to 21845 and the second to
    // 43690, so a draw of 39673 picks position 1.
    const std::uint32_t slot = Load({
        Event(1, {Sound(kShort, 0x5555), Sound(kLong, 0x5555), Sound(kBrief, 0x5556)}),
        Event(2, {Sound(kShort), Sound(kLong), Sound(kBrief)}, kTopToBottom),
        Event(3, {Sound(kShort), Sound(kLong), Sound(kBrief)}, kShuffle),
        Event(4, {Sound(kShort), Sound(kLong), Sound(kBrief)}),
    });
    // The first draw from state 0 is 39673: past the first weight, within the second.
    EXPECT_EQ(SoundPosition(Of(Play(slot, 1))), 1u);
    EXPECT_EQ(Of(Play(slot, 4)).mpSampleData->mNameHash.Get(), kShort);  // no weight reaches the draw

    std::vector<std::size_t> order;
    for (int i = 0; i < 6; ++i) {
        // Each play makes a new instance, so the place in the order must be kept with the event,
        // not the instance. After the third sound it starts over.
        order.push_back(SoundPosition(Of(Play(slot, 2))));
    }
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 0, 1, 2}));

    std::vector<std::size_t> shuffled;
    for (int i = 0; i < 9; ++i) {
        shuffled.push_back(SoundPosition(Of(Play(slot, 3))));
    }
    EXPECT_EQ((std::set<std::size_t>(shuffled.begin(), shuffled.begin() + 3)).size(), 3u);  // each once
    // Starts at 4 so that play 3 is not compared with play 2, the step out of the first cycle,
    // where a repeat is allowed.
    for (std::size_t i = 4; i < shuffled.size(); ++i) {
        EXPECT_NE(shuffled[i], shuffled[i - 1]) << i;  // once a cycle has passed, never the same twice
    }
}

TEST_F(Runtime, AMultiEventPlaysItsStartSoundTwoPicksAndItsStopSoundLast) {
    // Flag 0x10 marks the sound that opens the event and 0x20 the one that closes it, so the
    // shuffle is left with the two between them.
    std::vector<Tools::CategorySound> sounds = {Sound(kShort, 1, 0x10), Sound(kLong), Sound(kBrief),
                                                Sound(kShort, 1, 0x20)};
    for (Tools::CategorySound& sound : sounds) {
        // With 100 ms between children, all four start within the 600 ms watched below.
        sound.variation->minTime = sound.variation->maxTime = 100;
    }
    const std::uint32_t slot = Load({Event(1, sounds, kMulti | kShuffle | k2D)});
    const std::uint32_t h = Play(slot, 1);
    rt::PlaceHolder* multi = Find(h);
    std::vector<std::uint32_t> seen;
    std::vector<std::size_t> positions;
    for (int t = 0; t < 60; ++t) {
        Run(10);
        Instances().ForEachInUse([&](rt::PlaceHolder& child) {
            const std::uint32_t handle = child.Properties().mPhHandle;
            // Children are told apart by handle, because a released place can serve a later child.
            // The shortest sound lasts 500 ms, so a look every 10 ms misses none.
            if (child.Properties().mpParent == multi && std::find(seen.begin(), seen.end(), handle) == seen.end()) {
                seen.push_back(handle);
                positions.push_back(SoundPosition(child.Properties()));
            }
        });
    }
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions.front(), 0u);
    EXPECT_EQ(positions.back(), 3u);
    // Compared as sets because the shuffle may put the two picks in either order.
    EXPECT_EQ((std::set<std::size_t>{positions[1], positions[2]}), (std::set<std::size_t>{1, 2}));
    EXPECT_EQ(multi->SoundState().mState, 1u);  // no further child
}

// A continuous multi event paused (as the home menu holds every sound) holds the children that sound and
// starts no new one; unpaused, they go on and the next starts as long after the last as it would have.
TEST_F(Runtime, APausedContinuousMultiEventHoldsItsChildrenAndStartsNone) {
    std::vector<Tools::CategorySound> sounds = {Sound(kLong), Sound(kLong)};
    for (Tools::CategorySound& sound : sounds) {
        // A child is due every 200 ms: the second at 200 and the third at 400. The pause at 300
        // therefore leaves 100 ms to wait.
        sound.variation->minTime = sound.variation->maxTime = 200;
    }
    const std::uint32_t slot = Load({Event(1, sounds, kMulti | kContinuous | kTopToBottom | k2D)});
    const std::uint32_t h = Play(slot, 1);
    rt::PlaceHolder* multi = Find(h);
    ASSERT_NE(multi, nullptr);
    // Collected anew at each call, since time passing adds and releases children.
    auto children = [&] {
        std::vector<rt::PlaceHolder*> found;
        Instances().ForEachInUse([&](rt::PlaceHolder& child) {
            if (child.Properties().mpParent == multi) {
                found.push_back(&child);
            }
        });
        return found;
    };
    Run(300);  // the second child has started
    ASSERT_EQ(children().size(), 2u);
    multi->Pause();
    Run(50);
    for (const rt::PlaceHolder* child : children()) {
        EXPECT_TRUE(child->Properties().IsFlagSet(rt::kPhPaused));
    }
    // Five times the gap between children, so a wait that kept counting during the pause would
    // show up as an extra child.
    Run(1000);
    EXPECT_EQ(children().size(), 2u) << "no child starts while the event is paused";
    multi->UnPause();
    Run(50);
    for (const rt::PlaceHolder* child : children()) {
        EXPECT_FALSE(child->Properties().IsFlagSet(rt::kPhPaused));
    }
    EXPECT_EQ(children().size(), 2u) << "the next waits the 100 ms it had left";
    // Together with the 50 ms before, this passes the 100 that were left. The sounds last 3000 ms,
    // so no child has ended and the count shows starts alone.
    Run(100);
    EXPECT_EQ(children().size(), 3u) << "and then starts";
}

TEST_F(Runtime, AStitchedEventHandsOutItsSegmentsAndEndsAfterTheLast) {
    const std::uint32_t slot =
        Load({Event(1, {Sound(kShort), Sound(kLong), Sound(kBrief)}, kStitched | kTopToBottom | k2D)});
    rt::PlaceHolder* stitched = Find(Play(slot, 1));
    ASSERT_NE(stitched, nullptr);
    // From here the test plays the voice's part: it counts the first segment as started and makes
    // the callbacks itself, without a Run.
    stitched->SoundState().mPlayedCount = 1;  // the first segment started with the voice
    std::vector<int> numbers;
    for (int i = 0; i < 3; ++i) {
        // Cleared before each request, so a bank that is still null afterwards means that no
        // segment was handed out.
        rt::Bank::CBank* bank = nullptr;
        int number = -1;
        stitched->SoundCallback(bank, number);
        if (bank != nullptr) {
            numbers.push_back(number);
        }
    }
    EXPECT_EQ(numbers, (std::vector<int>{3, 4}));  // the second and third sounds' samples
    EXPECT_TRUE(stitched->Properties().IsFlagSet(rt::kPhLastSegment));
    // The end of a sound finishes the whole event here because the flag for the last segment is
    // set.
    stitched->OnSoundFinishedPlaying();
    EXPECT_TRUE(stitched->Properties().IsFlagSet(rt::kPhFinished));
}

TEST_F(Runtime, ListenersChangeOnlyWithNewValuesInRange) {
    const rt::TbSoundPosition at{1, 2, 3}, front{0, 0, 1}, top{0, 1, 0}, still{};
    struct Case {
        int listener, count;
    };
    for (const Case c : {Case{4, 1}, Case{-1, 1}, Case{0, 0}, Case{0, 5}}) {
        EXPECT_FALSE(Player().SetListenerOrientation(c.listener, c.count, at, front, top, still))
            << c.listener << "," << c.count;
    }
    EXPECT_TRUE(Player().SetListenerOrientation(1, 2, at, front, top, still));
    EXPECT_EQ(mMain.GetSoundManager().mUsedListeners, 2u);
    // The same values again count as no change, so false can mean nothing new as well as refused.
    EXPECT_FALSE(Player().SetListenerOrientation(1, 2, at, front, top, still));
    // Listener indexes start at 0, so index 1 is the second of the two in use.
    EXPECT_EQ(mMain.GetSoundManager().mpListenerPosition[1].z, 3.0f);
}

TEST(RuntimeRand, ASeedReplaysItsDraws) {
    rt::SeedRuntimeRand(7);
    const int first = rt::RuntimeRand();
    const int second = rt::RuntimeRand();
    rt::SeedRuntimeRand(7);
    EXPECT_EQ(rt::RuntimeRand(), first);
    EXPECT_EQ(rt::RuntimeRand(), second);
    rt::SeedRuntimeRand(1);
    // 1 * 1103515245 + 12345 = 1103527590, and dividing by 65536 leaves 16838.
    EXPECT_EQ(rt::RuntimeRand(), 16838);  // the C library's shape from seed 1
    std::uint32_t state = 0;
    // Picks draw from a state passed in, apart from the seed above. The test of weighted picks
    // rests on this first value.
    EXPECT_EQ(rt::DrawPickThreshold(state), 39673);
}

class RuntimeStart : public ::testing::Test {
protected:
    void SetUp() override { engine_start::Start(); }
    void TearDown() override {
        // Also runs after a test that has already called Deinit, so a repeated call must do no
        // harm. The runtime goes down before the engine it plays through.
        mMain.Deinit();
        TraceChannelsOff();
        Snd::System::Restore();
        Host::Ax::Reset();
    }

    audio_runtime_test::TraceCapture mCapture;
    rt::BriselMain mMain;
    QV::Allocator::IAllocator* mAlloc = TOLV::Common::DefaultIAllocator::GetSingletonPtr();
};

TEST_F(RuntimeStart, StartsOnceAndTakesGivenMemoryOnlyWhenItFits) {
    mMain.Deinit();  // without a start: nothing to take down
    EXPECT_FALSE(mMain.Init(nullptr, rt::CAudioConfig{}));
    // Static and aligned, since the runtime works in this memory until Deinit and then merely lets
    // go of it.
    alignas(16) static std::uint8_t memory[256];
    rt::CAudioConfig given;
    given.mpSystemRam = memory;
    // One byte under the minimum: the memory is not taken, but Init returns true and the runtime
    // counts as started. That is why the next Init fails until Deinit has run.
    given.mSystemRamSize = rt::kMinSystemRam - 1;
    EXPECT_TRUE(mMain.Init(mAlloc, given));
    EXPECT_GE(mCapture.Breaks(), 1);  // the heap is reported; the runtime starts without it
    EXPECT_FALSE(rt::gHeap.HasMemory());
    EXPECT_FALSE(mMain.Init(mAlloc, given));  // a second start
    mMain.Deinit();

    given.mSystemRamSize = rt::kMinSystemRam;
    // Read after the first start has made its reports, so that just those of this start are
    // counted.
    const int breaks = mCapture.Breaks();
    EXPECT_TRUE(mMain.Init(mAlloc, given));
    EXPECT_TRUE(rt::gHeap.HasMemory());
    EXPECT_GT(mCapture.Breaks(), breaks);  // 112 bytes hold the heap but not the runtime's tables
    mMain.Deinit();
    EXPECT_FALSE(rt::gHeap.HasMemory());  // given memory is forgotten

    // No memory is given this time, so the runtime has to provide a heap of its own.
    EXPECT_TRUE(mMain.Init(mAlloc, rt::CAudioConfig{}));
    EXPECT_TRUE(rt::gHeap.HasMemory());
    mMain.Deinit();
    EXPECT_FALSE(rt::gHeap.HasMemory());  // the runtime's own heap goes with it
}

}  // namespace placeholder_test
