// The per-user sign-in directory where the maker's desktop shells meet, and the
// signed-out-at marker kept in it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvek::shared_signin {

// ORVEK_SIGNIN_DIR when set and not empty; otherwise "orvek-signin-<hash of HOME>"
// under XDG_RUNTIME_DIR (when set and not empty) or the temporary directory.
// Reads the environment on every call and creates nothing.
std::filesystem::path signin_dir();

// "orvek-signin-" and the 8 lower-case hex digits of the low 32 bits of the
// 64-bit FNV-1a hash of `home` (no bytes when HOME is unset or not UTF-8).
std::string signin_dir_name(std::string_view home);

// The sign-in directory may sit in the shared temporary directory under a name
// anyone can compute, so it is used only when it is a directory owned by this
// user that neither group nor others may write: nobody else can then plant a
// lock, a marker or a link in it.
bool is_private_dir(const std::filesystem::path& dir);

// Creates the directory (missing parents too; the directory itself 0700) and
// checks that it is private. The system's or the check's message on failure.
std::expected<void, std::string> make_private_dir(const std::filesystem::path& dir);

// The value in "signed-out-at", 0 when the file is absent, unreadable or does not
// hold exactly one signed 64-bit decimal integer (white space around it allowed).
std::int64_t read_signed_out_at(const std::filesystem::path& dir);

// Parses a marker's text by the rule above.
std::int64_t parse_signed_out_at(std::string_view text);

// The value a sign-out writes over `previous`: the larger of now and previous + 1,
// so that the marker always rises. At the largest 64-bit value it stays there
// rather than wrap to a negative number that every watcher would ignore.
std::int64_t next_signed_out_at(std::int64_t now, std::int64_t previous);

}  // namespace orvek::shared_signin
