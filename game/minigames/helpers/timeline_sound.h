// The standard timeline call-back: plays the event's data, a sound-effect definition.
#pragma once

struct cTimelineEvent;

void TimelineSoundEvent(const cTimelineEvent* event);
