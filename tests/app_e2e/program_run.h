// The real program as a child process of a test, and what its pages report.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/support/fake_site.h"

namespace orvek::app::e2e {

// Runs the program with `args` and `env` (added to the test's environment);
// ends it (SIGTERM, then SIGKILL) when the object goes away.
class ProgramRun {
 public:
  ProgramRun(std::vector<std::string> args, std::map<std::string, std::string> env);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() const { return pid_ > 0; }
  // Its standard error so far.
  std::string log() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path log_path_;
};

// The JSON bodies the pages posted to "/report" so far, in order.
std::vector<nlohmann::json> reports(const orvek::e2e::FakeSite& site);

// Waits until `count` reports satisfy `match`, or the deadline passes;
// answers them (fewer on a timeout).
std::vector<nlohmann::json> wait_for_reports(
    const orvek::e2e::FakeSite& site, std::size_t count,
    const std::function<bool(const nlohmann::json&)>& match,
    std::chrono::seconds deadline = std::chrono::seconds(60));

// Reports whose "kind" is `kind`.
std::function<bool(const nlohmann::json&)> kind_is(std::string kind);

// The script a fake page puts first: report(object) posts it to "/report".
extern const char kReportHelper[];

}  // namespace orvek::app::e2e
