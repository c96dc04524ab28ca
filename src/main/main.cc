#include <cstdio>
#include <cstdlib>

#include "src/main/app_main.h"

int main(int argc, char** argv) {
  int code = orvek::app::app_main(argc, argv);
  // Detached threads (the signed-out watch, runtime workers) may still run;
  // ending here without static destructors keeps them from meeting torn-down
  // globals, so the exit code is the loop's.
  std::fflush(nullptr);
  std::_Exit(code);
}
