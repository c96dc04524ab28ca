#include "tests/app_e2e/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace orvek::app::e2e {

const char kReportHelper[] =
    "<script>function report(o){return fetch('/report',{method:'POST',"
    "body:JSON.stringify(o)});}</script>";

ProgramRun::ProgramRun(std::vector<std::string> args, std::map<std::string, std::string> env) {
  char dir_template[] = "/tmp/orvek-program-XXXXXX";
  if (::mkdtemp(dir_template) == nullptr) return;
  log_path_ = std::filesystem::path(dir_template) / "stderr.log";

  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (auto& [k, v] : env) merged[k] = v;
  std::vector<std::string> env_strings;
  for (auto& [k, v] : merged) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string program = ORVEK_PROGRAM;
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  if (!log_path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(log_path_.parent_path(), ignored);
  }
}

std::string ProgramRun::log() const {
  std::ifstream in(log_path_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<nlohmann::json> reports(const orvek::e2e::FakeSite& site) {
  std::vector<nlohmann::json> out;
  for (const auto& request : site.requests()) {
    if (request.path != "/report" || request.method != "POST") continue;
    auto parsed = nlohmann::json::parse(request.body, nullptr, false);
    if (!parsed.is_discarded()) out.push_back(std::move(parsed));
  }
  return out;
}

std::vector<nlohmann::json> wait_for_reports(
    const orvek::e2e::FakeSite& site, std::size_t count,
    const std::function<bool(const nlohmann::json&)>& match, std::chrono::seconds deadline) {
  auto until = std::chrono::steady_clock::now() + deadline;
  while (true) {
    std::vector<nlohmann::json> found;
    for (auto& report : reports(site)) {
      if (match(report)) found.push_back(report);
    }
    if (found.size() >= count || std::chrono::steady_clock::now() > until) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::function<bool(const nlohmann::json&)> kind_is(std::string kind) {
  return [kind](const nlohmann::json& report) {
    return report.is_object() && report.value("kind", "") == kind;
  };
}

}  // namespace orvek::app::e2e
