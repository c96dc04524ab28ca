/*
 * Wraps getpid and getenv, and derives the temporary directory from the environment.
 */
#include "platform/os/process.h"

#include <unistd.h>

#include <cstdlib>

namespace orvek::platform::os {

std::uint32_t process_id() { return static_cast<std::uint32_t>(::getpid()); }

std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path temp_dir() {
  // A TMPDIR that is set but empty falls back like an unset one.
  if (auto tmp = env_var("TMPDIR"); tmp && !tmp->empty()) return *tmp;
  return "/tmp";
}

}  // namespace orvek::platform::os
