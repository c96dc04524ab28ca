// A URL as the WHATWG URL Standard's basic URL parser produces it, with the
// standard's serialisation, component getters and origin.
//
// Every security decision that names a host (is this our own page, may this
// origin call host commands) goes through this parser, so it follows the
// standard to the letter: the browser engine parses the same text the same way.
//
// Thread safety: a Url is an immutable value; parse() is safe on any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace orvek::platform::url {

// The input is not a URL (the standard's "failure"). The kind says which rule
// refused it; callers need only the fact that it failed.
enum class ParseError {
  kInvalidScheme,   // no scheme and no usable base
  kMissingHost,     // a special URL with an empty host
  kInvalidHost,     // forbidden code point, bad IPv4/IPv6, IDNA failure
  kInvalidPort,     // not a number, or above 65535
  kInvalidBase,     // relative input against a base with an opaque path
};

std::string_view to_string(ParseError error);

// The origin of a URL. A tuple origin (scheme, host, port) for http, https,
// ws, wss and ftp, the inner URL's origin for blob, an opaque origin otherwise.
// Two opaque origins never compare equal here: each stands for itself, and
// nothing in this program needs to compare one with itself.
class Origin {
 public:
  static Origin opaque() { return Origin(); }
  static Origin tuple(std::string scheme, std::string host, std::optional<std::uint16_t> port);

  bool is_opaque() const { return opaque_; }
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }  // serialised host
  std::optional<std::uint16_t> port() const { return port_; }

  // "null" for an opaque origin, else scheme "://" host [":" port].
  std::string serialize() const;

  friend bool operator==(const Origin& a, const Origin& b);

 private:
  Origin() = default;
  bool opaque_ = true;
  std::string scheme_;
  std::string host_;
  std::optional<std::uint16_t> port_;
};

class Url {
 public:
  // The basic URL parser with no state override. `base` is used for relative
  // input; a null base parses `input` as an absolute URL.
  static std::expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

  // The URL serializer (with the fragment).
  std::string href() const;

  // The component getters of the URL class, in their exact forms.
  std::string protocol() const;  // scheme followed by ":"
  std::string_view username() const { return username_; }
  std::string_view password() const { return password_; }
  std::string host() const;       // serialised host, then ":" and the port when there is one
  std::string_view hostname() const;  // serialised host, empty when there is none
  std::string port() const;       // empty when absent or the scheme's default
  std::string pathname() const;   // the path serializer
  std::string search() const;     // "?" and the query, empty when empty or absent
  std::string hash() const;       // "#" and the fragment, empty when empty or absent

  std::string_view scheme() const { return scheme_; }  // without ":"
  bool has_host() const { return host_.has_value(); }
  std::optional<std::uint16_t> port_number() const { return port_; }
  bool has_opaque_path() const { return opaque_path_; }
  bool is_special() const;
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  Origin origin() const;

  friend bool operator==(const Url& a, const Url& b) = default;

 private:
  friend class BasicUrlParser;
  Url() = default;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;  // serialised (IPv6 in brackets)
  std::optional<std::uint16_t> port_;
  // A URL path as its serialisation: each segment preceded by "/" (an empty
  // list is the empty text), or the opaque path itself.
  std::string path_;
  bool opaque_path_ = false;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

}  // namespace orvek::platform::url
