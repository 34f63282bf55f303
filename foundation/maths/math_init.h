// Start-up hook of the C-style maths library. The runtime start-up calls it once; there is nothing to
// prepare, since every table is constant data.
#pragma once

void Math_InitOnce();
