// Propagation helpers for std::expected.
//
//   ORVEK_TRY(auto value, fallible());   // on error: return std::unexpected(error)
//   ORVEK_TRY_VOID(fallible_void());
//
// Both return the error unchanged; add context at the call site when an error
// crosses into a higher layer.
#pragma once

#include <expected>
#include <utility>

#define ORVEK_CONCAT_INNER(a, b) a##b
#define ORVEK_CONCAT(a, b) ORVEK_CONCAT_INNER(a, b)

#define ORVEK_TRY_IMPL(tmp, decl, expr)             \
  auto tmp = (expr);                                \
  if (!tmp.has_value()) [[unlikely]]                \
    return std::unexpected(std::move(tmp).error()); \
  decl = std::move(tmp).value()

#define ORVEK_TRY(decl, expr) ORVEK_TRY_IMPL(ORVEK_CONCAT(orvek_try_, __LINE__), decl, expr)

#define ORVEK_TRY_VOID(expr)                                     \
  do {                                                           \
    auto orvek_try_void = (expr);                                \
    if (!orvek_try_void.has_value()) [[unlikely]]                \
      return std::unexpected(std::move(orvek_try_void).error()); \
  } while (false)
