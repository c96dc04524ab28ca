#include "src/signin/commands.h"

#include <filesystem>
#include <utility>

#include "platform/runtime/runtime.h"
#include "platform/shell/webview.h"
#include "platform/url/url.h"
#include "shared-signin/src/signin_context.h"
#include "shared-signin/src/signin_dir.h"
#include "shared-signin/src/vault_entry.h"
#include "src/own_page.h"
#include "src/panel_address.h"
#include "src/signin/switch.h"

namespace orvek::app::signin {
namespace {

using platform::runtime::Runtime;
using platform::shell::Invocation;
using platform::shell::Window;

Reply reject(SigninCode code) { return std::unexpected(std::string(code_text(code))); }

using JobFn = SigninResult (*)(const std::filesystem::path&, const std::string&,
                               const ContextMaker&);

// The body that mint and share have in common around their job.
asio::awaitable<Reply> store_from_page(std::shared_ptr<Window> window, std::string text,
                                       ContextMaker make_context, JobFn job_fn) {
  if (!window || !is_own_page(*window)) co_return reject(SigninCode::kNo);
  // Nothing is logged and the text is dropped: sharing is off.
  if (!shared_signin_enabled()) co_return Reply(false);
  auto job = [dir = shared_signin::signin_dir(), text = std::move(text),
              make_context = std::move(make_context),
              job_fn] { return job_fn(dir, text, make_context); };
  auto done = co_await Runtime::global().spawn_blocking(std::move(job));
  if (!done) co_return reject(SigninCode::kWorker);
  co_return to_reply(*done);
}

// Answers `call` with the reply of `body` from a detached task.
template <typename Body>
void answer_from_task(Invocation call, Body body) {
  auto owned = std::make_shared<Invocation>(std::move(call));
  auto shared_body = std::make_shared<Body>(std::move(body));
  Runtime::global().spawn([owned, shared_body]() -> asio::awaitable<void> {
    Reply reply = co_await (*shared_body)();
    owned->answer(std::move(reply));
  });
}

}  // namespace

Reply to_reply(const SigninResult& result) {
  if (!result) return reject(result.error());
  return Reply(*result);
}

asio::awaitable<Reply> signin_mint(std::shared_ptr<Window> window, std::string access,
                                   ContextMaker make_context) {
  return store_from_page(std::move(window), std::move(access), std::move(make_context), &mint_job);
}

asio::awaitable<Reply> signin_share(std::shared_ptr<Window> window, std::string ticket,
                                    ContextMaker make_context) {
  return store_from_page(std::move(window), std::move(ticket), std::move(make_context), &adopt_job);
}

Reply signin_state(const Window& window, platform::vault::Store& store) {
  if (!is_own_page(window)) return reject(SigninCode::kNo);
  bool signed_in = false;
  if (shared_signin_enabled()) {
    // Read only: no lock, no request, so the context needs no HTTP client.
    shared_signin::SigninContext context;
    context.vault = shared_signin::vault_entry_ids();
    context.dir = shared_signin::signin_dir();
    context.store = &store;
    auto loaded = shared_signin::load_shared_record(context.vault, *context.store);
    signed_in = loaded.has_value() && loaded->has_value();
  }
  return Reply(nlohmann::json{{"signed_in", signed_in}});
}

asio::awaitable<SigninResult> signin_blocking_job(ContextMaker make_context) {
  if (!shared_signin_enabled()) co_return false;
  auto job = [dir = shared_signin::signin_dir(), make_context = std::move(make_context)] {
    return forget_job(dir, make_context);
  };
  auto done = co_await Runtime::global().spawn_blocking(std::move(job));
  if (!done) co_return std::unexpected(SigninCode::kWorker);
  co_return *done;
}

asio::awaitable<Reply> signin_forget(ContextMaker make_context) {
  co_return to_reply(co_await signin_blocking_job(std::move(make_context)));
}

asio::awaitable<Reply> signin_forget_here(std::shared_ptr<Window> window,
                                          ContextMaker make_context) {
  if (!window || !is_own_page(*window)) co_return reject(SigninCode::kNo);
  SigninResult signed_out = co_await signin_blocking_job(std::move(make_context));
  if (!signed_out) co_return to_reply(signed_out);

  // This app's own sign-out is no news to the watch: take its marker as seen.
  LAST_SEEN_SIGNOUT.exchange(shared_signin::read_signed_out_at(shared_signin::signin_dir()));
  log_line("forget: this app clears its cookies now");
  if (std::shared_ptr<platform::shell::Webview> webview = window->webview()) {
    (void)webview->clear_browsing_data();
    // Always the built-in address, whatever address the program started with.
    if (auto panel = platform::url::Url::parse(panel_address_default())) {
      (void)webview->navigate(panel->href());
    }
  }
  co_return to_reply(signed_out);
}

void answer_signin_mint(Invocation call, std::shared_ptr<Window> window, std::string access) {
  answer_from_task(std::move(call), [window = std::move(window), access = std::move(access)] {
    return signin_mint(window, access);
  });
}

void answer_signin_share(Invocation call, std::shared_ptr<Window> window, std::string ticket) {
  answer_from_task(std::move(call), [window = std::move(window), ticket = std::move(ticket)] {
    return signin_share(window, ticket);
  });
}

void answer_signin_forget(Invocation call) {
  answer_from_task(std::move(call), [] { return signin_forget(); });
}

void answer_signin_forget_here(Invocation call, std::shared_ptr<Window> window) {
  answer_from_task(std::move(call),
                   [window = std::move(window)] { return signin_forget_here(window); });
}

}  // namespace orvek::app::signin
