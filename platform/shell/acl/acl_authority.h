// The command authority that checks every call against a resolved capability.
//
// A call is admitted when its command has a rule whose context fits the
// calling document (the application's own pages, or a remote address that the
// rule's URL pattern matches) and whose window or webview patterns match the
// caller's labels. The denied commands are looked at first.
//
// Thread rule: immutable after construction; admit() and select() may run on
// any thread.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/acl/capability.h"
#include "platform/shell/command_authority.h"
#include "platform/url/url.h"

namespace orvek::platform::shell::acl {

class AclAuthority final : public CommandAuthority {
 public:
  explicit AclAuthority(std::shared_ptr<const ResolvedCapability> capability);

  std::expected<void, std::string> admit(const CallOrigin& origin) const override;

  // The command's rules that fit the call, in their order; the refusal text
  // when none does.
  std::expected<std::vector<const CommandRule*>, std::string> select(
      const CallOrigin& origin) const;

  const ResolvedCapability& capability() const { return *capability_; }

 private:
  std::shared_ptr<const ResolvedCapability> capability_;
};

}  // namespace orvek::platform::shell::acl
