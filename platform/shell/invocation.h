// One call of a host command from a page: name, arguments, caller and a one-shot reply.
//
// Thread rule: an invocation is created on the event-loop thread and may then be moved to any
// thread; resolve() and reject() may be called from any thread (the backend carries the reply
// to the event loop). The first answer wins; later ones are ignored. An invocation destroyed
// without an answer rejects the page's call, so a page never waits on a promise that cannot
// settle.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/shell/command_authority.h"

namespace orvek::platform::shell {

class App;
class Window;
class Webview;

// The arguments of a call: a JSON value (normally an object) or a raw byte body.
struct InvokeBody {
  nlohmann::json json = nlohmann::json::object();
  std::optional<std::vector<std::uint8_t>> raw;

  bool is_raw() const { return raw.has_value(); }
};

using Reply = std::expected<nlohmann::json, std::string>;
// Carries one reply to the page. Called at most once, from any thread.
using Responder = std::move_only_function<void(Reply)>;

class Invocation {
 public:
  Invocation(CallOrigin origin, InvokeBody body, std::shared_ptr<Window> window,
             std::shared_ptr<Webview> webview, std::shared_ptr<App> app, Responder responder);
  Invocation(Invocation&&) noexcept;
  Invocation& operator=(Invocation&&) noexcept;
  Invocation(const Invocation&) = delete;
  Invocation& operator=(const Invocation&) = delete;
  ~Invocation();

  const std::string& name() const { return origin_.command; }
  const CallOrigin& origin() const { return origin_; }
  const InvokeBody& body() const { return body_; }
  // The calling window and webview; null only for a call from outside any window.
  const std::shared_ptr<Window>& window() const { return window_; }
  const std::shared_ptr<Webview>& webview() const { return webview_; }
  // The running application.
  App& app() const { return *app_; }
  const std::shared_ptr<App>& app_handle() const { return app_; }

  void resolve(nlohmann::json value);
  void reject(std::string text);
  void answer(Reply reply);
  // True once answered (or moved from).
  bool answered() const;

 private:
  struct Channel;
  CallOrigin origin_;
  InvokeBody body_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<Webview> webview_;
  std::shared_ptr<App> app_;
  std::unique_ptr<Channel> channel_;
};

// The program's host-command dispatcher. Answers true when it handled the command name (it
// then owns the answer: it answers before returning or moves the invocation on); false leaves
// the invocation untouched.
using CommandDispatcher = std::function<bool(Invocation&)>;

// The text a page receives when its call was dropped without an answer.
std::string dropped_text(std::string_view command);

}  // namespace orvek::platform::shell
