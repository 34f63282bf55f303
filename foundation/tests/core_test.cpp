/*
 * Checks three ways of reaching a shared object: singleton pointers that follow construction and
 * destruction, a service slot filled for the length of a scope, and start-up objects built on
 * request in storage that exists beforehand. The first two are tested by watching a global pointer
 * go from null to the instance and back, so each scope must leave it null again. The start-up
 * tests share a probe that counts its constructions and prints when destroyed, and the order at
 * exit is read from a child process's standard error.
 */
#include "foundation/core/service.h"
#include "foundation/core/singleton.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "foundation/core/start_up_object.h"

namespace {

class Locale : public Singleton<Locale> {};

class Env : public BasicSingleton<Env> {
public:
    // The constructor has to register the instance itself; clearing the pointer on destruction
    // needs no code here.
    Env() { SetInstance(this); }
};

TEST(Singleton, AccessorFollowsConstructionAndDestruction) {
    EXPECT_EQ(Locale::GetSingletonPtr(), nullptr);
    {
        Locale first;
        EXPECT_EQ(Locale::GetSingletonPtr(), &first);
        {
            Locale second;  // the last one constructed wins
            EXPECT_EQ(Locale::GetSingletonPtr(), &second);
        }
        EXPECT_EQ(Locale::GetSingletonPtr(), nullptr);  // destroying any instance clears it
    }
    EXPECT_EQ(Env::GetInstance(), nullptr);
    {
        Env env;
        EXPECT_EQ(Env::GetInstance(), &env);
    }
    EXPECT_EQ(Env::GetInstance(), nullptr);
}

struct iThing {
    virtual ~iThing() = default;
    virtual int Value() = 0;
};
struct Thing : iThing {
    int Value() override { return 3; }
};

TEST(Service, ScopedInstallRestoresThePrevious) {
    EXPECT_EQ(Service<iThing>::Get(), nullptr);
    Thing thing;
    {
        // The service slot holds a pointer to an object it does not own, so thing is declared
        // outside this scope and outlives it.
        ScopedService<iThing> scoped(&thing);
        EXPECT_EQ(Service<iThing>::Get()->Value(), 3);
    }
    EXPECT_EQ(Service<iThing>::Get(), nullptr);
}

// Counts its constructions; reports its destruction on standard error.
struct StartUpProbe {
    // Shared by every probe in the process, so a test compares against the count it read at its
    // own start.
    static inline int sBuilt = 0;
    explicit StartUpProbe(int value = 7) : mValue(value) { ++sBuilt; }
    ~StartUpProbe() { std::fprintf(stderr, "gone %d\n", mValue); }
    int mValue;
};

constinit StartUpObject<StartUpProbe> gCoreTestProbeStartUp{"probe"};
// Binding needs only the address of the storage, which is a constant; the members may not be read
// until Construct has run.
constinit StartUpProbe& gCoreTestProbe = gCoreTestProbeStartUp.Object();  // bound before it exists
constinit StartUpObject<StartUpProbe> gCoreTestBuiltStartUp{"built",
                                                            [](StartUpProbe* at) { std::construct_at(at, 42); }};

TEST(StartUpObject, BuildsOnceUnderItsNameAndLogsWhenBuilt) {
    // The log belongs to the whole process and may already hold entries, so the names are looked
    // up relative to this count.
    const std::size_t logged = StartUpLog::Count();
    const int built = StartUpProbe::sBuilt;
    EXPECT_FALSE(gCoreTestProbeStartUp.IsBuilt());
    StartUpProbe& object = gCoreTestProbeStartUp.Construct();
    // The object is already built here, so the fallback must leave it alone: the count below rises
    // by one, not two.
    const StartUpFallback again(gCoreTestProbeStartUp);  // a file's own start-up after the table's
    EXPECT_EQ(&object, &gCoreTestProbe);
    EXPECT_EQ(gCoreTestProbe.mValue, 7);
    EXPECT_EQ(StartUpProbe::sBuilt, built + 1);
    // The builder function replaces the default construction, so the value is 42 and not 7.
    EXPECT_EQ(gCoreTestBuiltStartUp.Construct().mValue, 42);
    // An assertion that stops the test, because the next lines index the log by these positions.
    ASSERT_EQ(StartUpLog::Count(), logged + 2);
    EXPECT_STREQ(StartUpLog::Name(logged), "probe");
    EXPECT_STREQ(StartUpLog::Name(logged + 1), "built");
    EXPECT_EQ(StartUpLog::Name(StartUpLog::Count()), nullptr);
}

// At exit the objects go newest first, between the program's other exit work in the same order.
TEST(StartUpObjectDeathTest, DestroysInTheReverseOrderAtExit) {
    const auto run = [] {
        // Static storage keeps both objects alive after the lambda's frame is gone, so they are
        // still there for the exit work.
        static constinit StartUpObject<StartUpProbe> first{"first", [](StartUpProbe* at) { std::construct_at(at, 1); }};
        static constinit StartUpObject<StartUpProbe> second{"second",
                                                            [](StartUpProbe* at) { std::construct_at(at, 2); }};
        (void)first.Construct();
        (void)second.Construct();
        std::fflush(stderr);
        std::exit(0);
    };
    // The pattern may match anywhere in the child's output, so lines printed by other probes do
    // not disturb it.
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "gone 2\ngone 1\n");
}

}  // namespace
