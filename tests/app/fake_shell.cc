/*
 * Drives dispatch_command through an Invocation whose responder fulfils a promise, and turns the
 * outcome into a CallResult. A handled call is waited for, so commands that answer from another
 * thread can be tested like synchronous ones.
 */
#include "tests/app/fake_shell.h"

#include "src/main/dispatch_command.h"

namespace orvek::app::testing {

CallResult call_command(const std::shared_ptr<FakeApp>& app, const std::string& name,
                        nlohmann::json args, std::shared_ptr<FakeWindow> window) {
  // The responder holds its own reference, so the promise outlives this function if a reply comes
  // after the wait has given up.
  auto promise = std::make_shared<std::promise<shell::Reply>>();
  std::future<shell::Reply> future = promise->get_future();
  shell::CallOrigin origin;
  origin.window_label = window ? window->label() : "";
  origin.command = name;
  std::shared_ptr<shell::Webview> webview = window ? window->webview() : nullptr;
  CallResult result;
  {
    shell::Invocation call(origin, shell::InvokeBody{std::move(args), std::nullopt}, window,
                           webview, app,
                           [promise](shell::Reply reply) { promise->set_value(std::move(reply)); });
    result.handled = dispatch_command(call);
    if (!result.handled && call.answered()) {
      result.reply = shell::Reply(std::unexpected(std::string("answered although not handled")));
      return result;
    }
    if (!result.handled) {
      call.resolve("untouched");  // settles the promise; the test ignores it
      return result;
    }
  }
  // After 20 seconds without an answer `reply` stays empty, so a silent command does not hang the
  // test.
  if (future.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
    result.reply = future.get();
  }
  return result;
}

}  // namespace orvek::app::testing
