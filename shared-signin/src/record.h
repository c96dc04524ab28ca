// The shared sign-in record: the one piece of sign-in state that the maker's
// desktop shells on a machine share, kept as JSON text in the credential store.
// Its text is a format shared with the other shells: write and read it only
// through this file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/clock.h"

namespace orvek::shared_signin {

// A valid record: v is 1, user_id has 1 to 64 bytes of [A-Za-z0-9_-],
// refresh_token has 16 to 4096 token characters. Every record that create()
// or from_json() hands out is valid; updated_at is never checked.
struct SharedRecord {
  std::uint8_t v = 1;
  std::string user_id;
  std::string refresh_token;
  std::int64_t updated_at = 0;  // milliseconds since 1970

  // Builds a record stamped with now_ms(); nothing when either text breaks its
  // rule. The texts are kept exactly as given.
  static std::optional<SharedRecord> create(std::string_view user_id,
                                            std::string_view refresh_token);

  // Compact JSON, members in the order v, user_id, refresh_token, updated_at.
  // The empty text when the writer fails, which a valid record never makes it do.
  std::string to_json() const;

  // Strict read-back of a stored text: nothing when the text is not a usable
  // record or the record is invalid; the two are not told apart.
  static std::optional<SharedRecord> from_json(std::string_view text);

  bool operator==(const SharedRecord&) const = default;
};

bool is_token_char(unsigned char byte);
bool is_valid_user_id(std::string_view user_id);
bool is_valid_refresh_token(std::string_view refresh_token);

// Whole milliseconds since 1970; 0 when the clock is not after 1970.
std::int64_t now_ms();
std::int64_t ms_since_epoch(platform::os::WallTime time);

}  // namespace orvek::shared_signin
