#include "platform/shell/acl/acl_authority.h"

#include <optional>
#include <utility>
#include <variant>

#include "platform/shell/assets.h"

namespace orvek::platform::shell::acl {
namespace {

// The calling document as the check sees it: one of the application's own
// pages, or a remote page with its parsed address.
struct Caller {
  bool local = false;
  url::Url address;
};

// The framework serves the application's own pages only at kAssetOrigin, so
// the same scheme under another host or with a port is not one of them.
bool is_own_asset_address(const url::Url& address) {
  static const std::optional<url::Url> own = []() -> std::optional<url::Url> {
    auto parsed = url::Url::parse(kAssetOrigin);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
  }();
  return own && address.scheme() == own->scheme() && address.has_host() &&
         address.hostname() == own->hostname() && address.port_number() == own->port_number();
}

bool any_matches(const std::vector<std::shared_ptr<const GlobPattern>>& patterns,
                 const std::string& label) {
  for (const auto& pattern : patterns) {
    if (pattern->matches(label)) return true;
  }
  return false;
}

bool context_fits(const CallerContext& context, const Caller& caller) {
  if (std::holds_alternative<LocalContext>(context)) return caller.local;
  if (caller.local) return false;
  return std::get<RemoteContext>(context).pattern->test(caller.address);
}

std::vector<const CommandRule*> fitting(const std::vector<CommandRule>& rules, const Caller& caller,
                                        const CallOrigin& origin) {
  std::vector<const CommandRule*> selected;
  for (const CommandRule& rule : rules) {
    if (!context_fits(rule.context, caller)) continue;
    if (any_matches(rule.webviews, origin.webview_label) ||
        any_matches(rule.windows, origin.window_label)) {
      selected.push_back(&rule);
    }
  }
  return selected;
}

}  // namespace

AclAuthority::AclAuthority(std::shared_ptr<const ResolvedCapability> capability)
    : capability_(std::move(capability)) {}

std::expected<void, std::string> AclAuthority::admit(const CallOrigin& origin) const {
  auto selected = select(origin);
  if (!selected) return std::unexpected(std::move(selected).error());
  return {};
}

std::expected<std::vector<const CommandRule*>, std::string> AclAuthority::select(
    const CallOrigin& origin) const {
  // A document whose address does not parse has no origin to admit.
  auto address = url::Url::parse(origin.frame_url);
  if (!address) return std::unexpected(not_allowed_text(origin.command));
  const Caller caller{.local = is_own_asset_address(*address), .address = std::move(*address)};

  if (const auto denied = capability_->denied_commands.find(origin.command);
      denied != capability_->denied_commands.end() &&
      !fitting(denied->second, caller, origin).empty()) {
    return std::unexpected(not_allowed_text(origin.command));
  }
  const auto allowed = capability_->allowed_commands.find(origin.command);
  if (allowed == capability_->allowed_commands.end()) {
    return std::unexpected(not_allowed_text(origin.command));
  }
  auto selected = fitting(allowed->second, caller, origin);
  if (selected.empty()) return std::unexpected(not_allowed_text(origin.command));
  return selected;
}

}  // namespace orvek::platform::shell::acl
