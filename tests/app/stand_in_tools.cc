/*
 * Provides a private directory of shell scripts that takes the place of PATH, and a log file the
 * scripts can append to. The constructor points PATH and LOG there; the destructor restores both
 * and deletes the directory. Scripts written by add_recorder log in the format that parse_calls
 * reads back.
 */
#include "tests/app/stand_in_tools.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/scoped_env.h"

namespace orvek::app::testing {
namespace {

using test_support::get_env;
using test_support::restore_env;

}  // namespace

StandInTools::StandInTools() {
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, which afterwards
  // holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvek-tools-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  log_ = dir_ / "calls.log";
  saved_path_ = get_env("PATH");
  saved_log_ = get_env("LOG");
  ::setenv("PATH", dir_.c_str(), 1);
  ::setenv("LOG", log_.c_str(), 1);
}

StandInTools::~StandInTools() {
  restore_env("PATH", saved_path_);
  restore_env("LOG", saved_log_);
  // The overload with an error code keeps a failed removal from throwing out of the destructor,
  // which would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void StandInTools::add(const std::string& name, const std::string& script) {
  std::filesystem::path path = dir_ / name;
  {
    // The block closes the file before the script can be run; starting one that is still open for
    // writing can fail.
    std::ofstream out(path);
    out << "#!/bin/sh\n" << script << "\n";
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

void StandInTools::add_recorder(const std::string& name, int exit_code) {
  add(name,
      "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$LOG\"; done\n"
      "echo -- >> \"$LOG\"\nexit " +
          std::to_string(exit_code));
}

void StandInTools::remove(const std::string& name) { std::filesystem::remove(dir_ / name); }

std::string StandInTools::log() const {
  // Before the first recorded call the file does not exist, and the result is then empty.
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string StandInTools::wait_for_calls(std::size_t count) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (true) {
    std::string text = log();
    // On timeout the incomplete log is returned, so callers have to check the number of calls
    // themselves.
    if (parse_calls(text).size() >= count || std::chrono::steady_clock::now() > deadline) {
      return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The lines "[-r]", "[50]" and "--" give one call with the arguments "-r" and "50". An argument
// "--" is logged as "[--]" and so differs from the end mark. A call without its end mark is left
// out, which keeps wait_for_calls from counting one that is half written.
std::vector<std::vector<std::string>> parse_calls(const std::string& log) {
  std::vector<std::vector<std::string>> calls;
  std::vector<std::string> current;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "--") {
      calls.push_back(current);
      current.clear();
    } else if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current.push_back(line.substr(1, line.size() - 2));
    }
  }
  return calls;
}

}  // namespace orvek::app::testing
