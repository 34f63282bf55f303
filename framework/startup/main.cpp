// The program's entry: what the console's entry code does before the game's own start-up, then the
// start-up sequence and the loop, for ever. Only a reset or a power request ends it.
#include "framework/startup/startup.h"
#include "platform/os/os_init.h"
#include "platform/os/os_report.h"
#include "platform/os/os_reset.h"

int main(int argc, char** argv) {
    OSInit();
    Host::SetRestartArguments(argc, argv);
    Host::ListenForSignals();
    OSReport("vantor: running; Ctrl-C powers off, SIGHUP resets\n");
    ZTS::StartUp::Main(argc, argv);
    ZTS::StartUp::RunForever();
}
