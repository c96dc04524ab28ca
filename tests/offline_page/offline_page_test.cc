/*
 * Checks an offline page at three points: the HTML built from a title, a status code and a retry
 * address, the choice of which completed navigations show it, and the installed handler that joins
 * the two. Layout tests cut the page with lines_of and look at lines by index, so a line added to
 * the template shifts what they read. The title lands in HTML text while the address lands in a
 * JavaScript string, so each needs its own escaping. The script half is proved by running it in
 * node, which needs a build that defines ORVEK_NODE.
 */
#include "src/offline_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/os/child_process.h"
#include "tests/app/fake_shell.h"

namespace orvek::app {
namespace {

namespace shell = platform::shell;
using testing::RecordingNative;

// The bare & matters: in the script string it must come out unchanged, whereas the same character
// in a title becomes &amp;.
const std::string kPanel = "https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13";

// Keeps empty pieces, so "a\n" gives {"a", ""} and "" gives {""}. A stray newline anywhere in the
// page therefore changes the line count.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    // On the last line end is npos, and substr clamps the oversized count to the rest of the text.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

TEST(OfflinePage, EighteenLinesInPersianAndEnglishWithTitleCodeAndAddress) {
  std::string page = offline_page_html("ترناوو", 13, kPanel);
  EXPECT_FALSE(page.ends_with('\n'));
  auto lines = lines_of(page);
  // Fatal on purpose: the lookups below index up to 17 and would read past the vector on a shorter
  // page.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0],
            "<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\"><meta "
            "name=\"viewport\" content=\"width=device-width,initial-scale=1\">");
  EXPECT_EQ(lines[1], "<title>ترناوو</title><style>");
  EXPECT_EQ(lines[9], "<h1>ترناوو</h1>");
  EXPECT_EQ(lines[10],
            "<p>به کارسازِ Orvek دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده ثانیه خودمان "
            "دوباره میکوشیم.</p>");
  EXPECT_EQ(lines[11],
            "<p class=\"en\">The Orvek server cannot be reached. Check the internet connection — "
            "we retry every 10 seconds.</p>");
  EXPECT_EQ(lines[12], "<button id=\"r\">دوباره بکوش · Retry</button>");
  EXPECT_EQ(lines[13], "<small>کدِ خطا · error 13</small>");
  EXPECT_EQ(lines[15], "var U=\"" + kPanel + "\";function go(){location.replace(U);}");
  EXPECT_EQ(lines[16], "document.getElementById('r').onclick=go;setInterval(go,10000);");
  EXPECT_EQ(lines[17], "</script></body></html>");
}

// The whole page, every byte: the lines a filled-in value never touches
// (the style sheet, the icon, the script's opening) included.
TEST(OfflinePage, WholePageMatchesTheTemplateByteForByte) {
  const char* const lines[] = {
      "<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\"><meta "
      "name=\"viewport\" content=\"width=device-width,initial-scale=1\">",
      "<title>Tom &amp; &lt;Jerry&gt;</title><style>",
      "html,body{margin:0;height:100%;background:#0b1220;color:#e6edf6;font-family:Vazirmatn,"
      "\"Segoe UI\",Tahoma,sans-serif}",
      "main{min-height:100%;display:flex;flex-direction:column;align-items:center;justify-content:"
      "center;gap:14px;padding:24px;text-align:center}",
      "h1{font-size:22px;margin:0} p{margin:0;color:#9fb0c8;line-height:1.9;max-width:520px} "
      ".en{direction:ltr;font-size:13px;color:#7f8ea6}",
      "button{margin-top:8px;padding:10px 26px;border-radius:12px;border:0;background:#2f8f5b;"
      "color:#fff;font-size:15px;cursor:pointer}",
      "small{color:#56657d;direction:ltr}",
      "</style></head><body><main>",
      "<div style=\"font-size:44px\">\xf0\x9f\x93\xa1</div>",
      "<h1>Tom &amp; &lt;Jerry&gt;</h1>",
      "<p>به کارسازِ Orvek دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده ثانیه خودمان "
      "دوباره میکوشیم.</p>",
      "<p class=\"en\">The Orvek server cannot be reached. Check the internet connection — "
      "we retry every 10 seconds.</p>",
      "<button id=\"r\">دوباره بکوش · Retry</button>",
      "<small>کدِ خطا · error -3</small>",
      "</main><script>",
      "var U=\"https://app.orvek.example/app/ternavo?standalone=1&sv=1.0.0.13\";function go(){"
      "location.replace(U);}",
      "document.getElementById('r').onclick=go;setInterval(go,10000);",
      "</script></body></html>",
  };
  std::string expected;
  for (const char* line : lines) {
    // The separator goes before each line but the first, so the expected text ends without a
    // newline, as the page itself must.
    if (!expected.empty()) expected += '\n';
    expected += line;
  }
  EXPECT_EQ(offline_page_html("Tom & <Jerry>", -3, kPanel), expected);
}

TEST(OfflinePage, CodeTextIsTheSignedStatus) {
  // The smallest int is written as a subtraction because 2147483648 does not fit an int; a wider
  // literal would also break the list's single element type.
  for (int status : {0, 7, 16, -2147483647 - 1}) {
    EXPECT_EQ(offline_code_text(status), "کدِ خطا · error " + std::to_string(status));
  }
}

TEST(OfflinePage, HtmlEscapingReplacesInOrder) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  // The tag row fixes the order of replacement: & has to go first. Were < replaced earlier, "<b>"
  // would become "&lt;b>" and then "&amp;lt;b>". Apostrophes pass through, so the result does not
  // suit an attribute in single quotes.
  const Case cases[] = {
      {"Ternavo", "Ternavo"},
      {"a & b", "a &amp; b"},
      {"<b>\"x\"</b>", "&lt;b&gt;&quot;x&quot;&lt;/b&gt;"},
      {"&lt;", "&amp;lt;"},  // an entity in the text is shown, not read
      {"it's", "it's"},
      {"", ""},
  };
  for (const Case& row : cases) EXPECT_EQ(html_escaped(row.text), row.escaped) << row.text;

