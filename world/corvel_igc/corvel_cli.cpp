/*
 * Defines the one global instance of the cut-scene console module.
 */
#include "world/corvel_igc/corvel_cli.h"

CorvelCLI gCorvelCLI;
