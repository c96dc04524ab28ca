// Stand-in command-line tools for tests: small shell scripts in a temporary
// directory that replaces PATH for as long as the object lives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvek::app::testing {

class StandInTools {
 public:
  StandInTools();
  ~StandInTools();
  StandInTools(const StandInTools&) = delete;
  StandInTools& operator=(const StandInTools&) = delete;

  // Writes an executable `name` whose body is `script` (run by /bin/sh). The
  // script sees $LOG, a file where it may record its calls.
  void add(const std::string& name, const std::string& script);
  // A tool that appends each of its arguments as "[arg]" lines, then "--",
  // to the log, and exits with `exit_code`.
  void add_recorder(const std::string& name, int exit_code = 0);
  void remove(const std::string& name);

  const std::filesystem::path& dir() const { return dir_; }
  std::string log() const;
  // Waits (up to a generous deadline) until the log holds `count` calls.
  std::string wait_for_calls(std::size_t count) const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path log_;
  std::optional<std::string> saved_path_;
  std::optional<std::string> saved_log_;
};

// The recorded calls of a recorder log, each as its list of arguments.
std::vector<std::vector<std::string>> parse_calls(const std::string& log);

}  // namespace orvek::app::testing
