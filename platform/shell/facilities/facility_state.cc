/*
 * Implements the id table that shares host objects with pages, and the readers that turn JSON
 * values and call arguments into ids. Each table operation takes the mutex itself, and ids start
 * at 1, which leaves 0 free to mean no resource.
 */
#include "platform/shell/facilities/facility_state.h"

#include <limits>

#include "platform/shell/args.h"

namespace orvek::platform::shell::facilities {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  const ResourceId rid = next_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

// Returns a shared pointer, so the object stays alive for the caller even if another thread
// removes the id meanwhile.
std::shared_ptr<Resource> ResourceTable::find(ResourceId rid) const {
  std::lock_guard lock(mutex_);
  auto it = resources_.find(rid);
  return it == resources_.end() ? nullptr : it->second;
}

ResourceId ResourceTable::id_of(const Resource* resource) const {
  std::lock_guard lock(mutex_);
  for (const auto& [rid, held] : resources_) {
    if (held.get() == resource) return rid;
  }
  return 0;
}

bool ResourceTable::remove(ResourceId rid) {
  // Locals are destroyed in reverse order, so this one must stand before the lock: a resource
  // whose destructor used the table would otherwise block on the mutex.
  std::shared_ptr<Resource> released;  // destroyed outside the lock
  std::lock_guard lock(mutex_);
  auto it = resources_.find(rid);
  if (it == resources_.end()) return false;
  released = std::move(it->second);
  resources_.erase(it);
  return true;
}

std::string ResourceTable::missing_text(ResourceId rid) {
  return "resource id " + std::to_string(rid) + " is invalid";
}

std::optional<std::uint64_t> as_unsigned(const nlohmann::json& value) {
  // Must come first, as values above the signed 64-bit range would not survive the signed read
  // below.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  return std::nullopt;
}

std::optional<ResourceId> as_rid(const nlohmann::json& value) {
  std::optional<std::uint64_t> id = as_unsigned(value);
  if (!id || *id > std::numeric_limits<ResourceId>::max()) return std::nullopt;
  return static_cast<ResourceId>(*id);
}

std::expected<ResourceId, std::string> arg_rid(const Invocation& call, std::string_view key) {
  auto value = arg_unsigned(call, key);
  if (!value) return std::unexpected(value.error());
  // Without this test 4294967297 would narrow to 1 and name another resource.
  if (*value > std::numeric_limits<ResourceId>::max()) {
    return std::unexpected(ResourceTable::missing_text(0));
  }
  return static_cast<ResourceId>(*value);
}

}  // namespace orvek::platform::shell::facilities
