// Environment variables changed by a test and put back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace orvek::test_support {

// The value of `name`, or nothing when it is unset.
inline std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Sets `name` to `value`, or unsets it when `value` is nothing.
inline void restore_env(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

// Sets (or, given nothing, unsets) one variable for the life of the guard.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value)
      : name_(name), old_(get_env(name)) {
    restore_env(name_, value);
  }
  ~ScopedEnv() { restore_env(name_, old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace orvek::test_support
