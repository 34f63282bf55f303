/*
 * Checks that updating a scaler stores the value and returns that scaler, while a null one gives
 * null back.
 */
#include "effects/pyra_instance.h"

#include <gtest/gtest.h>

namespace {

TEST(PyraFXScaler, SettingAScalerReturnsItAndANullOneIsIgnored) {
    cParticleScaler scaler;
    EXPECT_EQ(cPyraFX::ScalerUpdate(&scaler, 0.75f, cTime{0}), &scaler);
    EXPECT_FLOAT_EQ(scaler.mScale, 0.75f);
    EXPECT_EQ(cPyraFX::ScalerUpdate(nullptr, 0.75f, cTime{0}), nullptr);
}

}  // namespace
