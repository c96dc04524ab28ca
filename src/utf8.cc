#include "src/utf8.h"

#include "platform/base/text.h"
#include "platform/os/unicode.h"

namespace orvek::app {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed sequence at the start of `b`, or the length of
// its maximal invalid prefix (at least 1) with `valid` false.
std::size_t next_sequence(std::string_view b, char32_t& out, bool& valid) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  unsigned char lead = byte(0);
  valid = false;
  if (lead < 0x80) {
    out = lead;
    valid = true;
    return 1;
  }
  std::size_t need;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (i >= b.size()) return i;
    unsigned char c = byte(i);
    unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (c < lo || c > hi) return i;
    value = (value << 6) | (c & 0x3F);
  }
  out = value;
  valid = true;
  return need + 1;
}

}  // namespace

std::u32string decode_utf8_lossy(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t c = 0;
    bool valid = false;
    std::size_t used = next_sequence(bytes, c, valid);
    out.push_back(valid ? c : kReplacement);
    bytes.remove_prefix(used);
  }
  return out;
}

void append_utf8(std::u32string_view text, std::string& out) {
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  append_utf8(text, out);
  return out;
}

bool is_valid_utf8(std::string_view bytes) { return text::is_valid_utf8(bytes); }

std::string_view first_scalars(std::string_view utf8, std::size_t limit) {
  std::size_t pos = 0;
  for (std::size_t count = 0; count < limit && pos < utf8.size(); ++count) {
    ++pos;
    while (pos < utf8.size() && (static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80) ++pos;
  }
  return utf8.substr(0, pos);
}

std::u32string_view trim_white_space(std::u32string_view text) {
  while (!text.empty() && platform::os::is_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && platform::os::is_white_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace orvek::app
