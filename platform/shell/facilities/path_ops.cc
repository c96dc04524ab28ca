/*
 * Works out POSIX paths as text and turns names of base directories into paths. The path functions
 * do not touch the file system, so symbolic links play no part in how ".." is resolved.
 * Normalizing and resolving both pass through one routine that splits at slashes and drops dot
 * components; joining ends in normalizing, and the extension is taken from the base name. The
 * directory lookup alone reads outside state: the environment, the user-dirs file, the temporary
 * directory and the place of the executable.
 */
#include "platform/shell/facilities/path_ops.h"

#include <fstream>
#include <vector>

#include "platform/os/executable_path.h"
#include "platform/os/process.h"

namespace orvek::platform::shell::facilities {
namespace {

// Empty parts are dropped, so "/a//b/" gives "a" and "b". The parts are views into `path`, whose
// text has to outlive them.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// Resolves "." and ".." among the components; ".." above the root of an absolute path goes.
std::string normalize_components(std::string_view path, bool absolute) {
  std::vector<std::string_view> out;
  for (std::string_view part : split(path)) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." already in the list stands for a step above the start of a relative path and cannot
      // be cancelled: "../../a" stays as it is, while "a/../../b" becomes "../b".
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (!absolute) {
        out.push_back(part);
      }
      continue;
    }
    out.push_back(part);
  }
  std::string joined;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) joined += '/';
    joined += out[i];
  }
  return joined;
}

// Stops at one character so that "/" and "//" both end as the root and not as an empty path.
std::string_view strip_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool path_is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string path_normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path_is_absolute(path);
  const bool trailing = path.back() == '/';
  std::string body = normalize_components(path, absolute);
  // A relative path that cancels out, such as "a/..", becomes ".", and "a/../" becomes "./" below.
  // For an absolute path the body stays empty, and the slash put in front at the end makes it the
  // root.
  if (body.empty() && !absolute) body = ".";
  if (trailing && body != "." && !body.empty()) body += '/';
  if (trailing && body == ".") body = "./";
  return absolute ? "/" + body : body;
}

