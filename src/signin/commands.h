// The sign-in commands of the panel page. orvek_signin_state answers at once
// on the event-loop thread; the other four run as tasks on the asynchronous
// runtime and hand their sign-in work to the blocking pool as jobs, so no lock
// wait, request or store write ever holds up a worker or the event loop.
//
// The dispatcher reads each command's arguments and then hands the call to its
// answer_* entry point. The bodies answer a reply value (a boolean, or the
// state object) or a code as the rejection text.
#pragma once

#include <asio/awaitable.hpp>
#include <memory>
#include <string>

#include "platform/shell/invocation.h"
#include "platform/shell/window.h"
#include "platform/vault/store.h"
#include "src/signin/jobs.h"

namespace orvek::app::signin {

using platform::shell::Reply;

// A job's result as a page receives it: a boolean, or the code as rejection.
Reply to_reply(const SigninResult& result);

// Bodies. `make_context` builds the jobs' contexts.
asio::awaitable<Reply> signin_mint(std::shared_ptr<platform::shell::Window> window,
                                   std::string access, ContextMaker make_context = job_context);
asio::awaitable<Reply> signin_share(std::shared_ptr<platform::shell::Window> window,
                                    std::string ticket, ContextMaker make_context = job_context);
Reply signin_state(const platform::shell::Window& window,
                   platform::vault::Store& store = platform::vault::secret_service_store());
asio::awaitable<Reply> signin_forget(ContextMaker make_context = job_context);
asio::awaitable<Reply> signin_forget_here(std::shared_ptr<platform::shell::Window> window,
                                          ContextMaker make_context = job_context);

// The step both forget commands share: false at once when sharing is off,
// otherwise forget_job on the blocking pool ("worker" when it gave no result).
asio::awaitable<SigninResult> signin_blocking_job(ContextMaker make_context = job_context);

// Entry points for the dispatcher, after it has read the arguments. Each takes
// the call over and answers it from a detached task.
void answer_signin_mint(platform::shell::Invocation call,
                        std::shared_ptr<platform::shell::Window> window, std::string access);
void answer_signin_share(platform::shell::Invocation call,
                         std::shared_ptr<platform::shell::Window> window, std::string ticket);
void answer_signin_forget(platform::shell::Invocation call);
void answer_signin_forget_here(platform::shell::Invocation call,
                               std::shared_ptr<platform::shell::Window> window);

}  // namespace orvek::app::signin
