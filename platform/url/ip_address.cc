// IPv4 and IPv6 address parsing and serialisation (URL Standard, "Hosts").
#include <optional>

#include "platform/url/host.h"
#include "platform/url/percent_encode.h"

namespace orvek::platform::url {
namespace {

// IPv4 number parser. Values beyond 32 bits are clamped: every caller only
// needs to know that they are too big.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  // 1. An empty part is no number.
  if (input.empty()) return std::nullopt;
  // 2. The radix prefix: "0x" or "0X" for hexadecimal, a leading "0" for octal.
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // 3. Nothing after the prefix is zero.
  if (input.empty()) return 0;
  // 4. Every digit must belong to the radix.
  std::uint64_t value = 0;
  for (char c : input) {
    int digit;
    if (radix == 16) {
      if (!is_ascii_hex_digit(c)) return std::nullopt;
      digit = hex_value(c);
    } else if (radix == 8) {
      if (c < '0' || c > '7') return std::nullopt;
      digit = c - '0';
    } else {
      if (!is_ascii_digit(c)) return std::nullopt;
      digit = c - '0';
    }
    // 5. The number itself.
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFFFull) value = 0xFFFFFFFFFFull;
  }
  return value;
}

}  // namespace

// ends in a number checker
bool ends_in_a_number(std::string_view input) {
  // 1-2. The last label, ignoring one trailing empty label.
  if (!input.empty() && input.back() == '.') {
    input.remove_suffix(1);
    if (input.empty()) return false;
  }
  // 3. The last label.
  std::size_t dot = input.rfind('.');
  std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  // 4. Only ASCII digits.
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    if (all_digits) return true;
  }
  // 5. Any other form the IPv4 number parser takes (hexadecimal).
  return parse_ipv4_number(last).has_value();
}

// IPv4 parser
std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input) {
  // 1. Split on ".".
  std::array<std::string_view, 5> parts;
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = input.find('.', start);
    std::string_view part = input.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // 3 (early). More than four parts fails whatever they hold.
    if (count == parts.size()) return std::unexpected(ParseError::kInvalidHost);
    parts[count++] = part;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // 2. A trailing empty part is dropped when there are others.
  if (parts[count - 1].empty() && count > 1) --count;
  // 3. At most four parts.
  if (count > 4) return std::unexpected(ParseError::kInvalidHost);
  // 4-5. Each part is a number.
  std::array<std::uint64_t, 4> numbers{};
  for (std::size_t i = 0; i < count; ++i) {
    auto number = parse_ipv4_number(parts[i]);
    if (!number) return std::unexpected(ParseError::kInvalidHost);
    numbers[i] = *number;
  }
  // 7. Every part but the last is one byte.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::unexpected(ParseError::kInvalidHost);
  }
  // 8. The last part fills the remaining bytes.
  std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) {
    return std::unexpected(ParseError::kInvalidHost);
  }
  // 9-11. Assemble.
  std::uint64_t ipv4 = last;
  for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

// IPv6 parser
std::expected<std::array<std::uint16_t, 8>, ParseError> parse_ipv6(std::string_view input) {
  const auto fail = std::unexpected(ParseError::kInvalidHost);
  // 1-4.
  std::array<std::uint16_t, 8> address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  auto at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };
  // 5. A leading "::".
  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return fail;
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  // 6. Pieces.
  while (at(pointer) != -1) {
    // 6.1.
    if (piece_index == 8) return fail;
    // 6.2. A compression.
    if (at(pointer) == ':') {
      if (compress) return fail;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    // 6.3-6.4. Up to four hex digits.
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && at(pointer) != -1 && is_ascii_hex_digit(static_cast<char>(at(pointer)))) {
      value = value * 0x10 + static_cast<std::uint32_t>(hex_value(static_cast<char>(at(pointer))));
      ++pointer;
      ++length;
    }
    // 6.5. An embedded IPv4 address.
    if (at(pointer) == '.') {
      if (length == 0) return fail;
      pointer -= length;
      if (piece_index > 6) return fail;
      int numbers_seen = 0;
      while (at(pointer) != -1) {
        std::optional<std::uint32_t> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return fail;
          }
        }
        if (at(pointer) == -1 || !is_ascii_digit(static_cast<char>(at(pointer)))) return fail;
        while (at(pointer) != -1 && is_ascii_digit(static_cast<char>(at(pointer)))) {
          std::uint32_t number = static_cast<std::uint32_t>(at(pointer) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return fail;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return fail;
          ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return fail;
      break;
    }
    // 6.6. A separator must be followed by more.
    if (at(pointer) == ':') {
      ++pointer;
      if (at(pointer) == -1) return fail;
    } else if (at(pointer) != -1) {
      // 6.7.
      return fail;
    }
    // 6.8-6.9.
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // 7. Move the pieces after the compression to the end.
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // 8. Without compression all eight pieces are needed.
    return fail;
  }
  return address;
}

// IPv4 serializer
void append_ipv4(std::string& out, std::uint32_t address) {
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i != 0) out.push_back('.');
  }
}

// IPv6 serializer (without the brackets)
void append_ipv6(std::string& out, const std::array<std::uint16_t, 8>& address) {
  // 2. The first longest run of two or more zero pieces is compressed.
  std::optional<std::size_t> compress;
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  // 3-4.
  bool ignore0 = false;
  constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    std::uint16_t piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      int digit = (piece >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
}

}  // namespace orvek::platform::url
