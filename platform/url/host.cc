// The host parser and domain to ASCII (URL Standard, "Host parsing").
#include "platform/url/host.h"

#include <unicode/uidna.h>

#include <array>

#include "platform/url/percent_encode.h"

namespace orvek::platform::url {
namespace {

// Checks that `s` is well-formed UTF-8. A percent-decoded host that is not
// would decode to U+FFFD, which UTS #46 disallows, so it fails either way.
bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

// UTS #46 ToASCII with Transitional_Processing off, CheckBidi and
// CheckJoiners on, UseSTD3ASCIIRules, CheckHyphens and VerifyDnsLength off.
// ICU is the IDNA implementation of the browser engine itself, so a host
// that the engine accepts is accepted here and maps to the same A-labels.
// ICU reports hyphen and DNS length problems as errors; with those two
// checks off they are not failures.
std::expected<std::string, ParseError> uts46_to_ascii(std::string_view domain) {
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* created = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    return U_SUCCESS(status) ? created : nullptr;
  }();
  if (idna == nullptr || domain.size() > 0x7FFFFFF) return std::unexpected(ParseError::kInvalidHost);
  constexpr std::uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                     UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                     UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                            out.data(), static_cast<int32_t>(out.size()), &info,
                                            &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length) + 1);
      continue;
    }
    if (U_FAILURE(status)) return std::unexpected(ParseError::kInvalidHost);
    if ((info.errors & ~kIgnored) != 0) return std::unexpected(ParseError::kInvalidHost);
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::unexpected(ParseError::kInvalidHost);
}

// opaque-host parser
std::expected<std::string, ParseError> parse_opaque_host(std::string_view input) {
  // 1. No forbidden host code point.
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) {
      return std::unexpected(ParseError::kInvalidHost);
    }
  }
  // 4. Percent-encode with the C0 control set.
  std::string out;
  out.reserve(input.size());
  append_percent_encoded(out, input, EncodeSet::kC0Control);
  return out;
}

}  // namespace

namespace {
constexpr std::array<std::uint8_t, 256> make_forbidden() {
  std::array<std::uint8_t, 256> t{};
  for (unsigned char c : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17)) t[c] = 3;
  for (int c = 0; c <= 0x1F; ++c) t[c] |= 2;
  t['%'] |= 2;
  t[0x7F] |= 2;
  return t;
}
// Bit 1: forbidden host code point; bit 2: forbidden domain code point.
constexpr std::array<std::uint8_t, 256> kForbidden = make_forbidden();
}  // namespace

bool is_forbidden_host_code_point(unsigned char c) { return (kForbidden[c] & 1) != 0; }

bool is_forbidden_domain_code_point(unsigned char c) { return (kForbidden[c] & 2) != 0; }

// domain to ASCII
std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  std::string result;
  // 1. The fast path: an ASCII domain with no A-label is only lower-cased.
  // One pass lower-cases, checks for forbidden code points and looks for
  // "xn--" at the start of each label.
  result.resize(domain.size());
  bool fast = true;
  bool forbidden = false;
  std::size_t label_start = 0;
  for (std::size_t i = 0; i < domain.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(domain[i]);
    if (c >= 0x80) {
      fast = false;
      break;
    }
    if (c == '.') {
      label_start = i + 1;
    } else if (i == label_start + 3 && c == '-' && domain[i - 1] == '-' &&
               ascii_lower(domain[i - 2]) == 'n' && ascii_lower(domain[i - 3]) == 'x') {
      fast = false;
      break;
    }
    forbidden = forbidden || is_forbidden_domain_code_point(c);
    result[i] = ascii_lower(static_cast<char>(c));
  }
  if (!fast) {
    // 1-2. UTS #46 processing; a processing error fails.
    auto processed = uts46_to_ascii(domain);
    if (!processed) return std::unexpected(processed.error());
    result = std::move(*processed);
    forbidden = false;
    for (char c : result) forbidden = forbidden || is_forbidden_domain_code_point(static_cast<unsigned char>(c));
  }
  // 3. The empty result fails.
  if (result.empty()) return std::unexpected(ParseError::kInvalidHost);
  // 4. No forbidden domain code point.
  if (forbidden) return std::unexpected(ParseError::kInvalidHost);
  return result;
}

// host parser
std::expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque) {
  // 1. An IPv6 address in brackets.
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::unexpected(ParseError::kInvalidHost);
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(address.error());
    std::string out = "[";
    append_ipv6(out, *address);
    out.push_back(']');
    return out;
  }
  // 2. Non-special URLs have opaque hosts.
  if (is_opaque) return parse_opaque_host(input);
  // 3-4. Percent-decode, then UTF-8 decode.
  std::string decoded;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    decoded = percent_decode(input);
    domain = decoded;
  }
  if (!is_valid_utf8(domain)) return std::unexpected(ParseError::kInvalidHost);
  // 5-6. Domain to ASCII.
  auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::unexpected(ascii_domain.error());
  // 7. A domain that ends in a number is an IPv4 address.
  if (ends_in_a_number(*ascii_domain)) {
    auto ipv4 = parse_ipv4(*ascii_domain);
    if (!ipv4) return std::unexpected(ipv4.error());
    std::string out;
    out.reserve(15);
    append_ipv4(out, *ipv4);
    return out;
  }
  // 8.
  return ascii_domain;
}

}  // namespace orvek::platform::url
