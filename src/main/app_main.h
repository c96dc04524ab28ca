// The program's main function.
#pragma once

namespace orvek::app {

// Runs a command-line mode, or starts the application and its event loop on
// this thread; answers the exit code when the loop ends.
int app_main(int argc, char** argv);

}  // namespace orvek::app
