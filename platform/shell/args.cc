/*
 * Turns one key of a call's JSON arguments into a typed value or a rejection text. Each optional
 * reader hands a conversion to read_optional, which finds the key through lookup and settles the
 * missing and null cases. Each required reader runs its optional twin and lets required() turn an
 * empty result into an error. The texts are all built by arg_error, so they share one prefix.
 */
#include "platform/shell/args.h"

#include <cmath>

namespace orvek::platform::shell {
namespace {

std::string arg_error(const Invocation& call, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + call.name() +
         "`: " + std::string(reason);
}

// The JSON value under `key`, nothing when missing or null, or the rejection text.
std::expected<const nlohmann::json*, ArgError> lookup(const Invocation& call,
                                                      std::string_view key) {
  // A raw body has no JSON to search, so even an optional key gives an error here rather than
  // nothing.
  if (call.body().is_raw()) {
    return std::unexpected(
        arg_error(call, key, "the call carries a raw byte body, not a JSON object"));
  }
  const nlohmann::json& args = call.body().json;
  // A call without arguments counts as an object with no keys: optional readers give nothing and
  // required ones report the key as missing.
  if (args.is_null()) return nullptr;
  if (!args.is_object()) {
    return std::unexpected(arg_error(
        call, key, std::string("the arguments must be a JSON object, not ") + args.type_name()));
  }
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return nullptr;
  // The pointer refers into the call's own body, so it is valid only while that JSON stays alive
  // and unchanged.
  return &*it;
}

std::string missing(const Invocation& call, std::string_view key) {
  return arg_error(call, key,
                   "command " + call.name() + " missing required key " + std::string(key));
}

std::string wrong_type(const Invocation& call, std::string_view key, const nlohmann::json& value,
                       std::string_view expected) {
  // The value's JSON text is cut to 64 bytes so that a large argument can't swell the message, and
  // the replace handler keeps dump from throwing on invalid UTF-8.
  return arg_error(call, key,
                   "invalid type: " + std::string(value.type_name()) + " " +
                       value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                           .substr(0, 64) +
                       ", expected " + std::string(expected));
}

template <class T, class Convert>
std::expected<std::optional<T>, ArgError> read_optional(const Invocation& call,
                                                        std::string_view key, Convert convert) {
  auto found = lookup(call, key);
  if (!found) return std::unexpected(std::move(found).error());
  // A null pointer stands for both a missing key and an explicit null, so convert never receives a
  // JSON null.
  if (*found == nullptr) return std::optional<T>();
  return convert(**found);
}

template <class T>
std::expected<T, ArgError> required(const Invocation& call, std::string_view key,
                                    std::expected<std::optional<T>, ArgError> value) {
  // An error from the optional reader, such as a wrong type, is passed on as it is; only a
  // successful but empty read counts as missing.
  if (!value) return std::unexpected(std::move(value).error());
  if (!value->has_value()) return std::unexpected(missing(call, key));
  return std::move(**value);
}

}  // namespace

std::expected<std::optional<std::string>, ArgError> arg_optional_string(const Invocation& call,
                                                                        std::string_view key) {
  return read_optional<std::string>(
      call, key, [&](const nlohmann::json& v) -> std::expected<std::optional<std::string>, ArgError> {
        if (!v.is_string()) return std::unexpected(wrong_type(call, key, v, "a string"));
        return v.get<std::string>();
      });
}

std::expected<std::string, ArgError> arg_string(const Invocation& call, std::string_view key) {
  return required(call, key, arg_optional_string(call, key));
}

std::expected<std::optional<double>, ArgError> arg_optional_number(const Invocation& call,
                                                                   std::string_view key) {
  return read_optional<double>(
      call, key, [&](const nlohmann::json& v) -> std::expected<std::optional<double>, ArgError> {
        if (!v.is_number()) return std::unexpected(wrong_type(call, key, v, "a number"));
        return v.get<double>();
      });
}

std::expected<double, ArgError> arg_number(const Invocation& call, std::string_view key) {
  return required(call, key, arg_optional_number(call, key));
}

std::expected<std::optional<std::uint64_t>, ArgError> arg_optional_unsigned(
    const Invocation& call, std::string_view key) {
  return read_optional<std::uint64_t>(
      call, key,
      [&](const nlohmann::json& v) -> std::expected<std::optional<std::uint64_t>, ArgError> {
        // The JSON library stores an integer as unsigned or signed depending on how it was made,
        // so a non-negative value is taken in either form. 7 passes, while -1 fails the sign test
        // and 7.0 is refused because a float is not an integer here.
        if (v.is_number_unsigned()) return v.get<std::uint64_t>();
        if (v.is_number_integer() && v.get<std::int64_t>() >= 0) {
          return static_cast<std::uint64_t>(v.get<std::int64_t>());
        }
        return std::unexpected(wrong_type(call, key, v, "a non-negative integer"));
      });
}

std::expected<std::uint64_t, ArgError> arg_unsigned(const Invocation& call,
                                                    std::string_view key) {
  return required(call, key, arg_optional_unsigned(call, key));
}

std::expected<std::optional<bool>, ArgError> arg_optional_bool(const Invocation& call,
                                                               std::string_view key) {
  return read_optional<bool>(
      call, key, [&](const nlohmann::json& v) -> std::expected<std::optional<bool>, ArgError> {
        if (!v.is_boolean()) return std::unexpected(wrong_type(call, key, v, "a boolean"));
        return v.get<bool>();
      });
}

std::expected<bool, ArgError> arg_bool(const Invocation& call, std::string_view key) {
  return required(call, key, arg_optional_bool(call, key));
}

std::expected<std::optional<nlohmann::json>, ArgError> arg_optional_json(const Invocation& call,
                                                                         std::string_view key) {
  // There is no type check: whatever is not null passes, as a copy that does not depend on the
  // call.
  return read_optional<nlohmann::json>(
      call, key,
      [](const nlohmann::json& v) -> std::expected<std::optional<nlohmann::json>, ArgError> {
        return v;
      });
}

}  // namespace orvek::platform::shell
