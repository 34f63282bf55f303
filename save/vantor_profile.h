// The profile type lives with the rest of the profile.
#pragma once
#include "save/profile/vantor_profile.h"
