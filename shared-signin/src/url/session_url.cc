#include "shared-signin/src/url/session_url.h"

#include "platform/base/text.h"
#include "shared-signin/src/api_base.h"

namespace orvek::shared_signin::url {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Removes Unicode white space from both ends; text that is not UTF-8 is
// trimmed of ASCII white space only.
std::string_view trim(std::string_view in) {
  if (text::is_valid_utf8(in)) return text::trim_unicode_whitespace(in);
  while (!in.empty() && text::is_unicode_whitespace(static_cast<unsigned char>(in.front())) &&
         static_cast<unsigned char>(in.front()) < 0x80)
    in.remove_prefix(1);
  while (!in.empty() && text::is_unicode_whitespace(static_cast<unsigned char>(in.back())) &&
         static_cast<unsigned char>(in.back()) < 0x80)
    in.remove_suffix(1);
  return in;
}

}  // namespace

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (is_unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string session_url(std::string_view ticket, std::string_view next_path) {
  return api_base_address() + "/api/sso/session?ticket=" + percent_encode(ticket) +
         "&next=" + percent_encode(next_path);
}

std::string sanitize_next(std::string_view input) {
  std::string_view text = trim(input);
  if (auto scheme_end = text.find("://"); scheme_end != std::string_view::npos) {
    text.remove_prefix(scheme_end + 3);
  }
  std::string result;
  auto first = text.find_first_of("/?#");
  if (first == std::string_view::npos) {
    result = "/";
  } else if (text[first] == '/') {
    result = std::string(text.substr(first));
  } else {
    result = "/" + std::string(text.substr(first));
  }
  std::size_t leading = 0;
  while (result.size() - leading >= 2 && result[leading] == '/' && result[leading + 1] == '/') {
    ++leading;
  }
  result.erase(0, leading);
  return result.empty() ? "/" : result;
}

}  // namespace orvek::shared_signin::url
