/*
 * Decides for each byte whether an encode set needs it escaped, writes the escaped form, and turns
 * such text back into bytes. make_table folds the sets into one array of bit masks at compile
 * time. Both in_encode_set and the string overload of append_percent_encoded read that array, and
 * both count bytes from 0x80 up as members of every set.
 */
#include "platform/url/percent_encode.h"

#include <array>

namespace orvek::platform::url {
namespace {

// One bit per encode set for each ASCII byte, built once at compile time.
constexpr std::uint8_t bit(EncodeSet set) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(set)); }

// The eight sets exactly fill the eight bits of an entry, so a ninth would not fit std::uint8_t.
// The loops below rely on kFormUrlencoded being the last enumerator.
constexpr std::array<std::uint8_t, 128> make_table() {
  std::array<std::uint8_t, 128> table{};
  auto add = [&](std::string_view chars, EncodeSet set) {
    for (char c : chars) table[static_cast<unsigned char>(c)] |= bit(set);
  };
  // C0 control percent-encode set: C0 controls and everything above "~".
  for (int c = 0; c < 0x20; ++c) {
    for (int s = 0; s <= static_cast<int>(EncodeSet::kFormUrlencoded); ++s) {
      table[c] |= bit(static_cast<EncodeSet>(s));
    }
  }
  for (int s = 0; s <= static_cast<int>(EncodeSet::kFormUrlencoded); ++s) {
    table[0x7F] |= bit(static_cast<EncodeSet>(s));
  }
  // Each set is the one before it plus the listed code points.
  constexpr std::string_view kFragment = " \"<>`";
  // Holds "#" but not the backtick of kFragment, so neither of the two sets contains the other.
  constexpr std::string_view kQuery = " \"#<>";
  constexpr std::string_view kPathExtra = "?`{}";
  constexpr std::string_view kUserinfoExtra = "/:;=@[\\]^|";
  constexpr std::string_view kComponentExtra = "$%&+,";
  constexpr std::string_view kFormExtra = "!'()~";
  add(kFragment, EncodeSet::kFragment);
  add(kQuery, EncodeSet::kQuery);
  add(kQuery, EncodeSet::kSpecialQuery);
  add("'", EncodeSet::kSpecialQuery);
  for (EncodeSet set : {EncodeSet::kPath, EncodeSet::kUserinfo, EncodeSet::kComponent,
                        EncodeSet::kFormUrlencoded}) {
    add(kQuery, set);
    add(kPathExtra, set);
  }
  for (EncodeSet set : {EncodeSet::kUserinfo, EncodeSet::kComponent, EncodeSet::kFormUrlencoded}) {
    add(kUserinfoExtra, set);
  }
  for (EncodeSet set : {EncodeSet::kComponent, EncodeSet::kFormUrlencoded}) {
    add(kComponentExtra, set);
  }
  add(kFormExtra, EncodeSet::kFormUrlencoded);
  return table;
}

constexpr std::array<std::uint8_t, 128> kTable = make_table();
constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
  // The table ends at 0x7F, so this test has to come before the lookup.
  if (byte >= 0x80) return true;
  return (kTable[byte] & bit(set)) != 0;
}

void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set) {
  if (!in_encode_set(byte, set)) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set) {
  // Runs of bytes that stay as they are go in with one append.
  const std::uint8_t mask = bit(set);
  // Start of the bytes not yet copied. For "a b" with kQuery, the space at 1 appends "a" and "%20"
  // and moves run to 2; the append after the loop adds "b".
  std::size_t run = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80 && (kTable[c] & mask) == 0) continue;
    out.append(bytes.data() + run, i - run);
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xF]);
    run = i + 1;
  }
  out.append(bytes.data() + run, bytes.size() - run);
}

// The caller must have checked that c is a hex digit. Setting bit 0x20 folds "A" to "a", which
// gives 10.
int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // "%41" gives 4 * 16 + 1 = 65, "A". A cut-off "%4" fails the length test and is copied
    // unchanged. Output is not scanned again, so "%2541" becomes "%41".
    if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
        is_ascii_hex_digit(input[i + 2])) {
      out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
      continue;
    }
    out.push_back(input[i]);
  }
  return out;
}

}  // namespace orvek::platform::url
