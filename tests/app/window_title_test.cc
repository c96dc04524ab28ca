#include "src/window_title.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/os/ui_language.h"

namespace orvek::app {
namespace {

TEST(WindowTitle, PersianPrimaryLanguageGivesPersianName) {
  struct Case {
    std::uint16_t id;
    std::string expected;
  };
  const Case cases[] = {
      {0x0429, "ترناوو"},   // Persian (Iran)
      {0x0829, "ترناوو"},   // another sub-language, same primary language
      {0x0409, "Ternavo"},  // English
      {0x048C, "Ternavo"},  // primary part 0x8C
      {0x0401, "Ternavo"},  // Arabic
      {0x0000, "Ternavo"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(window_title_for(row.id), row.expected);
  }
}

TEST(UiLanguage, LocaleNamesMapToWindowsIdentifiers) {
  struct Case {
    const char* locale;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"fa_IR.UTF-8", 0x0429}, {"fa", 0x0429},      {"FA_ir", 0x0429}, {"en_US.UTF-8", 0x0409},
      {"ar_SA@x", 0x0401},     {"de-DE", 0x0407},   {"zh_CN", 0x0804}, {"C", 0x0409},
      {"POSIX", 0x0409},       {"C.UTF-8", 0x0409}, {"", 0x0409},      {"xx_YY", 0x0409},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.locale);
    EXPECT_EQ(platform::os::language_id_for_locale(row.locale), row.expected);
  }
}

class ScopedLocaleEnv {
 public:
  ScopedLocaleEnv() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_[index(name)] = value ? std::optional<std::string>(value) : std::nullopt;
      ::unsetenv(name);
    }
  }
  ~ScopedLocaleEnv() {
    for (const char* name : kNames) {
      const auto& value = saved_[index(name)];
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }

 private:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  static std::size_t index(const char* name) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (std::string(kNames[i]) == name) return i;
    }
    return 0;
  }
  std::optional<std::string> saved_[4];
};

TEST(UiLanguage, EnvironmentOrderDecides) {
  ScopedLocaleEnv env;
  EXPECT_EQ(platform::os::user_ui_language(), 0x0409) << "nothing set";
  ::setenv("LANG", "fa_IR.UTF-8", 1);
  EXPECT_EQ(platform::os::user_ui_language(), 0x0429);
  EXPECT_EQ(window_title(), "ترناوو");
  ::setenv("LC_MESSAGES", "ar_EG", 1);
  EXPECT_EQ(platform::os::user_ui_language(), 0x0401) << "LC_MESSAGES before LANG";
  ::setenv("LC_ALL", "en_GB", 1);
  EXPECT_EQ(platform::os::user_ui_language(), 0x0409) << "LC_ALL before LC_MESSAGES";
  ::setenv("LANGUAGE", ":fa:en", 1);
  EXPECT_EQ(platform::os::user_ui_language(), 0x0429) << "first entry of LANGUAGE first";
  ::setenv("LANGUAGE", "", 1);
  ::setenv("LC_ALL", "", 1);
  EXPECT_EQ(platform::os::user_ui_language(), 0x0401) << "empty values are skipped";
}

}  // namespace
}  // namespace orvek::app
