/*
 * Maps file names to installer kinds and kinds to their names, both by scanning one table, so a
 * new kind needs a single row here.
 */
#include "platform/codesign/installer_kind.h"

#include <array>
#include <cstddef>

namespace orvek::platform::codesign {
namespace {

struct Ending {
  std::string_view suffix;
  InstallerKind kind;
  std::string_view name;
};

// Suffixes must be lower case, since only the file name's side is lowered before comparing.
constexpr std::array<Ending, 4> kEndings{{
    {".exe", InstallerKind::kExe, "exe"},
    {".msi", InstallerKind::kMsi, "msi"},
    {".appimage", InstallerKind::kAppImage, "appimage"},
    {".deb", InstallerKind::kDeb, "deb"},
}};

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "Setup.EXE" matches ".exe" through its last four characters. The length test comes first because
// the subtraction below would wrap for a shorter text.
bool ends_with_ignoring_case(std::string_view text, std::string_view lower_suffix) {
  if (text.size() < lower_suffix.size()) return false;
  std::string_view tail = text.substr(text.size() - lower_suffix.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (ascii_lower(tail[i]) != lower_suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<InstallerKind> installer_kind(std::string_view file_name) {
  for (const Ending& ending : kEndings) {
    if (ends_with_ignoring_case(file_name, ending.suffix)) return ending.kind;
  }
  return std::nullopt;
}

std::string_view kind_name(InstallerKind kind) {
  for (const Ending& ending : kEndings) {
    if (ending.kind == kind) return ending.name;
  }
  // Reached only for a kind without a row in the table.
  return "";
}

}  // namespace orvek::platform::codesign
