// Random bytes from the system's generator.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace orvek::platform::os {

// Fills `out` from the kernel's generator; an error text when it cannot.
std::expected<void, std::string> random_bytes(std::span<std::byte> out);

}  // namespace orvek::platform::os