// A later segment with a leading slash does not start over as it does in path_resolve(): "/a" and
// "/b" give "/a/b". With no segments, or only empty ones, the result is ".".
std::string path_join(std::span<const std::string> segments) {
  std::string joined;
  for (const std::string& segment : segments) {
    if (segment.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += segment;
  }
  return path_normalize(joined);
}

std::string path_resolve(std::span<const std::string> segments, std::string_view cwd) {
  std::string resolved;
  bool absolute = false;
  // For "a", "/b", "c" it takes "c", then "/b" to make "/b/c", and stops there, so "a" and `cwd`
  // are not used.
  for (auto it = segments.rbegin(); it != segments.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
    absolute = path_is_absolute(*it);
  }
  // `cwd` has to be absolute, because the return below puts a slash in front whatever it holds. A
  // doubled slash, as from a `cwd` of "/", goes in the normalizing step.
  if (!absolute) resolved = std::string(cwd) + (resolved.empty() ? "" : "/" + resolved);
  std::string body = normalize_components(resolved, true);
  return "/" + body;
}

std::string path_dirname(std::string_view path) {
  if (path.empty()) return ".";
  std::string_view p = strip_trailing_slashes(path);
  std::size_t slash = p.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // For "/a" the only slash is the root, so one character is kept and the result is "/". Stripping
  // again turns the "a/" left from "a//b" into "a".
  std::string_view dir = strip_trailing_slashes(p.substr(0, slash == 0 ? 1 : slash));
  return std::string(dir);
}

std::string path_basename(std::string_view path, std::string_view ext) {
  std::string_view p = strip_trailing_slashes(path);
  if (p == "/") return "";
  std::size_t slash = p.rfind('/');
  std::string_view base = slash == std::string_view::npos ? p : p.substr(slash + 1);
  // The strict size test keeps a name that is nothing but the suffix: ".html" without ".html"
  // stays ".html", while "index.html" becomes "index".
  if (!ext.empty() && base.size() > ext.size() && base.ends_with(ext)) {
    base.remove_suffix(ext.size());
  }
  return std::string(base);
}

std::string path_extname(std::string_view path) {
  std::string base = path_basename(path);
  std::size_t dot = base.rfind('.');
  // For "a.tar.gz" the last dot counts and gives ".gz"; a name ending in a dot gives ".".
  if (dot == std::string::npos || dot == 0) return "";
  // Leading dots name hidden files: "..name" has no extension either.
  if (base.find_first_not_of('.') > dot) return "";
  return base.substr(dot);
}

namespace {

// A user directory from the environment or from the user-dirs file of the configuration
// folder ("XDG_DOWNLOAD_DIR="$HOME/Downloads"").
std::optional<std::string> user_dir(const char* key, const std::string& home,
                                    const std::string& config, const EnvLookup& env) {
  // The environment wins over the file, and an empty variable counts as unset.
  if (auto value = env(key); value && !value->empty()) return value;
  std::ifstream file(config + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = std::string(key) + "=\"";
  while (std::getline(file, line)) {
    if (!line.starts_with(prefix) || !line.ends_with('"')) continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // The 5 is the length of "$HOME". With home "/home/u", "$HOME/Downloads" becomes
    // "/home/u/Downloads".
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    // The first well-formed line for the key decides; if its value is not absolute, later lines
    // are not tried. A missing file skips the loop and ends in no value.
    if (!path_is_absolute(value)) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::string, std::string> base_directory(std::string_view name,
                                                       std::string_view identifier,
                                                       const EnvLookup& env) {
  auto fail = [&] {
    return std::unexpected("the " + std::string(name) + " directory is not known on this system");
  };
  // A relative value is ignored in favour of the fallback, as if the variable were unset.
  auto xdg = [&](const char* key, const std::string& fallback) -> std::string {
    auto value = env(key);
    return value && path_is_absolute(*value) ? *value : fallback;
  };
  const std::optional<std::string> home_env = env("HOME");
  // The paths below build on HOME, so without an absolute one only "temp" can be answered. Other
  // names, even unknown ones, get the "not known" text.
  if (!home_env || !path_is_absolute(*home_env)) {
    if (name == "temp") return os::temp_dir().string();
    return fail();
  }
  const std::string home = *home_env;
  const std::string data = xdg("XDG_DATA_HOME", home + "/.local/share");
  const std::string config = xdg("XDG_CONFIG_HOME", home + "/.config");
  const std::string cache = xdg("XDG_CACHE_HOME", home + "/.cache");
  const std::string id(identifier);

  struct UserDir {
    std::string_view name;
    const char* key;
  };
  static constexpr UserDir kUserDirs[] = {
      {"audio", "XDG_MUSIC_DIR"},        {"document", "XDG_DOCUMENTS_DIR"},
      {"download", "XDG_DOWNLOAD_DIR"},  {"picture", "XDG_PICTURES_DIR"},
      {"public", "XDG_PUBLICSHARE_DIR"}, {"template", "XDG_TEMPLATES_DIR"},
      {"video", "XDG_VIDEOS_DIR"},
  };
  for (const UserDir& dir : kUserDirs) {
    if (name != dir.name) continue;
    auto found = user_dir(dir.key, home, config, env);
    // These folders have no fallback, unlike "desktop" further down, which becomes "Desktop" under
    // the home directory.
    if (!found) return fail();
    return *found;
  }

  if (name == "home") return home;
  if (name == "temp") return os::temp_dir().string();
  if (name == "data" || name == "localData") return data;
  if (name == "config") return config;
  if (name == "cache") return cache;
  if (name == "font") return data + "/fonts";
  if (name == "executable") return xdg("XDG_BIN_HOME", home + "/.local/bin");
  if (name == "desktop")
    return user_dir("XDG_DESKTOP_DIR", home, config, env).value_or(home + "/Desktop");
  if (name == "runtime") {
    auto runtime = env("XDG_RUNTIME_DIR");
    if (!runtime || !path_is_absolute(*runtime)) return fail();
    return *runtime;
  }
  if (name == "resource") {
    auto exe = os::executable_path();
    if (!exe) return fail();
    return exe->parent_path().string();
  }
  // Both names give one directory, just as "data" and "localData" do. With no XDG_DATA_HOME, home
  // "/home/u" and identifier "app.x" this is "/home/u/.local/share/app.x". The directory is not
  // created here.
  if (name == "appData" || name == "appLocalData") return data + "/" + id;
  if (name == "appConfig") return config + "/" + id;
  if (name == "appCache") return cache + "/" + id;
  if (name == "appLog") return data + "/" + id + "/logs";
  return std::unexpected("unknown base directory `" + std::string(name) + "`");
}

}  // namespace orvek::platform::shell::facilities
