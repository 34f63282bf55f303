// Standard headers plus the test framework; never project headers.
#pragma once
#include "std.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