  std::string page = offline_page_html("Tom & <Jerry>", 13, kPanel);
  auto lines = lines_of(page);
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[1], "<title>Tom &amp; &lt;Jerry&gt;</title><style>");
  EXPECT_EQ(lines[9], "<h1>Tom &amp; &lt;Jerry&gt;</h1>");
}

// Values that look like placeholders must survive as text. If the template were filled by repeated
// replacement over the whole page, the title's {{code}} could turn into 6 and the address's
// {{title}} into the title.
TEST(OfflinePage, FilledValuesAreNeverFilledAgain) {
  std::string page =
      offline_page_html("{{code}} {{address}}", 6, "https://app.orvek.example/{{title}}");
  auto lines = lines_of(page);
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[1], "<title>{{code}} {{address}}</title><style>");
  EXPECT_EQ(lines[13], "<small>کدِ خطا · error 6</small>");
  EXPECT_EQ(lines[15],
            "var U=\"https://app.orvek.example/{{title}}\";function go(){location.replace(U);}");
}

TEST(OfflinePage, OnlyFailuresThatWereNotCancelledShowThePage) {
  struct Case {
    shell::NavigationCompleted completed;
    bool shows;
  };
  // Success wins over any status, as {true, 13} shows, and a failure with status 0 still shows the
  // page. Among the failures listed, 14 alone is held back, being the cancelled navigation.
  const Case cases[] = {
      {{true, 0}, false},  {{false, 14}, false}, {{false, 13}, true}, {{false, 0}, true},
      {{false, 12}, true}, {{false, 16}, true},  {{true, 13}, false},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(shows_offline_page(row.completed), row.shows)
        << row.completed.success << " " << row.completed.status;
  }
}

