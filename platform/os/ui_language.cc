/*
 * Maps the user's locale settings to a Windows language identifier. user_ui_language picks one
 * locale name from the environment, and language_id_for_locale reduces it to its language code and
 * looks that up in a fixed table. Territory does not affect the result, and whatever finds no
 * match ends as English.
 */
#include "platform/os/ui_language.h"

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

namespace orvek::platform::os {
namespace {

constexpr std::uint16_t kEnglish = 0x0409;
// Sub-language 1 shifted above the 10 primary bits; combined with 0x29 for "fa" it gives 0x0429.
constexpr std::uint16_t kSublangDefault = 0x0400;

// ISO 639 code to Windows primary language.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 56> kPrimary{{
    {"ar", 0x01}, {"bg", 0x02},  {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08},  {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
    {"he", 0x0D}, {"hu", 0x0E},  {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"nb", 0x14},  {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16},
    {"ro", 0x18}, {"ru", 0x19},  {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D},
    {"th", 0x1E}, {"tr", 0x1F},  {"ur", 0x20}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23},
    {"sl", 0x24}, {"et", 0x25},  {"lv", 0x26}, {"lt", 0x27}, {"tg", 0x28}, {"fa", 0x29},
    {"vi", 0x2A}, {"hy", 0x2B},  {"az", 0x2C}, {"eu", 0x2D}, {"mk", 0x2F}, {"af", 0x36},
    {"ka", 0x37}, {"hi", 0x39},  {"ms", 0x3E}, {"kk", 0x3F}, {"uz", 0x43}, {"bn", 0x45},
    {"ps", 0x63}, {"ckb", 0x92},
}};

std::string_view first_entry(std::string_view list) {
  // LANGUAGE is a colon-separated priority list.
  while (!list.empty()) {
    std::size_t colon = list.find(':');
    std::string_view entry = list.substr(0, colon);
    // Skips empty entries: ":fr:en" gives "fr", while "::" gives nothing and the caller moves on
    // to the next variable.
    if (!entry.empty()) return entry;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace

std::uint16_t language_id_for_locale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  std::size_t end = locale.find_first_of("_-.@");
  // "pt_BR.UTF-8" becomes "pt" and ends as 0x0416. Without a separator, end is npos and the whole
  // name is kept.
  std::string code(locale.substr(0, end));
  for (char& ch : code) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  // Must precede the table lookup, which would give 0x0404 for "zh".
  if (code == "zh") return 0x0804;  // Windows' default Chinese is the PRC one
  for (const auto& [name, primary] : kPrimary) {
    if (name == code) return static_cast<std::uint16_t>(kSublangDefault | primary);
  }
  return kEnglish;
}

std::uint16_t user_ui_language() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    std::string_view text = value;
    if (std::string_view(name) == "LANGUAGE") text = first_entry(text);
    // The first non-empty value decides even if its language is unknown: LANGUAGE=xx with
    // LANG=fr_FR gives English, not French.
    if (!text.empty()) return language_id_for_locale(text);
  }
  return kEnglish;
}

}  // namespace orvek::platform::os
