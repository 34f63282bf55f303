#include "foundation/core/service.h"
#include "foundation/core/singleton.h"

#include <gtest/gtest.h>

namespace {

class Locale : public Singleton<Locale> {};

class Env : public BasicSingleton<Env> {
public:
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
        ScopedService<iThing> scoped(&thing);
        EXPECT_EQ(Service<iThing>::Get()->Value(), 3);
    }
    EXPECT_EQ(Service<iThing>::Get(), nullptr);
}

}  // namespace