// Runs the page's script element in node as the HTML parser would cut it out
// (up to the first "</script"), with stand-ins for the page objects, and
// answers the value of U.
std::optional<std::string> script_value_of_u(const std::string& page) {
#ifndef ORVEK_NODE
  (void)page;
  return std::nullopt;
#else
  std::size_t open = page.find("<script>");
  if (open == std::string::npos) return std::nullopt;
  // Skips the 8 characters of "<script>", so the body starts right after the tag.
  open += 8;
  // Tag names match in any letter case, so the search runs on a lowered copy. Lowering goes byte
  // by byte and keeps the length, which lets an offset found here cut the original page.
  std::string lower = page;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t close = lower.find("</script", open);
  if (close == std::string::npos) return std::nullopt;
  std::string body = page.substr(open, close - open);

  char dir[] = "/tmp/orvek-offline-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return std::nullopt;
  std::filesystem::path file = std::filesystem::path(dir) / "page.js";
  // The temporary stream closes at the end of this statement, so the file is complete before node
  // reads it. Printing U as JSON keeps quotes, line breaks and separators intact on the way back.
  std::ofstream(file) << "var location={replace(){}};var document={getElementById(){return{}}};"
                         "var setInterval=function(){};\n"
                      << body << "\nprocess.stdout.write(JSON.stringify(U));\n";
  const std::array<std::string, 1> args{file.string()};
  auto run = platform::os::run_capture(ORVEK_NODE, args);
  // Removed before the result is looked at, so a failed run leaves no directory behind.
  std::filesystem::remove_all(dir);
  if (!run || run->exit_code != 0) return std::nullopt;
  // With exceptions turned off, bad output parses to a discarded value, which is not a string and
  // ends as nullopt below.
  auto value = nlohmann::json::parse(run->standard_output, nullptr, false);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
#endif
}

TEST(OfflinePage, RetryAddressReadsBackExactlyAndCannotLeaveTheScript) {
#ifndef ORVEK_NODE
  GTEST_SKIP() << "node is not installed";
#endif
  // Each address tries a different way out of the string literal or the script element: quotes and
  // a backslash, closing tags in both letter cases, a comment opener, Unicode line separators, and
  // raw control characters.
  const std::string addresses[] = {
      kPanel,
      "https://app.orvek.example/a?x=\"1\"&y='2'\\z",
      "https://app.orvek.example/</script><script>U='owned'</script>",
      "https://app.orvek.example/</SCRIPT >?<!--<script>",
      "https://app.orvek.example/\xe2\x80\xa8line\xe2\x80\xa9separators",
      "https://app.orvek.example/tab\there\r\n",
      "https://app.orvek.example/\xd9\xbe\xd9\x86\xd9\x84 \xcc\x81",
  };
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    auto value = script_value_of_u(offline_page_html("Ternavo", 13, address));
    ASSERT_TRUE(value.has_value()) << "the script does not run as one piece";
    EXPECT_EQ(*value, address);
    // Stricter than forbidding "</script": with no < at all, "<!--" followed by "<script>" cannot
    // change how the HTML parser looks for the closing tag either.
    EXPECT_EQ(script_string(address).find('<'), std::string::npos);
  }
}

TEST(OfflinePage, InstalledHandlerShowsAFreshPageForEachFailure) {
  RecordingNative native;
  install_offline_page(native, "Ternavo <1>", kPanel);
  EXPECT_EQ(native.error_page_off, 1);
  ASSERT_EQ(native.handlers.size(), 1u);

  native.complete(true, 0);
  native.complete(false, 14);
  EXPECT_TRUE(native.shown.empty()) << "success and a cancelled navigation leave the page";

  // Two failures with different codes show that the page is built per failure; one page kept from
  // the first would still say 13 the second time.
  native.complete(false, 13);
  native.complete(false, 12);
  ASSERT_EQ(native.shown.size(), 2u);
  EXPECT_EQ(native.shown[0], offline_page_html("Ternavo <1>", 13, kPanel));
  EXPECT_EQ(native.shown[1], offline_page_html("Ternavo <1>", 12, kPanel));
}

}  // namespace
}  // namespace orvek::app
