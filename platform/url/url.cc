// Url serialisation, component getters and origin (URL Standard, "URL
// serializing", "API", "Origin").
#include "platform/url/url.h"

#include <array>

namespace orvek::platform::url {

std::string_view to_string(ParseError error) {
  switch (error) {
    case ParseError::kInvalidScheme:
      return "not a URL: no scheme";
    case ParseError::kMissingHost:
      return "not a URL: missing host";
    case ParseError::kInvalidHost:
      return "not a URL: invalid host";
    case ParseError::kInvalidPort:
      return "not a URL: invalid port";
    case ParseError::kInvalidBase:
      return "not a URL: relative to a base that cannot be a base";
  }
  return "not a URL";
}

Origin Origin::tuple(std::string scheme, std::string host, std::optional<std::uint16_t> port) {
  Origin origin;
  origin.opaque_ = false;
  origin.scheme_ = std::move(scheme);
  origin.host_ = std::move(host);
  origin.port_ = port;
  return origin;
}

// serialization of an origin
std::string Origin::serialize() const {
  // 1. An opaque origin.
  if (opaque_) return "null";
  // 2-5.
  std::string out;
  out.reserve(scheme_.size() + host_.size() + 9);
  out += scheme_;
  out += "://";
  out += host_;
  if (port_) {
    out.push_back(':');
    out += std::to_string(*port_);
  }
  return out;
}

bool operator==(const Origin& a, const Origin& b) {
  // An opaque origin is the same only as itself, and copies lose identity.
  if (a.opaque_ || b.opaque_) return false;
  return a.scheme_ == b.scheme_ && a.host_ == b.host_ && a.port_ == b.port_;
}

bool Url::is_special() const {
  static constexpr std::array<std::string_view, 6> kSpecial = {"ftp", "file", "http",
                                                               "https", "ws", "wss"};
  for (std::string_view s : kSpecial) {
    if (scheme_ == s) return true;
  }
  return false;
}

// URL serializer
std::string Url::href() const {
  std::string out;
  out.reserve(scheme_.size() + username_.size() + password_.size() +
              (host_ ? host_->size() : 0) + path_.size() + (query_ ? query_->size() : 0) +
              (fragment_ ? fragment_->size() : 0) + 16);
  // 1.
  out += scheme_;
  out.push_back(':');
  // 2. The authority.
  if (host_) {
    out += "//";
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) {
        out.push_back(':');
        out += password_;
      }
      out.push_back('@');
    }
    out += *host_;
    if (port_) {
      out.push_back(':');
      out += std::to_string(*port_);
    }
  }
  // 3. A path that starts with an empty segment needs "/." when there is no
  // host, so that it does not read as an authority.
  if (!host_ && !opaque_path_ && path_.size() > 1 && path_[0] == '/' && path_[1] == '/') {
    out += "/.";
  }
  // 4-6.
  out += path_;
  if (query_) {
    out.push_back('?');
    out += *query_;
  }
  if (fragment_) {
    out.push_back('#');
    out += *fragment_;
  }
  return out;
}

std::string Url::protocol() const {
  std::string out = scheme_;
  out.push_back(':');
  return out;
}

std::string Url::host() const {
  if (!host_) return {};
  if (!port_) return *host_;
  std::string out = *host_;
  out.push_back(':');
  out += std::to_string(*port_);
  return out;
}

std::string_view Url::hostname() const {
  if (!host_) return {};
  return *host_;
}

std::string Url::port() const {
  if (!port_) return {};
  return std::to_string(*port_);
}

std::string Url::pathname() const { return path_; }

std::string Url::search() const {
  if (!query_ || query_->empty()) return {};
  return "?" + *query_;
}

std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return {};
  return "#" + *fragment_;
}

// origin
Origin Url::origin() const {
  // "blob": the origin of the URL its path holds, when that is http(s).
  if (scheme_ == "blob") {
    auto path_url = Url::parse(pathname());
    if (!path_url) return Origin::opaque();
    if (path_url->scheme_ == "http" || path_url->scheme_ == "https") return path_url->origin();
    return Origin::opaque();
  }
  // The tuple origins.
  if (scheme_ == "ftp" || scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" ||
      scheme_ == "wss") {
    return Origin::tuple(scheme_, host_.value_or(std::string()), port_);
  }
  // "file" and every other scheme: an opaque origin.
  return Origin::opaque();
}

}  // namespace orvek::platform::url
