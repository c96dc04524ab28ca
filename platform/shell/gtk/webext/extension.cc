// The web-process side of the call path. Installs the native call function into every frame
// of the main script world; each call goes to the UI process together with the address of the
// document that made it, as this process knows it, so a page can neither forge it nor race it
// with a navigation.
#include <gio/gunixfdlist.h>
#include <jsc/jsc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kNativeName = "__ovIpc";
constexpr const char* kInvokeMessage = "ov-invoke";
constexpr const char* kGoneText = "the calling document is gone";

// A call function belongs to one document, not to the frame that showed it: a script may keep
// the function of a document its frame has since left, or call from that document's unload
// handlers, and must not be taken for the document that replaced it. A function therefore sends
// only while the frame's script context is still the one the call runs in, and while the frame's
// address still has the origin its document was installed with (the address moves to the next
// document before that document's context replaces the old one, which is when unload handlers
// run).
struct FrameBinding {
  WebKitWebPage* page;  // referenced
  WebKitFrame* frame;   // referenced
  char* installed_uri;  // owned; the frame's address when the function was installed
};

// Whether two addresses have the same scheme, host and port; an address that does not parse
// matches only the same text.
bool same_origin(const char* a, const char* b) {
  if (!a || !b) return false;
  GUri* ua = g_uri_parse(a, G_URI_FLAGS_NONE, nullptr);
  GUri* ub = g_uri_parse(b, G_URI_FLAGS_NONE, nullptr);
  bool same;
  if (!ua || !ub) {
    same = std::strcmp(a, b) == 0;
  } else {
    same = g_ascii_strcasecmp(g_uri_get_scheme(ua), g_uri_get_scheme(ub)) == 0 &&
           g_strcmp0(g_uri_get_host(ua), g_uri_get_host(ub)) == 0 &&
           g_uri_get_port(ua) == g_uri_get_port(ub);
  }
  if (ua) g_uri_unref(ua);
  if (ub) g_uri_unref(ub);
  return same;
}

// Whether the document the function was installed in, whose context `calling` is, is still the
// frame's document.
bool document_is_current(const FrameBinding* b, JSCContext* calling) {
  JSCContext* now =
      webkit_frame_get_js_context_for_script_world(b->frame, webkit_script_world_get_default());
  bool same_context = now == calling;
  if (now) g_object_unref(now);
  return same_context && same_origin(b->installed_uri, webkit_frame_get_uri(b->frame));
}

void free_binding(gpointer data) {
  auto* b = static_cast<FrameBinding*>(data);
  g_object_unref(b->page);
  g_object_unref(b->frame);
  g_free(b->installed_uri);
  delete b;
}

struct PendingCall {
  JSCValue* resolve;  // referenced
  JSCValue* reject;   // referenced
};

void reject_with(PendingCall* call, const char* text) {
  JSCContext* ctx = jsc_value_get_context(call->reject);
  JSCValue* reason = jsc_value_new_string(ctx, text);
  JSCValue* r = jsc_value_function_call(call->reject, JSC_TYPE_VALUE, reason, G_TYPE_NONE);
  if (r) g_object_unref(r);
  g_object_unref(reason);
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  if (!reply) {
    reject_with(call, error ? error->message : "the call was not delivered");
    if (error) g_error_free(error);
  } else {
    const char* name = webkit_user_message_get_name(reply);
    GVariant* params = webkit_user_message_get_parameters(reply);
    const char* text = params && g_variant_is_of_type(params, G_VARIANT_TYPE_STRING)
                           ? g_variant_get_string(params, nullptr)
                           : "";
    if (std::strcmp(name, "ok") == 0) {
      JSCContext* ctx = jsc_value_get_context(call->resolve);
      JSCValue* value = jsc_value_new_from_json(ctx, text);
      if (!value) value = jsc_value_new_null(ctx);
      JSCValue* r = jsc_value_function_call(call->resolve, JSC_TYPE_VALUE, value, G_TYPE_NONE);
      if (r) g_object_unref(r);
      g_object_unref(value);
    } else {
      reject_with(call, text);
    }
    g_object_unref(reply);
  }
  g_object_unref(call->resolve);
  g_object_unref(call->reject);
  delete call;
}

