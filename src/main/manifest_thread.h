// Building the application manifest on a thread of its own with a large stack.
#pragma once

#include <memory>

#include "platform/shell/assets.h"
#include "platform/shell/manifest.h"

namespace orvek::app {

inline constexpr std::size_t kManifestStackBytes = 8 * 1024 * 1024;

// build_app_manifest on a new thread with an 8 MiB stack, joined. A thread
// that cannot start aborts the process; a manifest that cannot be built ends
// it with exit code 101.
platform::shell::Manifest build_manifest_on_large_stack(
    std::shared_ptr<const platform::shell::AssetProvider> assets);

}  // namespace orvek::app
