/*
 * Carries the one reply of a page's call from whoever holds the invocation to the responder.
 * resolve() and reject() both go through answer() into Channel::send(), where an atomic flag picks
 * the first caller. Moving an invocation hands its channel on, so the source can no longer answer.
 * Destroying one, or assigning over it, sends an error naming the command if no reply went out.
 */
#include "platform/shell/invocation.h"

#include <atomic>

namespace orvek::platform::shell {

// The responder behind an atomic flag, so that answers racing from two threads still reach
// the page once.
struct Invocation::Channel {
  Responder responder;
  std::atomic<bool> answered{false};

  bool send(Reply reply) {
    if (answered.exchange(true)) return false;
    if (responder) responder(std::move(reply));
    // Only the caller that won the exchange gets here, so the responder needs no lock; clearing it
    // releases its captures at once.
    responder = nullptr;
    return true;
  }
};

Invocation::Invocation(CallOrigin origin, InvokeBody body, std::shared_ptr<Window> window,
                       std::shared_ptr<Webview> webview, std::shared_ptr<App> app,
                       Responder responder)
    : origin_(std::move(origin)),
      body_(std::move(body)),
      window_(std::move(window)),
      webview_(std::move(webview)),
      app_(std::move(app)),
      channel_(std::make_unique<Channel>()) {
  channel_->responder = std::move(responder);
}

Invocation::Invocation(Invocation&&) noexcept = default;

Invocation& Invocation::operator=(Invocation&& other) noexcept {
  if (this != &other) {
    // Must come before origin_ is replaced, because the text names the old command.
    if (channel_) channel_->send(std::unexpected(dropped_text(origin_.command)));
    origin_ = std::move(other.origin_);
    body_ = std::move(other.body_);
    window_ = std::move(other.window_);
    webview_ = std::move(other.webview_);
    app_ = std::move(other.app_);
    channel_ = std::move(other.channel_);
  }
  return *this;
}

Invocation::~Invocation() {
  if (channel_) channel_->send(std::unexpected(dropped_text(origin_.command)));
}

void Invocation::resolve(nlohmann::json value) { answer(std::move(value)); }

void Invocation::reject(std::string text) { answer(std::unexpected(std::move(text))); }

void Invocation::answer(Reply reply) {
  if (channel_) channel_->send(std::move(reply));
}

bool Invocation::answered() const { return !channel_ || channel_->answered.load(); }

std::string dropped_text(std::string_view command) {
  return "Command " + std::string(command) + " ended without a reply";
}

}  // namespace orvek::platform::shell
