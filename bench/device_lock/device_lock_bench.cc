// The device-lock exclusion run at a larger scale: many processes take and
// release the lock in a loop while some of them die holding it. Prints one JSON
// line with the processes, acquisitions, stale locks planted and overlaps seen.
//
//   bench_device_lock [PROCESSES [ITERATIONS]]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  const int processes = argc > 1 ? std::atoi(argv[1]) : 32;
  const int iterations = argc > 2 ? std::atoi(argv[2]) : 60;
  const int abandon_every = 10;

  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("bench-device-lock-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path shared = dir / "shared";
  {
    // Sixteen zero bytes are the two 64-bit counters read back at the end. They must exist before
    // the first child starts, since the children share this file.
    std::ofstream out(shared, std::ios::binary);
    const std::string zeros(16, '\0');
    out.write(zeros.data(), zeros.size());
  }

  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> children;
  for (int i = 0; i < processes; ++i) {
    // Even-numbered children get 0 as the last argument and odd-numbered ones get abandon_every,
    // which is why the planted count further down uses half the processes.
    std::vector<std::string> args = {LOCK_CONTENDER, (dir / "lock").string(), shared.string(),
                                     std::to_string(iterations),
                                     std::to_string(i % 2 == 0 ? 0 : abandon_every)};
    std::vector<char*> cargv;
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn
    // call has returned.
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, LOCK_CONTENDER, nullptr, nullptr, cargv.data(), environ) != 0) return 1;
    children.push_back(pid);
  }
  int failed = 0;
  // Every child is reaped before the counters are read, so the totals are final. A child ended by
  // a signal counts as failed, just like one with a nonzero exit code.
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::int64_t counters[2] = {0, 0};
  std::ifstream(shared, std::ios::binary).read(reinterpret_cast<char*>(counters), sizeof counters);
  // Worked out from the arguments, not measured. The defaults give (32 / 2) * (60 / 10) = 96, and
  // both divisions round down, as an odd process count has one more even index than odd.
  const int planted = (processes / 2) * (iterations / abandon_every);
  std::printf(
      "{\"name\":\"device_lock_exclusion\",\"processes\":%d,\"acquisitions\":%d,"
      "\"stale_planted\":%d,\"overlaps\":%lld,\"failed_processes\":%d,\"seconds\":%.3f}\n",
      processes, processes * iterations, planted, static_cast<long long>(counters[1]), failed,
      seconds);
  fs::remove_all(dir);
  return counters[1] == 0 && failed == 0 ? 0 : 1;
}
