// Build step: writes a C++ source holding every file of the frontend directory as one Brotli
// stream per asset, and the first image of the icon file as raw RGBA.
//
//   orvek_assets_pack FRONTEND_DIR ICON_ICO OUTPUT_CC
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "manifest/assets_pack/ico.h"

namespace {

namespace fs = std::filesystem;
using orvek::manifest::assets_pack::first_ico_image;

constexpr std::uint32_t kIconSide = 16;

std::vector<std::uint8_t> read_file(const fs::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool compress(const std::vector<std::uint8_t>& plain, std::vector<std::uint8_t>& out) {
  out.resize(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, plain.size(),
                             plain.data(), &size, out.data())) {
    return false;
  }
  out.resize(size);
  return true;
}

void write_bytes(std::ostream& os, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    os << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[i]) << ',';
  }
  os << '\n';
}

// "/" between segments and one leading "/", whatever the host's separator.
std::string asset_key(const fs::path& relative) {
  std::string key;
  for (const fs::path& part : relative) key += "/" + part.string();
  return key;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "orvek_assets_pack: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: orvek_assets_pack FRONTEND_DIR ICON_ICO OUTPUT_CC");
  const fs::path dist = argv[1];

  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dist, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), dist));
  }
  if (ec) return fail("cannot list " + dist.string() + ": " + ec.message());
  if (files.empty()) return fail(dist.string() + " holds no file");
  std::sort(files.begin(), files.end());

  std::ostringstream os;
  os << "// Generated at build time from " << dist.string() << " and " << argv[2]
     << "; do not edit.\n"
     << "#include \"manifest/assets_data.h\"\n\n"
     << "namespace orvek::manifest::embedded {\nnamespace {\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    bool ok = false;
    std::vector<std::uint8_t> plain = read_file(dist / files[i], ok);
    if (!ok) return fail("cannot read " + (dist / files[i]).string());
    std::vector<std::uint8_t> stored;
    if (!compress(plain, stored)) return fail("cannot compress " + files[i].string());
    os << "// " << asset_key(files[i]) << ": " << plain.size() << " bytes, " << stored.size()
       << " stored.\nconst std::uint8_t kAsset" << i << "[] = {";
    write_bytes(os, stored);
    os << "};\n";
  }
  os << "}  // namespace\n\nconst platform::shell::AssetEntry kAssetTable[] = {\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    os << "    {\"" << asset_key(files[i]) << "\", kAsset" << i << "},\n";
  }
  os << "};\nconst std::size_t kAssetCount = " << files.size() << ";\n\n";

  bool ok = false;
  std::vector<std::uint8_t> ico = read_file(argv[2], ok);
  if (!ok) return fail(std::string("cannot read ") + argv[2]);
  auto icon = first_ico_image(ico);
  if (!icon) return fail(std::string(argv[2]) + ": " + icon.error());
  if (icon->width != kIconSide || icon->height != kIconSide) {
    return fail(std::string(argv[2]) + ": the first image is not 16 by 16");
  }
  os << "const std::uint8_t kDefaultIconRgba[" << icon->rgba.size() << "] = {";
  write_bytes(os, icon->rgba);
  os << "};\n\n}  // namespace orvek::manifest::embedded\n";

  const fs::path out = argv[3];
  const fs::path tmp = out.string() + ".tmp";
  {
    std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
    file << os.str();
    if (!file) return fail("cannot write " + tmp.string());
  }
  fs::rename(tmp, out, ec);
  if (ec) return fail("cannot write " + out.string() + ": " + ec.message());
  return 0;
}
