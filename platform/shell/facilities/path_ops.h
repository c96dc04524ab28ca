// POSIX path operations for the path facility, with the semantics pages know from the web
// platform's tooling: "." for an empty result, "/" kept as the root, ".." above the root
// dropped, trailing separators kept by normalize() and join() and dropped by resolve().
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvek::platform::shell::facilities {

std::string path_normalize(std::string_view path);
std::string path_join(std::span<const std::string> segments);
// From right to left up to the first absolute segment, on top of `cwd`.
std::string path_resolve(std::span<const std::string> segments, std::string_view cwd);
std::string path_dirname(std::string_view path);
// ".html" of "index.html"; empty for ".profile" and for "name".
std::string path_extname(std::string_view path);
// The last component, without `ext` when it ends with it (and is not just `ext`).
std::string path_basename(std::string_view path, std::string_view ext = {});
bool path_is_absolute(std::string_view path);

// A base directory by its name ("home", "appData", "download"...), for an application with
// `identifier`; `env` answers environment variables. An error text when the name is unknown
// or the directory is not set on this system.
using EnvLookup = std::function<std::optional<std::string>(const char*)>;
std::expected<std::string, std::string> base_directory(std::string_view name,
                                                       std::string_view identifier,
                                                       const EnvLookup& env);

}  // namespace orvek::platform::shell::facilities
