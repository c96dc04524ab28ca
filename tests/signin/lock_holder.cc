// Holds the device lock of a sign-in directory the way another shell would:
// takes it, says "held" on standard output, and keeps it until its standard
// input ends.
//
//   lock_holder DIR
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "shared-signin/src/device_lock.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto lock = orvek::shared_signin::acquire_device_lock(argv[1], std::chrono::seconds(5));
  if (!lock) return 1;
  std::puts("held");
  std::fflush(stdout);
  char byte;
  while (::read(0, &byte, 1) > 0) {
  }
  lock->release();
  return 0;
}
