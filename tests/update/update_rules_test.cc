// The self-update's rules on their own: installer names, lenient base64 and
// the progress figures.
#include "src/update_rules.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <limits>
#include <string>

namespace orvek::app {
namespace {

TEST(InstallerFileName, KeepsTheLastSegmentsSafeBytes) {
  struct Row {
    std::string filename;
    std::string name;
  };
  const Row rows[] = {
      {R"(C:\Users\x\Downloads\Setup 1.2.EXE)", "Setup1.2.EXE"},  // blank dropped, case kept
      {R"(..\..\evil.exe)", "evil.exe"},
      {"../../evil.msi", "evil.msi"},
      {"dir/sub\\Orvek-1.0_x86_64.AppImage", "Orvek-1.0_x86_64.AppImage"},
      {"..orvek.deb..", "orvek.deb"},                                    // dots off both ends
      {"o r*v?e<k>|\"\x01.deb", "orvek.deb"},                            // every other byte dropped
      {"\xc3\xa9t\xc3\xa9.deb", "t.deb"},                                // non-ASCII bytes dropped
      {"a..b.exe", "a..b.exe"},                                          // inner dots stay
      {std::string(124, 'a') + ".exe", std::string(124, 'a') + ".exe"},  // 128 bytes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filename);
    auto name = installer_file_name(row.filename);
    ASSERT_TRUE(name) << name.error();
    EXPECT_EQ(*name, row.name);
  }
}

TEST(InstallerFileName, RefusesEmptyLongAndUnknownNames) {
  struct Row {
    std::string filename;
    std::string error;
  };
  const Row rows[] = {
      {"...", "bad installer name"},
      {"", "bad installer name"},
      {"C:\\Downloads\\", "bad installer name"},
      {"/etc/..", "bad installer name"},
      {"\xc3\xa9\xc3\xa9", "bad installer name"},
      {std::string(125, 'a') + ".exe", "bad installer name"},  // 129 bytes
      {std::string(200, 'a') + ".exe", "bad installer name"},
      {"setup.zip", "unsupported installer kind"},
      {"setup.exe.zip", "unsupported installer kind"},
      {"x/.deb", "unsupported installer kind"},  // the leading dot goes, "deb" is left
      {"..\\..\\etc\\passwd", "unsupported installer kind"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filename);
    auto name = installer_file_name(row.filename);
    ASSERT_FALSE(name) << *name;
    EXPECT_EQ(name.error(), row.error);
  }
}

TEST(UpdateBase64, LenientStandardAlphabet) {
  struct Row {
    std::string text;
    std::string bytes;
  };
  const Row rows[] = {
      {"QUJD", "ABC"},        {"QU JD\n", "ABC"},          // white space skipped
      {"\tQ\rU\nJ D", "ABC"}, {"QUJD=anything!~", "ABC"},  // the first "=" ends the text
      {"RA==", "D"},          {"RA", "D"},                 // padding never required
      {"QUJDRA", "ABCD"},     {"Q", ""},                   // leftover bits dropped
      {"QUI", "AB"},          {"", ""},
      {"=QUJD", ""},          {"+/+/", "\xfb\xff\xbf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto bytes = decode_update_base64(row.text);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, row.bytes);
  }
}

TEST(UpdateBase64, RefusesBytesOutsideTheAlphabet) {
  const std::string texts[] = {"QUJD!",     "QU-D", "QU_D", "QUJD\v", std::string("QU\0D", 4),
                               "QU\xc3\xa9"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(decode_update_base64(text));
  }
}

TEST(UpdateBase64, DecodesEveryByteValue) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  bytes += bytes;
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                               reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  EXPECT_EQ(decode_update_base64(text), bytes);
}

TEST(ProgressPercent, RoundsHalfAwayAndCapsAtHundred) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Row {
    std::uint64_t received;
    std::uint64_t total;
    std::int32_t percent;
  };
  const Row rows[] = {
      {0, 0, -1},     {5, 0, -1},        {0, 10, 0},   {3, 4, 75},  {4, 4, 100},
      {1, 3, 33},     {2, 3, 67},        {1, 8, 13},   {1, 200, 1}, {201, 200, 100},
      {kMax, 1, 100}, {kMax, kMax, 100}, {1, kMax, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.received) + " of " + std::to_string(row.total));
    EXPECT_EQ(progress_percent(row.received, row.total), row.percent);
  }
}

TEST(UpdateProgress, JsonCarriesTheThreeMembers) {
  nlohmann::json json = to_json(UpdateProgress{3, 4, 75});
  EXPECT_EQ(json, (nlohmann::json{{"received", 3u}, {"total", 4u}, {"percent", 75}}));
  EXPECT_EQ(json.size(), 3u);
  EXPECT_TRUE(json["received"].is_number_unsigned());
  EXPECT_EQ(to_json(UpdateProgress{3, 4, 75}).dump(), R"({"received":3,"total":4,"percent":75})")
      << "members in the order pages read them";
  EXPECT_TRUE(to_json(UpdateProgress{0, 0, -1})["percent"].is_number_integer());
  EXPECT_EQ(to_json(UpdateProgress{0, 0, -1})["percent"], -1);
}

}  // namespace
}  // namespace orvek::app