// A body at least this long goes in a memory file beside the message instead of inside it:
// WebKit then carries a descriptor, not the bytes, through its own message encoding.
constexpr gsize kInlineBodyLimit = 64 * 1024;

// A memory file holding `size` bytes from `data`, or -1 when one cannot be made.
int body_file(const void* data, gsize size) {
  int fd = memfd_create("orvek-call-body", MFD_CLOEXEC);
  if (fd < 0) return -1;
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    p += n;
    size -= static_cast<gsize>(n);
  }
  return fd;
}

// __ovIpc(key, name, json, raw, resolve, reject)
//
// The message is (key, name, frame address, main frame, raw, body file index, inline body):
// the body is the JSON text of the arguments, or the bytes of a raw body; it is inline unless
// the file index names a descriptor of the message's list.
void native_call(GPtrArray* args, gpointer data) {
  auto* binding = static_cast<FrameBinding*>(data);
  if (args->len < 6) return;
  auto arg = [&](guint i) { return static_cast<JSCValue*>(g_ptr_array_index(args, i)); };
  JSCValue* resolve = arg(4);
  JSCValue* reject = arg(5);
  if (!jsc_value_is_function(resolve) || !jsc_value_is_function(reject)) return;
  if (!document_is_current(binding, jsc_value_get_context(resolve))) {
    PendingCall refused{resolve, reject};
    reject_with(&refused, kGoneText);
    return;
  }

  char* key = jsc_value_to_string(arg(0));
  char* name = jsc_value_to_string(arg(1));
  bool raw = jsc_value_is_typed_array(arg(3));
  // The JSON text is taken as bytes: the UI process checks it as UTF-8 while it reads it.
  GBytes* json = nullptr;
  const void* body = "null";
  gsize body_size = 4;
  if (raw) {
    body = jsc_value_typed_array_get_data(arg(3), &body_size);
    if (!body) body_size = 0;
  } else if (jsc_value_is_string(arg(2))) {
    // A text that cannot be converted goes as an empty one, which the UI process refuses.
    json = jsc_value_to_string_as_bytes(arg(2));
    body = json ? g_bytes_get_data(json, &body_size) : "";
    if (!json || !body) body_size = 0;
  }

  GUnixFDList* files = nullptr;
  int file_index = -1;
  if (body_size >= kInlineBodyLimit) {
    int fd = body_file(body, body_size);
    if (fd >= 0) {
      files = g_unix_fd_list_new_from_array(&fd, 1);
      file_index = 0;
    }
  }
  GVariant* inline_body = file_index < 0
                              ? g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, body, body_size, 1)
                              : g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1);
  if (json) g_bytes_unref(json);

  const char* uri = webkit_frame_get_uri(binding->frame);
  GVariant* children[] = {
      g_variant_new_take_string(key),
      g_variant_new_take_string(name),
      g_variant_new_string(uri ? uri : ""),
      g_variant_new_boolean(webkit_frame_is_main_frame(binding->frame)),
      g_variant_new_boolean(raw),
      g_variant_new_handle(file_index),
      inline_body,
  };
  GVariant* params = g_variant_new_tuple(children, G_N_ELEMENTS(children));
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(kInvokeMessage, params, files);
  if (files) g_object_unref(files);

  auto* pending =
      new PendingCall{JSC_VALUE(g_object_ref(resolve)), JSC_VALUE(g_object_ref(reject))};
  webkit_web_page_send_message_to_view(binding->page, message, nullptr, on_reply, pending);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  JSCContext* ctx = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* binding =
      new FrameBinding{WEBKIT_WEB_PAGE(g_object_ref(page)), WEBKIT_FRAME(g_object_ref(frame)),
                       g_strdup(webkit_frame_get_uri(frame))};
  JSCValue* fn = jsc_value_new_function_variadic(ctx, kNativeName, G_CALLBACK(native_call), binding,
                                                 free_binding, G_TYPE_NONE);
  jsc_context_set_value(ctx, kNativeName, fn);
  g_object_unref(fn);
  g_object_unref(ctx);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
