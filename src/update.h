// The self-update commands: the page announces an installer, sends its bytes
// as base64 pieces, then has it verified and started, after which the program
// ends so the installer can replace it.
//
// Thread rule: the commands run on the event-loop thread, one at a time; the
// slot's lock still guards every access to the download.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/shell/app.h"
#include "src/update_rules.h"
#include "src/update_slot.h"

namespace orvek::app {

// "orvek-update" directly under the temporary directory.
std::filesystem::path update_directory();

// Creates (or empties) the installer file and makes it the download; answers
// its path as UTF-8 text.
std::expected<std::string, std::string> update_begin(UpdateSlot& slot, std::string_view filename,
                                                     std::uint64_t total);

// Appends one decoded piece, reports progress to every page and listener;
// answers the bytes received so far.
std::expected<std::uint64_t, std::string> update_chunk(platform::shell::App& app, UpdateSlot& slot,
                                                       std::string_view data);

// Checks the finished download, verifies it against the public key whose PEM
// text is `release_key_pem` (empty trusts nothing), starts it and the exit thread;
// answers the installer path as UTF-8 text.
std::expected<std::string, std::string> update_install(
    const std::shared_ptr<platform::shell::App>& app, UpdateSlot& slot,
    std::string_view release_key_pem);

// Sends the progress event; the error is the framework's.
std::expected<void, std::string> emit_update_progress(platform::shell::App& app,
                                                      const UpdateProgress& progress);

}  // namespace orvek::app
