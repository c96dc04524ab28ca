// A secret held in memory: its bytes are wiped before the memory is released.
#pragma once

#include <string>
#include <string_view>

namespace orvek::platform::vault {

// Overwrites the bytes of `text` (its whole capacity) so that freed memory keeps
// no copy of a secret.
void wipe(std::string& text);

// Move-only owner of secret bytes. Reserve the final size before appending so
// that no reallocation leaves an unwiped copy behind.
class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string_view bytes);
  Secret(Secret&& other) noexcept;
  Secret& operator=(Secret&& other) noexcept;
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret();

  std::string_view view() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

}  // namespace orvek::platform::vault
