// The URL Standard's host parser and host serializer, with the IPv4 and IPv6
// parsers and domain to ASCII.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/url/url.h"

namespace orvek::platform::url {

// The host parser: returns the serialised host (IPv6 in brackets, IPv4
// dotted, a domain in ASCII, an opaque host percent-encoded).
std::expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque);

// Domain to ASCII with beStrict false.
std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain);

bool ends_in_a_number(std::string_view input);
std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input);
std::expected<std::array<std::uint16_t, 8>, ParseError> parse_ipv6(std::string_view input);

void append_ipv4(std::string& out, std::uint32_t address);
void append_ipv6(std::string& out, const std::array<std::uint16_t, 8>& address);

bool is_forbidden_host_code_point(unsigned char c);
bool is_forbidden_domain_code_point(unsigned char c);

}  // namespace orvek::platform::url
