/*
 * Start-up only asks for the address space's base and drops the result.
 */
#include "platform/os/os_init.h"

#include "platform/os/os_address_space.h"

void OSInit() { (void)Host::AddressSpace::Base(); }
