// The path facility.
#include <filesystem>
#include <vector>

#include "platform/os/process.h"
#include "platform/shell/app.h"
#include "platform/shell/args.h"
#include "platform/shell/facilities/facility_state.h"
#include "platform/shell/facilities/path_ops.h"

namespace orvek::platform::shell::facilities {
namespace {

// An absent argument gives an empty list and not an error, which the callers turn into a result of
// their own: join then answers "." and resolve the current directory. One entry that is not a
// string fails the whole call.
std::expected<std::vector<std::string>, std::string> arg_paths(const Invocation& call) {
  auto value = arg_optional_json(call, "paths");
  if (!value) return std::unexpected(value.error());
  std::vector<std::string> paths;
  if (!*value) return paths;
  if (!(*value)->is_array()) {
    return std::unexpected("invalid args `paths` for command `" + call.name() +
                           "`: an array of strings is required");
  }
  for (const nlohmann::json& item : **value) {
    if (!item.is_string()) {
      return std::unexpected("invalid args `paths` for command `" + call.name() +
                             "`: an array of strings is required");
    }
    paths.push_back(item.get<std::string>());
  }
  return paths;
}

// Wraps an operation that needs nothing but the required "path" argument. `op` is kept by value
// inside the handler, and its string or bool becomes the reply.
template <class F>
CommandHandler on_path(F op) {
  return [op](FacilityState&, Invocation& call) -> Reply {
    auto path = arg_string(call, "path");
    if (!path) return std::unexpected(path.error());
    return op(*path);
  };
}

// Looks up the named directory first, then puts the optional "path" on top of it. Base "/home/u"
// with "docs/../a" gives "/home/u/a".
Reply resolve_directory(FacilityState&, Invocation& call) {
  auto name = arg_string(call, "directory");
  if (!name) return std::unexpected(name.error());
  auto base = base_directory(*name, call.app().manifest().identifier, os::env_var);
  if (!base) return std::unexpected(base.error());
  auto tail = arg_optional_string(call, "path");
  if (!tail) return std::unexpected(tail.error());
  // Without a tail the directory is answered exactly as base_directory() gave it, with no
  // normalizing.
  if (!*tail || (*tail)->empty()) return *base;
  const std::string segments[] = {*base, **tail};
  return path_resolve(segments, *base);
}

Reply resolve(FacilityState&, Invocation& call) {
  auto paths = arg_paths(call);
  if (!paths) return std::unexpected(paths.error());
  std::error_code ec;
  // The error_code form reports a failure, such as a deleted working directory, as a value; the
  // other form would throw out of the handler.
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) return std::unexpected("cannot read the current directory: " + ec.message());
  return path_resolve(*paths, cwd.string());
}

Reply join(FacilityState&, Invocation& call) {
  auto paths = arg_paths(call);
  if (!paths) return std::unexpected(paths.error());
  return path_join(*paths);
}

// `ext` is optional, and the empty default makes path_basename() keep the whole name.
Reply basename(FacilityState&, Invocation& call) {
  auto path = arg_string(call, "path");
  if (!path) return std::unexpected(path.error());
  auto ext = arg_optional_string(call, "ext");
  if (!ext) return std::unexpected(ext.error());
  return path_basename(*path, ext->value_or(""));
}

}  // namespace

// The lambdas are needed because the path functions take views and one has a default argument,
// while on_path() passes a plain string.
void add_path_commands(CommandTable& t) {
  t["path|resolve_directory"] = resolve_directory;
  t["path|resolve"] = resolve;
  t["path|normalize"] = on_path([](const std::string& p) { return path_normalize(p); });
  t["path|join"] = join;
  t["path|dirname"] = on_path([](const std::string& p) { return path_dirname(p); });
  t["path|extname"] = on_path([](const std::string& p) { return path_extname(p); });
  t["path|basename"] = basename;
  t["path|is_absolute"] = on_path([](const std::string& p) { return path_is_absolute(p); });
}

}  // namespace orvek::platform::shell::facilities
