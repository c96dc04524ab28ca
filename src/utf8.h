// UTF-8 reading for texts that come from outside (command lines, child output).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvek::app {

// Decodes `bytes`, replacing each maximal invalid subsequence by U+FFFD.
std::u32string decode_utf8_lossy(std::string_view bytes);

void append_utf8(std::u32string_view text, std::string& out);
std::string encode_utf8(std::u32string_view text);

bool is_valid_utf8(std::string_view bytes);

// The first `limit` Unicode scalar values of a valid UTF-8 text, as bytes.
std::string_view first_scalars(std::string_view utf8, std::size_t limit);

// `text` without Unicode white space at either end.
std::u32string_view trim_white_space(std::u32string_view text);

}  // namespace orvek::app
