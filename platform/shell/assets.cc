/*
 * Maps a request path to a stored asset and its MIME type. resolve_asset gets a normalised key
 * from request_key_path, which percent-decodes the path and repairs its UTF-8, then asks the
 * provider for up to four candidate keys and returns the first hit.
 */
#include "platform/shell/assets.h"

#include <array>

namespace orvek::platform::shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Both digits must lie inside the text: "%41" becomes "A", while "%4" and "%zz" are copied
    // through unchanged.
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = hex_value(in[i + 1]);
      int lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

// Length of the valid UTF-8 sequence at `s[i]`, 0 when it is not one.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) return 1;
  std::size_t len = 0;
  unsigned min = 0;
  unsigned cp = 0;
  if ((b & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Rejects overlong forms, surrogates and values past the Unicode range. The bytes C0 AF have the
  // right shape but decode to 0x2F, below the two-byte minimum of 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Invalid sequences become U+FFFD, one per offending byte.
std::string to_valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = utf8_sequence(s, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so a valid character right after a broken lead byte is kept.
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string request_key_path(std::string_view request_path) {
  // The query is cut before decoding, so an encoded "%3F" stays part of the key.
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = to_valid_utf8(percent_decode(path));
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  if (decoded.empty()) decoded = "index.html";
  return decoded;
}

}  // namespace

std::optional<ResolvedAsset> resolve_asset(const AssetProvider& provider,
                                           std::string_view request_path) {
  std::string path = request_key_path(request_path);
  // The path has no leading slash left here. "/docs/" tries "/docs", "/docs.html" and
  // "/docs/index.html", then falls back to the start page, so an unknown path still gets an answer
  // when the provider has "/index.html".
  const std::array<std::string, 4> candidates = {
      "/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
  for (const std::string& key : candidates) {
    if (auto bytes = provider.get(key)) {
      // The type follows the key that matched, not the request: "/about" served from "/about.html"
      // is text/html.
      return ResolvedAsset{key, std::move(*bytes), mime_type_for(key)};
    }
  }
  return std::nullopt;
}

std::string mime_type_for(std::string_view key) {
  struct Type {
    std::string_view ext;
    std::string_view mime;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html"},       {".htm", "text/html"},
      {".js", "text/javascript"},   {".mjs", "text/javascript"},
      {".css", "text/css"},         {".json", "application/json"},
      {".svg", "image/svg+xml"},    {".png", "image/png"},
      {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},        {".webp", "image/webp"},
      {".ico", "image/x-icon"},     {".wasm", "application/wasm"},
      {".txt", "text/plain"},       {".woff2", "font/woff2"},
      {".woff", "font/woff"},
  };
  for (const Type& t : kTypes) {
    // The match is case-sensitive, and the size test keeps the start offset from wrapping on a
    // short key.
    if (key.size() >= t.ext.size() && key.substr(key.size() - t.ext.size()) == t.ext) {
      return std::string(t.mime);
    }
  }
  return "application/octet-stream";
}

}  // namespace orvek::platform::shell
