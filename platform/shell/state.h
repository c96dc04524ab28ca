// Managed application state: one value per type, registered once, shared with commands.
//
// Thread rule: safe from any thread. Registered values live as long as the application; the
// values themselves guard their own contents.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

namespace orvek::platform::shell {

class StateRegistry {
 public:
  // Registers `value` unless a value of type T is already registered; true when it was.
  template <class T>
  bool manage(T value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_shared<T>(std::move(value));
    return inserted;
  }

  // Constructs a T from `args` unless a T is already registered; true when it was registered.
  template <class T, class... Args>
  bool emplace(Args&&... args) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_shared<T>(std::forward<Args>(args)...);
    return inserted;
  }

  // The registered value of type T, or an error text naming the type.
  template <class T>
  std::expected<std::shared_ptr<T>, std::string> get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) {
      return std::unexpected(std::string("state not managed: ") + typeid(T).name());
    }
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace orvek::platform::shell
