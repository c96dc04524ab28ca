// Capabilities as declared, and the resolved form the command authority checks
// calls against.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/shell/acl/glob.h"
#include "platform/url/url_pattern.h"

namespace orvek::platform::shell::acl {

// A capability as the application declares it.
struct Capability {
  std::string identifier{};
  std::vector<std::string> windows{};      // glob patterns of window labels
  std::vector<std::string> webviews{};     // glob patterns of webview labels
  bool local = true;                       // the application's own pages are admitted
  std::vector<std::string> remote_urls{};  // URLPattern constructor strings
  // Permission references: "identifier" (the application's manifest),
  // "owner:identifier" (another manifest; "owner" alone names its default set).
  std::vector<std::string> permissions{};
};

// Where a rule admits calls from.
struct LocalContext {
  friend bool operator==(const LocalContext&, const LocalContext&) = default;
};
struct RemoteContext {
  std::string pattern_text{};
  // Compiled once; every rule made from the same text shares it.
  std::shared_ptr<const url::UrlPattern> pattern{};
};
using CallerContext = std::variant<LocalContext, RemoteContext>;

struct CommandRule {
  CallerContext context;
  std::vector<std::shared_ptr<const GlobPattern>> windows{};
  std::vector<std::shared_ptr<const GlobPattern>> webviews{};
  std::optional<std::uint64_t> scope{};  // key into the scope tables
};

// Scope values attached to a command or to everything, as JSON texts.
struct ScopeValues {
  std::vector<std::string> allow{};
  std::vector<std::string> deny{};
};

struct ResolvedCapability {
  // By command name, byte-wise order.
  std::map<std::string, std::vector<CommandRule>> allowed_commands{};
  std::map<std::string, std::vector<CommandRule>> denied_commands{};
  std::map<std::uint64_t, ScopeValues> command_scopes{};
  std::map<std::string, ScopeValues> global_scopes{};
};

}  // namespace orvek::platform::shell::acl
