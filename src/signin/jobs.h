// The blocking jobs behind the sign-in commands. Each runs on the runtime's
// blocking pool from its first step to its last, builds its own sign-in
// context there, and writes exactly one log line. No log line carries an
// access text, a ticket, a token or a record.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "shared-signin/src/signin_context.h"
#include "src/signin/codes.h"

namespace orvek::app::signin {

// Builds a job's context for a sign-in directory. The program's contexts come
// from job_context; a test hands in one that reaches its own store and server.
using ContextMaker = std::function<shared_signin::SigninContext(const std::filesystem::path& dir)>;

// The entry ids of this build, `dir`, a 3 s lock wait and a new sign-in HTTP
// client.
shared_signin::SigninContext job_context(const std::filesystem::path& dir);

// Obtains a ticket with the page's access token, exchanges it for a session
// and stores that session as the shared record. True, or a code.
SigninResult mint_job(const std::filesystem::path& dir, const std::string& access,
                      const ContextMaker& make_context = job_context);

// Exchanges the page's ticket for a session and stores it as the shared
// record. True, or a code.
SigninResult adopt_job(const std::filesystem::path& dir, const std::string& ticket,
                       const ContextMaker& make_context = job_context);

// Signs out everywhere. True when a stored record was removed, false when none
// was stored; "busy" or "no-vault" otherwise.
SigninResult forget_job(const std::filesystem::path& dir,
                        const ContextMaker& make_context = job_context);

// True when `text` is empty or Unicode white space only.
bool is_blank(std::string_view text);

}  // namespace orvek::app::signin
