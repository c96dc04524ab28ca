// Where the running program's file lives.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace orvek::platform::os {

// The absolute path of the running executable, or the system's error text.
std::expected<std::filesystem::path, std::string> executable_path();

}  // namespace orvek::platform::os
