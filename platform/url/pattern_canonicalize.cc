// URLPattern "Canonicalization". The URL parser's state overrides are
// reproduced here for the single state each function needs.
#include "platform/url/pattern_canonicalize.h"

#include "platform/url/host.h"
#include "platform/url/percent_encode.h"

namespace orvek::platform::url::pattern {
namespace {

PatternError invalid(std::string_view what, std::string_view value) {
  return PatternError{"invalid " + std::string(what) + " \"" + std::string(value) + "\""};
}

// The URL parser removes ASCII tab and newline from every input.
std::string without_tab_or_newline(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

std::string encode(std::string_view value, EncodeSet set) {
  std::string out;
  out.reserve(value.size());
  append_percent_encoded(out, without_tab_or_newline(value), set);
  return out;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  return scheme == "ftp" || scheme == "file" || scheme == "http" || scheme == "https" ||
         scheme == "ws" || scheme == "wss";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "ftp") return 21;
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return std::nullopt;
}

// canonicalize a protocol
Canonical canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  auto parsed = Url::parse(std::string(value) + "://dummy.invalid/");
  if (!parsed) return std::unexpected(invalid("protocol", value));
  // A value with more than a scheme would parse as a different scheme.
  std::string scheme(parsed->scheme());
  return scheme;
}

// canonicalize a username
Canonical canonicalize_username(std::string_view value) {
  return encode(value, EncodeSet::kUserinfo);
}

// canonicalize a password
Canonical canonicalize_password(std::string_view value) {
  return encode(value, EncodeSet::kUserinfo);
}

// canonicalize a hostname: the host state with the hostname state override,
// on a special URL.
Canonical canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  std::string input = without_tab_or_newline(value);
  std::string buffer;
  bool inside_brackets = false;
  for (char c : input) {
    if (c == ':' && !inside_brackets) return std::unexpected(invalid("hostname", value));
    if (c == '/' || c == '?' || c == '#' || c == '\\') break;
    if (c == '[') inside_brackets = true;
    if (c == ']') inside_brackets = false;
    buffer.push_back(c);
  }
  if (buffer.empty()) return std::unexpected(invalid("hostname", value));
  auto host = parse_host(buffer, false);
  if (!host) return std::unexpected(invalid("hostname", value));
  return std::move(*host);
}

// canonicalize an IPv6 hostname
Canonical canonicalize_ipv6_hostname(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') {
      return std::unexpected(invalid("IPv6 hostname", value));
    }
    out.push_back(ascii_lower(c));
  }
  return out;
}

// canonicalize a port: the port state with a state override.
Canonical canonicalize_port(std::string_view value, std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  std::string input = without_tab_or_newline(value);
  std::string digits;
  for (char c : input) {
    if (!is_ascii_digit(c)) break;
    digits.push_back(c);
  }
  if (digits.empty()) return std::unexpected(invalid("port", value));
  std::uint32_t port = 0;
  for (char d : digits) {
    port = port * 10 + static_cast<std::uint32_t>(d - '0');
    if (port > 65535) return std::unexpected(invalid("port", value));
  }
  if (protocol && default_port(*protocol) == port) return std::string();
  return std::to_string(port);
}

// canonicalize a pathname: the path start state of a special URL.
Canonical canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  const bool leading_slash = value[0] == '/';
  std::string modified = leading_slash ? "" : "/-";
  // With a state override "?" and "#" are path characters; encode them the
  // way the path state would, then let the parser do the rest. The final "#"
  // keeps trailing spaces from being stripped as trailing C0-or-space.
  for (char c : value) {
    if (c == '?') {
      modified += "%3F";
    } else if (c == '#') {
      modified += "%23";
    } else {
      modified.push_back(c);
    }
  }
  auto parsed = Url::parse("https://dummy.invalid" + modified + "#");
  if (!parsed) return std::unexpected(invalid("pathname", value));
  std::string result = parsed->pathname();
  if (!leading_slash) result = result.size() >= 2 ? result.substr(2) : std::string();
  return result;
}

// canonicalize an opaque pathname
Canonical canonicalize_opaque_pathname(std::string_view value) {
  return encode(value, EncodeSet::kC0Control);
}

// canonicalize a search: the query state with a state override, on a URL
// with no scheme.
Canonical canonicalize_search(std::string_view value) { return encode(value, EncodeSet::kQuery); }

// canonicalize a hash
Canonical canonicalize_hash(std::string_view value) { return encode(value, EncodeSet::kFragment); }

}  // namespace orvek::platform::url::pattern
