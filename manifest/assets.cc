/*
 * Serves frontend files from a table of Brotli streams that stay compressed in memory. The
 * container indexes the table by key when it is built; a look-up then finds the stored bytes and
 * decodes them into a new buffer owned by the caller. An unknown key and a broken stream both come
 * back as no value, while a failed allocation in the decoder goes to fatal.
 */
#include "manifest/assets.h"

#include <brotli/decode.h>

#include <algorithm>

#include "manifest/assets_data.h"
#include "platform/runtime/fatal.h"

namespace orvek::manifest {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Brotli's error codes are negative, so the block type trees code is the lower end of the
// allocation range and the context modes code the upper.
bool is_allocation_failure(BrotliDecoderErrorCode code) {
  return code >= BROTLI_DECODER_ERROR_ALLOC_BLOCK_TYPE_TREES &&
         code <= BROTLI_DECODER_ERROR_ALLOC_CONTEXT_MODES;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) platform::runtime::fatal("out of memory while decompressing an asset");

  // The compressed size is only a first guess at the output size; the loop enlarges the buffer as
  // needed.
  std::vector<std::uint8_t> out(stored.size());
  std::size_t available_in = stored.size();
  const std::uint8_t* next_in = stored.data();
  std::size_t total_out = 0;
  while (true) {
    std::size_t available_out = out.size() - total_out;
    // Computed anew on each pass because the resize below may move the buffer. The input position
    // carries over between passes.
    std::uint8_t* next_out = out.data() + total_out;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // The decoder leaves the unused space in available_out. A full buffer of 100 bytes gives a
    // total of 100, and after doubling the next pass writes from offset 100.
    total_out = out.size() - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        out.resize(total_out);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // The floor of 64 matters for an empty buffer, where doubling would stay at zero.
        out.resize(std::max<std::size_t>(out.size() * 2, 64));
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream ends early
      case BROTLI_DECODER_RESULT_ERROR:
        if (is_allocation_failure(BrotliDecoderGetErrorCode(decoder.get()))) {
          platform::runtime::fatal("out of memory while decompressing an asset");
        }
        return std::nullopt;
    }
  }
}

AssetContainer::AssetContainer(std::span<const platform::shell::AssetEntry> table,
                               std::span<const std::string_view> global_hashes,
                               std::span<const PageHashes> page_hashes)
    : table_(table), global_hashes_(global_hashes), page_hashes_(page_hashes) {
  by_key_.reserve(table.size());
  // For a repeated key emplace keeps the first entry, whereas list still returns both.
  for (const platform::shell::AssetEntry& entry : table) by_key_.emplace(entry.key, entry.stored);
}

std::optional<std::vector<std::uint8_t>> AssetContainer::get(std::string_view key) const {
  auto it = by_key_.find(key);
  if (it == by_key_.end()) return std::nullopt;
  return brotli_decompress(it->second);
}

std::vector<platform::shell::AssetEntry> AssetContainer::list() const {
  return {table_.begin(), table_.end()};
}

// The global hashes come first and apply to every key; a key without an entry of its own gets just
// those.
std::vector<std::string> AssetContainer::csp_hashes(std::string_view key) const {
  std::vector<std::string> out(global_hashes_.begin(), global_hashes_.end());
  for (const PageHashes& page : page_hashes_) {
    if (page.key == key) out.insert(out.end(), page.hashes.begin(), page.hashes.end());
  }
  return out;
}

std::shared_ptr<const platform::shell::AssetProvider> embedded_assets() {
  return std::make_shared<const AssetContainer>(
      std::span(embedded::kAssetTable, embedded::kAssetCount));
}

platform::shell::Icon default_window_icon() { return {16, 16, embedded::kDefaultIconRgba}; }

}  // namespace orvek::manifest
