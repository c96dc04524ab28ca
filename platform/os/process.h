// Facts about the running process and its environment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvek::platform::os {

std::uint32_t process_id();

// The value of an environment variable, or nothing when it is unset.
std::optional<std::string> env_var(const char* name);

// The temporary directory the platform names for the user (TMPDIR, else /tmp).
std::filesystem::path temp_dir();

}  // namespace orvek::platform::os
