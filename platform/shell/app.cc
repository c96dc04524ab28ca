/*
 * Keeps the program's own event listeners in one list guarded by a mutex, and runs those whose
 * event name matches in the order they were added.
 */
#include "platform/shell/app.h"

#include <algorithm>

namespace orvek::platform::shell {

ListenerId App::listen(std::string event, EventListener listener) {
  std::lock_guard lock(listeners_mutex_);
  ListenerId id = next_listener_++;
  listeners_.push_back(
      {id, std::move(event), std::make_shared<EventListener>(std::move(listener))});
  return id;
}

void App::unlisten(ListenerId id) {
  std::lock_guard lock(listeners_mutex_);
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void App::notify_listeners(std::string_view event, const nlohmann::json& payload) {
  // Listeners run outside the lock, so one may add or remove listeners.
  std::vector<std::shared_ptr<EventListener>> matching;
  {
    std::lock_guard lock(listeners_mutex_);
    for (const Listener& l : listeners_) {
      // Copying the shared pointer keeps a listener alive through the call below even if another
      // thread or listener removes it meanwhile, so it may still run once after removal.
      if (l.event == event) matching.push_back(l.fn);
    }
  }
  for (const auto& fn : matching) (*fn)(event, payload);
}

}  // namespace orvek::platform::shell
