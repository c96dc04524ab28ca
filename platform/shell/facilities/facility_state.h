// What the facility handlers keep between calls: the resource table and the application
// facility's listeners. Internal to the facilities.
//
// Thread rule: every operation may run on any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/shell/invocation.h"

namespace orvek::platform::shell::facilities {

using ResourceId = std::uint32_t;

// A host object a page holds by id.
class Resource {
 public:
  virtual ~Resource() = default;
  // "image", "menu", "tray": named in error texts.
  virtual std::string_view type_name() const = 0;
};

class ResourceTable {
 public:
  ResourceId add(std::shared_ptr<Resource> resource);
  // The resource under `rid` when it is a T; otherwise the error text for the page.
  template <class T>
  std::expected<std::shared_ptr<T>, std::string> get(ResourceId rid) const {
    std::shared_ptr<Resource> found = find(rid);
    if (!found) return std::unexpected(missing_text(rid));
    auto typed = std::dynamic_pointer_cast<T>(found);
    if (!typed) {
      return std::unexpected("resource " + std::to_string(rid) + " is a " +
                             std::string(found->type_name()) + ", not the expected kind");
    }
    return typed;
  }
  std::shared_ptr<Resource> find(ResourceId rid) const;
  // The id of `resource` when the table holds it; 0 otherwise.
  ResourceId id_of(const Resource* resource) const;
  // False when there is no such resource.
  bool remove(ResourceId rid);

  static std::string missing_text(ResourceId rid);

 private:
  mutable std::mutex mutex_;
  std::map<ResourceId, std::shared_ptr<Resource>> resources_;
  ResourceId next_ = 1;
};

struct AppListener {
  std::string event;
  std::string webview;  // the label of the page's webview
};

struct FacilityState {
  ResourceTable resources;

  std::mutex mutex;
  std::map<std::uint64_t, AppListener> app_listeners;
  std::uint64_t next_listener = 1;
  std::uint64_t next_menu_id = 1;
  // Tray icons by their id; the resource table owns them.
  std::map<std::string, std::weak_ptr<Resource>, std::less<>> trays;
};

using CommandHandler = std::function<Reply(FacilityState&, Invocation&)>;
using CommandTable = std::unordered_map<std::string_view, CommandHandler>;

// Each facility adds its handlers.
void add_app_commands(CommandTable& table);
void add_event_commands(CommandTable& table);
void add_image_commands(CommandTable& table);
void add_menu_commands(CommandTable& table);
void add_path_commands(CommandTable& table);
void add_resources_commands(CommandTable& table);
void add_tray_commands(CommandTable& table);
void add_webview_commands(CommandTable& table);
void add_window_commands(CommandTable& table);

// A non-negative JSON integer, however it was built (parsed text gives unsigned numbers, C++
// literals signed ones).
std::optional<std::uint64_t> as_unsigned(const nlohmann::json& value);

// A resource id inside a JSON value; nothing for anything else (ids never exceed 32 bits).
std::optional<ResourceId> as_rid(const nlohmann::json& value);

// A resource id argument.
std::expected<ResourceId, std::string> arg_rid(const Invocation& call, std::string_view key);

}  // namespace orvek::platform::shell::facilities
