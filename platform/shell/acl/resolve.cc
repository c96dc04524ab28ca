/*
 * Turns declared capabilities into the per-command rule tables that calls are checked against. For
 * each capability, the expander follows its permission references through the manifests and
 * gathers the commands they allow and deny. The capability's own labels and addresses are then
 * compiled into rules, one per calling context, and that list is stored under each gathered
 * command. The first error at any stage ends the whole resolution, so no partial table is
 * returned.
 */
#include "platform/shell/acl/resolve.h"

#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace orvek::platform::shell::acl {
namespace {

// Sets, because several references may reach the same command; it is then kept once.
struct Granted {
  std::set<std::string> allow;
  std::set<std::string> deny;
};

// Permission references nest through sets; a cycle or an absurd depth is a
// broken manifest, not something to loop on.
constexpr int kMaxDepth = 16;

class Expander {
 public:
  explicit Expander(const ManifestSet& manifests) : manifests_(manifests) {}

  // Adds to `out` as it goes, so after an error `out` may hold part of the commands and must be
  // discarded.
  std::expected<void, ResolveError> expand(std::string_view reference, std::string_view owner,
                                           Granted& out, int depth = 0) {
    // The top reference has depth 0, so 16 nested steps pass and the 17th fails. A set that
    // contains itself ends here too.
    if (depth > kMaxDepth) {
      return std::unexpected(
          ResolveError{"permission sets nest too deep at \"" + std::string(reference) + "\""});
    }
    std::string_view key = owner;
    std::string_view identifier = reference;
    // Splits at the last colon, so an owner key may itself contain colons: "a:b:c" means
    // identifier "c" of owner "a:b". Without a colon the reference stays within `owner`.
    if (const auto colon = reference.rfind(':'); colon != std::string_view::npos) {
      key = reference.substr(0, colon);
      identifier = reference.substr(colon + 1);
    }
    const auto manifest = manifests_.find(std::string(key));
    if (manifest == manifests_.end()) {
      return std::unexpected(ResolveError{"unknown permission owner \"" + std::string(key) +
                                          "\" in \"" + std::string(reference) + "\""});
    }
    const PermissionManifest& m = manifest->second;
    // A permission takes precedence over a set with the same identifier, and a named set called
    // "default" over the manifest's default set.
    if (const auto p = m.permissions.find(std::string(identifier)); p != m.permissions.end()) {
      out.allow.insert(p->second.commands_allow.begin(), p->second.commands_allow.end());
      out.deny.insert(p->second.commands_deny.begin(), p->second.commands_deny.end());
      return {};
    }
    const PermissionSet* set = nullptr;
    if (const auto s = m.sets.find(std::string(identifier)); s != m.sets.end()) {
      set = &s->second;
    } else if (identifier == kDefaultSetIdentifier && m.default_set) {
      set = &*m.default_set;
    }
    if (set == nullptr) {
      return std::unexpected(ResolveError{"unknown permission \"" + std::string(reference) + "\""});
    }
    for (const std::string& inner : set->permissions) {
      // Passes `key`, not `owner`: unqualified names inside a set belong to the manifest that
      // holds the set, even when the set was reached from another one.
      auto expanded = expand(inner, key, out, depth + 1);
      if (!expanded) return expanded;
    }
    return {};
  }

 private:
  // Held by reference, so the manifests must outlive the expander.
  const ManifestSet& manifests_;
};

std::expected<std::vector<std::shared_ptr<const GlobPattern>>, ResolveError> compile_globs(
    const std::vector<std::string>& texts) {
  std::vector<std::shared_ptr<const GlobPattern>> out;
  out.reserve(texts.size());
  for (const std::string& text : texts) {
    auto glob = GlobPattern::compile(text);
    if (!glob) return std::unexpected(ResolveError{std::move(glob).error().message});
    // Shared ownership lets every rule copied from this list use the same compiled pattern.
    out.push_back(std::make_shared<const GlobPattern>(std::move(*glob)));
  }
  return out;
}

// Gives one rule for the local context, if enabled, plus one per remote URL: local with two URLs
// makes three. With neither, the list is empty and its commands fit no caller.
std::expected<std::vector<CommandRule>, ResolveError> rules_of(const Capability& capability) {
  auto windows = compile_globs(capability.windows);
  if (!windows) return std::unexpected(std::move(windows).error());
  auto webviews = compile_globs(capability.webviews);
  if (!webviews) return std::unexpected(std::move(webviews).error());

  std::vector<CommandRule> rules;
  if (capability.local) {
    rules.push_back({.context = LocalContext{}, .windows = *windows, .webviews = *webviews});
  }
  for (const std::string& text : capability.remote_urls) {
    auto pattern = url::UrlPattern::compile(text);
    if (!pattern) {
      return std::unexpected(ResolveError{"URL pattern \"" + text +
                                          "\" does not compile: " + pattern.error().message});
    }
    rules.push_back({.context = RemoteContext{.pattern_text = text,
                                              .pattern = std::make_shared<const url::UrlPattern>(
                                                  std::move(*pattern))},
                     .windows = *windows,
                     .webviews = *webviews});
  }
  return rules;
}

void add_rules(std::map<std::string, std::vector<CommandRule>>& map,
               const std::set<std::string>& commands, const std::vector<CommandRule>& rules) {
  // A later insert under a name replaces the earlier list.
  for (const std::string& command : commands) map[command] = rules;
}

}  // namespace

std::expected<ResolvedCapability, ResolveError> resolve(std::span<const Capability> capabilities,
                                                        const ManifestSet& manifests) {
  ResolvedCapability resolved;
  Expander expander(manifests);
  for (const Capability& capability : capabilities) {
    // Starts afresh for each capability, so commands granted by one are not paired with the
    // windows or addresses of another.
    Granted granted;
    for (const std::string& reference : capability.permissions) {
      // Unqualified references in a capability are looked up in the application's own manifest.
      auto expanded = expander.expand(reference, kAppManifestKey, granted);
      if (!expanded) {
        return std::unexpected(ResolveError{"capability \"" + capability.identifier +
                                            "\": " + expanded.error().message});
      }
    }
    auto rules = rules_of(capability);
    if (!rules) {
      return std::unexpected(
          ResolveError{"capability \"" + capability.identifier + "\": " + rules.error().message});
    }
    add_rules(resolved.allowed_commands, granted.allow, *rules);
    add_rules(resolved.denied_commands, granted.deny, *rules);
  }
  return resolved;
}

}  // namespace orvek::platform::shell::acl
