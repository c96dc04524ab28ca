#include <gtest/gtest.h>

#include <string>

#include "build_settings.h"
#include "manifest/assets.h"
#include "src/app_config.h"

namespace orvek::app {
namespace {

// The manifest the program starts with, from the same embedded assets it
// builds at start-up: the names, the default window icon and the pages are
// the program's own, not left at the framework's defaults.
TEST(AppManifest, CarriesTheConfigurationTheIconAndTheEmbeddedPages) {
  auto manifest = build_app_manifest(manifest::embedded_assets());
  ASSERT_TRUE(manifest.has_value()) << manifest.error();
  EXPECT_EQ(manifest->product_name, "Orvek-ternavo");
  EXPECT_EQ(manifest->version, "1.0.0");
  EXPECT_EQ(manifest->identifier, build::kIdentifier);
  EXPECT_FALSE(manifest->publisher.has_value());

  ASSERT_TRUE(manifest->default_icon.has_value());
  const platform::shell::Icon& icon = *manifest->default_icon;
  const platform::shell::Icon window_icon = manifest::default_window_icon();
  EXPECT_EQ(icon.width, 16u);
  EXPECT_EQ(icon.height, 16u);
  ASSERT_EQ(icon.rgba.size(), 16u * 16u * 4u);
  EXPECT_EQ(icon.rgba.data(), window_icon.rgba.data()) << "the pixels are used in place";
  EXPECT_EQ(icon.rgba.size(), window_icon.rgba.size());

  ASSERT_NE(manifest->assets, nullptr);
  auto index = manifest->assets->get("/index.html");
  ASSERT_TRUE(index.has_value());
  EXPECT_FALSE(index->empty());
  EXPECT_NE(manifest->authority, nullptr) << "with no authority every call is refused";
}

}  // namespace
}  // namespace orvek::app
