/*
 * Reads the /proc/self/exe link through the error_code overload, so a failure returns as text
 * instead of an exception.
 */
#include "platform/os/executable_path.h"

#include <system_error>

namespace orvek::platform::os {

std::expected<std::filesystem::path, std::string> executable_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("executable path: " + error.message());
  return path;
}

}  // namespace orvek::platform::os
