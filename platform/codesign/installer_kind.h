// The kinds of installer the program can be handed, told apart by the end of the file name.
#pragma once

#include <optional>
#include <string_view>

namespace orvek::platform::codesign {

enum class InstallerKind { kExe, kMsi, kAppImage, kDeb };

// The kind whose ending ends `file_name`, compared without regard to ASCII case, the endings
// tried in the order ".exe", ".msi", ".appimage", ".deb"; nothing when none matches.
std::optional<InstallerKind> installer_kind(std::string_view file_name);

// The kind's name as it is written into the signed message ("exe", "msi", "appimage", "deb").
std::string_view kind_name(InstallerKind kind);

}  // namespace orvek::platform::codesign
