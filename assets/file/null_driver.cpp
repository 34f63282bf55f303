/*
 * Defines the shared driver object for a device that opens nothing.
 */
#include "assets/file/null_driver.h"

NullFileDriver nulldrv;
