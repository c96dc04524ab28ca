#include "platform/shell/gtk/call_message.h"

#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/shell/gtk/gobject_ref.h"

namespace orvek::platform::shell::gtk {
namespace {

// Reads the whole memory file the extension put a long body in. The bytes are copied out,
// so the sender can neither change them under the reader nor cut the file short.
std::optional<std::vector<std::uint8_t>> read_body_file(GUnixFDList* files, int index) {
  if (!files || index < 0 || index >= g_unix_fd_list_get_length(files)) return std::nullopt;
  GError* raw_error = nullptr;
  int fd = g_unix_fd_list_get(files, index, &raw_error);
  GErrorPtr error(raw_error);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  bool ok = true;
  while (filled < out.size()) {
    ssize_t n = pread(fd, out.data() + filled, out.size() - filled, static_cast<off_t>(filled));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    filled += static_cast<std::size_t>(n);
  }
  close(fd);
  if (!ok) return std::nullopt;
  return out;
}

std::string_view view_of(GVariant* params, gsize index) {
  gsize length = 0;
  GVariant* child = g_variant_get_child_value(params, index);
  const char* text = g_variant_get_string(child, &length);
  g_variant_unref(child);  // the parameters still hold the child's data
  return std::string_view(text, length);
}

}  // namespace

std::optional<CallMessage> read_call_message(WebKitUserMessage* message) {
  if (g_strcmp0(webkit_user_message_get_name(message), kInvokeMessage) != 0) return std::nullopt;
  GVariant* params = webkit_user_message_get_parameters(message);
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(sssbbhay)"))) return std::nullopt;

  CallMessage call;
  call.key = view_of(params, 0);
  call.name = view_of(params, 1);
  call.frame_uri = view_of(params, 2);
  gboolean main_frame = FALSE, raw = FALSE;
  gint32 file_index = -1;
  g_variant_get_child(params, 3, "b", &main_frame);
  g_variant_get_child(params, 4, "b", &raw);
  g_variant_get_child(params, 5, "h", &file_index);
  call.main_frame = main_frame != FALSE;
  call.raw = raw != FALSE;
  call.body_file = file_index;

  GVariant* inline_body = g_variant_get_child_value(params, 6);
  gsize size = 0;
  const auto* data =
      static_cast<const std::uint8_t*>(g_variant_get_fixed_array(inline_body, &size, 1));
  g_variant_unref(inline_body);  // the parameters still hold its data
  call.inline_body = std::span<const std::uint8_t>(data, size);
  // A body is in one place only.
  if (call.body_file >= 0 && size != 0) return std::nullopt;
  return call;
}

std::optional<std::vector<std::uint8_t>> read_call_body(WebKitUserMessage* message,
                                                        const CallMessage& call) {
  if (call.body_file < 0) {
    return std::vector<std::uint8_t>(call.inline_body.begin(), call.inline_body.end());
  }
  return read_body_file(webkit_user_message_get_fd_list(message), call.body_file);
}

}  // namespace orvek::platform::shell::gtk
