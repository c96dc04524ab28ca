// The image facility. Pixels and encoded data travel as JSON arrays of byte values, or as the
// call's raw byte body for image|from_bytes.
#include <filesystem>
#include <fstream>

#include "platform/shell/args.h"
#include "platform/shell/facilities/facility_state.h"
#include "platform/shell/facilities/image.h"

namespace orvek::platform::shell::facilities {
namespace {

// Reads an argument as bytes, all or nothing: one bad element refuses the whole array.
std::expected<std::vector<std::uint8_t>, std::string> arg_bytes(const Invocation& call,
                                                                std::string_view key) {
  auto value = arg_optional_json(call, key);
  if (!value) return std::unexpected(value.error());
  const std::string bad = "invalid args `" + std::string(key) + "` for command `" + call.name() +
                          "`: an array of byte values is required";
  // The first test catches an absent argument, the second a value of another type.
  if (!*value || !(*value)->is_array()) return std::unexpected(bad);
  std::vector<std::uint8_t> bytes;
  bytes.reserve((*value)->size());
  for (const nlohmann::json& item : **value) {
    std::optional<std::uint64_t> byte = as_unsigned(item);
    // as_unsigned already turns away -1 and 1.5; the limit turns away 256, which the cast would
    // make 0.
    if (!byte || *byte > 255) return std::unexpected(bad);
    bytes.push_back(static_cast<std::uint8_t>(*byte));
  }
  return bytes;
}

// The common end of the three commands that make an image: passes an error on, or stores the image
// and answers its new id.
Reply keep(FacilityState& state, std::expected<std::shared_ptr<Image>, std::string> image) {
  if (!image) return std::unexpected(image.error());
  return state.resources.add(std::move(*image));
}

Reply image_new(FacilityState& state, Invocation& call) {
  auto rgba = arg_bytes(call, "rgba");
  if (!rgba) return std::unexpected(rgba.error());
  auto width = arg_unsigned(call, "width");
  if (!width) return std::unexpected(width.error());
  auto height = arg_unsigned(call, "height");
  if (!height) return std::unexpected(height.error());
  // Image::create takes 32-bit sizes, and a plain cast would turn a width of 4294967297 into 1.
  if (*width > UINT32_MAX || *height > UINT32_MAX) {
    return std::unexpected(std::string("the image is too large"));
  }
  return keep(state, Image::create(std::move(*rgba), static_cast<std::uint32_t>(*width),
                                   static_cast<std::uint32_t>(*height)));
}

Reply from_bytes(FacilityState& state, Invocation& call) {
  // A raw body is decoded directly, and the "bytes" argument is then not read.
  if (call.body().is_raw()) return keep(state, Image::decode(*call.body().raw));
  auto bytes = arg_bytes(call, "bytes");
  if (!bytes) return std::unexpected(bytes.error());
  return keep(state, Image::decode(*bytes));
}

Reply from_path(FacilityState& state, Invocation& call) {
  auto path = arg_string(call, "path");
  if (!path) return std::unexpected(path.error());
  const std::string unreadable = "cannot read the image file " + *path;
  std::error_code ec;
  // Stops missing files and directories. The overload with an error code returns false on failure
  // instead of throwing.
  if (!std::filesystem::is_regular_file(*path, ec)) return std::unexpected(unreadable);
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::unexpected(unreadable);
  std::vector<std::uint8_t> bytes;
  char chunk[16384];
  // The last read usually fails for want of a full chunk but still delivers bytes. A file of 20000
  // bytes gives 16384, then 3616 with the stream failed, then 0, which ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    // Tested after each chunk, so the buffer passes the limit by at most one chunk before the file
    // is refused.
    if (bytes.size() > kMaxImageBytes)
      return std::unexpected(unreadable);
  }
  // Reaching the end also sets the fail state, so only bad() tells a real read error from a normal
  // finish.
  if (in.bad()) return std::unexpected(unreadable);
  // One answer for every file that gives no image, so that a page cannot tell an existing
  // file that is no image from one it cannot read.
  auto decoded = Image::decode(bytes);
  if (!decoded) return std::unexpected(unreadable);
  return keep(state, std::move(decoded));
}

Reply rgba(FacilityState& state, Invocation& call) {
  auto rid = arg_rid(call, "rid");
  if (!rid) return std::unexpected(rid.error());
  // Gives an error text both for an unknown id and for a resource of another kind, such as a menu.
  auto image = state.resources.get<Image>(*rid);
  if (!image) return std::unexpected(image.error());
  return (*image)->rgba();
}

Reply size(FacilityState& state, Invocation& call) {
  auto rid = arg_rid(call, "rid");
  if (!rid) return std::unexpected(rid.error());
  auto image = state.resources.get<Image>(*rid);
  if (!image) return std::unexpected(image.error());
  return nlohmann::json{{"width", (*image)->width()}, {"height", (*image)->height()}};
}

}  // namespace

// The table's keys are string views, so they must be literals or other text that outlives the
// table.
void add_image_commands(CommandTable& t) {
  t["image|new"] = image_new;
  t["image|from_bytes"] = from_bytes;
  t["image|from_path"] = from_path;
  t["image|rgba"] = rgba;
  t["image|size"] = size;
}

}  // namespace orvek::platform::shell::facilities
