// The program's effects module: a static object, so that it registers before the module passes run.
#include "effects/pyra_module.h"

cPyraModule gPyraModule;
