/*
 * Defines the global CorvelCLI object, which has static storage duration.
 */
#include "world/CorvelIGC/corvel_cli.h"

CorvelCLI gCorvelCLI;
