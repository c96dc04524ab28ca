// The path facility: POSIX path operations, base directories from the environment and the
// user-dirs file, and the commands' argument errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/shell/facilities/handlers.h"
#include "platform/shell/facilities/path_ops.h"
#include "tests/facilities/fake_windows.h"

namespace orvek::platform::shell::facilities {
namespace {

// Checks the path rules by calling the functions directly with literal rows, then through the
// facility commands, which add argument reading and error texts. The expected results follow from
// the text alone, so the paths in the rows need not exist. Base directories depend on a home
// folder, a user-dirs file and environment variables, so the BaseDirectories fixture creates the
// first two for a test and answers variable look-ups from a map the test can change.
TEST(PathOps, Normalize) {
  struct Row {
    const char* in;
    const char* out;
  };
  // Repeated slashes shrink to one and a trailing slash is kept, so "//a//b/" becomes "/a/b/" and
  // "a/../" becomes "./". In "../../a/.." the last step cancels a, and the two leading steps stay
  // because a relative path has nothing before them to remove. At the root such a step is dropped,
  // so "/../a" is "/a".
  const Row rows[] = {
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"//a//b/", "/a/b/"},
      {"a/./b", "a/b"},
      {"a/../b", "b"},
      {"a/..", "."},
      {"a/../", "./"},
      {"../a", "../a"},
      {"../../a/..", "../.."},
      {"/../a", "/a"},
      {"/a/b/../../..", "/"},
      {"a/b/c/../../d", "a/d"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(path_normalize(row.in), row.out);
  }
}

TEST(PathOps, JoinAndResolve) {
  using V = std::vector<std::string>;
  // The segments are joined and then normalized: "a/b/../c" loses b and leaves "a/c".
  EXPECT_EQ(path_join(V{"a", "b", "../c"}), "a/c");
  EXPECT_EQ(path_join(V{"/a", "", "b/"}), "/a/b/");
  EXPECT_EQ(path_join(V{}), ".");
  // Empty segments are skipped; joining these two with a slash would name the root instead of the
  // current directory.
  EXPECT_EQ(path_join(V{"", ""}), ".");
  // From the right up to the first absolute segment; the working directory underneath.
  EXPECT_EQ(path_resolve(V{"a", "/b", "c"}, "/cwd"), "/b/c");
  // Unlike path_join, resolving drops a trailing slash.
  EXPECT_EQ(path_resolve(V{"a", "b/"}, "/cwd"), "/cwd/a/b");
  EXPECT_EQ(path_resolve(V{}, "/cwd"), "/cwd");
  // From "/cwd/x" two steps up reach the root, and the third has no effect.
  EXPECT_EQ(path_resolve(V{"../../.."}, "/cwd/x"), "/");
}

TEST(PathOps, Components) {
  struct Row {
    const char* path;
    const char* dirname;
    const char* basename;
    const char* extname;
    bool absolute;
  };
  // A trailing slash does not count as an empty last part, so "/a/b/" splits into "/a" and "b".
  // The extension starts at the last dot, which gives ".gz" for "archive.tar.gz" and a lone "."
  // for "name.". A dot that opens the name starts no extension: ".profile" has none, while
  // ".index.md" has ".md".
  const Row rows[] = {
      {"/a/b/index.html", "/a/b", "index.html", ".html", true},
      {"/a/b/", "/a", "b", "", true},
      {"a", ".", "a", "", false},
      {"/a", "/", "a", "", true},
      {"/", "/", "", "", true},
      {"", ".", "", "", false},
      {".profile", ".", ".profile", "", false},
      {"a/.index.md", "a", ".index.md", ".md", false},
      {"archive.tar.gz", ".", "archive.tar.gz", ".gz", false},
      {"name.", ".", "name.", ".", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(path_dirname(row.path), row.dirname);
    EXPECT_EQ(path_basename(row.path), row.basename);
    EXPECT_EQ(path_extname(row.path), row.extname);
    EXPECT_EQ(path_is_absolute(row.path), row.absolute);
  }
  EXPECT_EQ(path_basename("/a/page.html", ".html"), "page");
  // The suffix stays when it is the whole name, since cutting it would leave nothing.
  EXPECT_EQ(path_basename("/a/.html", ".html"), ".html");
}

class BaseDirectories : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so tests of this fixture do not share a folder
    // and TearDown of one does not delete the files of another.
    home = std::filesystem::temp_directory_path() /
           ("orvek-paths-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Must come first, because opening a file for writing does not create its folder.
    std::filesystem::create_directories(home / ".config");
    // The three entries cover a path under $HOME, an absolute path and a relative one. The stream
    // is a temporary that closes at the end of the statement, so the file is complete before a
    // test reads it.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                       << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n"
                                                       << "XDG_MUSIC_DIR=\"/srv/music\"\n"
                                                       << "XDG_VIDEOS_DIR=\"relative/videos\"\n";
    // Only HOME is set, so other directories come from the file or from defaults until a test adds
    // variables.
    vars = {{"HOME", home.string()}};
  }
  void TearDown() override { std::filesystem::remove_all(home); }

  // The look-up reads vars at the time of the call, so a test can change a variable and simply ask
  // again.
  std::expected<std::string, std::string> dir(std::string_view name) {
    return base_directory(name, "example.orvek.desktop.ternavo",
                          [this](const char* key) -> std::optional<std::string> {
                            auto it = vars.find(key);
                            if (it == vars.end()) return std::nullopt;
                            return it->second;
                          });
  }

  std::filesystem::path home;
  std::map<std::string, std::string> vars;
};

TEST_F(BaseDirectories, FromTheHomeFolderAndTheUserDirsFile) {
  const std::string h = home.string();
  struct Row {
    const char* name;
    std::string expected;
  };
  // The app rows add the identifier to their base directory, and appLog lies in a logs folder
  // below the data one. "Fetched" comes from the file with $HOME replaced. The file has no desktop
  // entry, and that row falls back to Desktop in the home folder.
  const Row rows[] = {
      {"home", h},
      {"data", h + "/.local/share"},
      {"config", h + "/.config"},
      {"cache", h + "/.cache"},
      {"appData", h + "/.local/share/example.orvek.desktop.ternavo"},
      {"appConfig", h + "/.config/example.orvek.desktop.ternavo"},
      {"appCache", h + "/.cache/example.orvek.desktop.ternavo"},
      {"appLog", h + "/.local/share/example.orvek.desktop.ternavo/logs"},
      {"download", h + "/Fetched"},
      {"audio", "/srv/music"},
      {"desktop", h + "/Desktop"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto found = dir(row.name);
    // Stops the test here on failure, because the next line reads the value.
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(*found, row.expected);
  }
}

TEST_F(BaseDirectories, EnvironmentOverridesAndUnknownDirectories) {
  vars["XDG_CONFIG_HOME"] = "/etc/xdg-user";
  vars["XDG_DATA_HOME"] = "relative";  // ignored: not absolute
  // The file names "$HOME/Fetched" for the same directory, so this shows that the variable wins
  // over the file.
  vars["XDG_DOWNLOAD_DIR"] = "/mnt/downloads";
  EXPECT_EQ(dir("config").value_or("?"), "/etc/xdg-user");
  EXPECT_EQ(dir("data").value_or("?"), home.string() + "/.local/share");
  EXPECT_EQ(dir("download").value_or("?"), "/mnt/downloads");
  // A relative entry of the file and a missing one are not guessed.
  EXPECT_EQ(dir("video").error(), "the video directory is not known on this system");
  EXPECT_EQ(dir("picture").error(), "the picture directory is not known on this system");
  EXPECT_EQ(dir("runtime").error(), "the runtime directory is not known on this system");
  EXPECT_EQ(dir("nowhere").error(), "unknown base directory `nowhere`");
  // Removed last, because the data directory expected above is built on the home folder.
  vars.erase("HOME");
  EXPECT_FALSE(dir("home"));
  // Does not depend on HOME. Only success is checked, because the folder differs between systems.
  EXPECT_TRUE(dir("temp"));
}

TEST(PathFacility, CommandsReadTheirArguments) {
  auto app = std::make_shared<testing::FakeWindowApp>(std::make_shared<Manifest>());
  app->add_window("main");
  testing::Caller caller(app, core_facility_handlers());
  EXPECT_EQ(caller.ok("path|join", {{"paths", {"/a", "b", "../c.txt"}}}), "/a/c.txt");
  EXPECT_EQ(caller.ok("path|normalize", {{"path", "/a//b/./"}}), "/a/b/");
  EXPECT_EQ(caller.ok("path|basename", {{"path", "/a/c.txt"}, {"ext", ".txt"}}), "c");
  EXPECT_EQ(caller.ok("path|extname", {{"path", "/a/c.txt"}}), ".txt");
  EXPECT_EQ(caller.ok("path|dirname", {{"path", "/a/c.txt"}}), "/a");
  EXPECT_EQ(caller.ok("path|is_absolute", {{"path", "a/c.txt"}}), false);
  // The first segment is absolute, so the result does not depend on the directory the test runs
  // in.
  EXPECT_EQ(caller.ok("path|resolve", {{"paths", {"/x", "y"}}}), "/x/y");
  // One element that is no string refuses the whole array; it is neither skipped nor converted.
  EXPECT_EQ(caller.error("path|join", {{"paths", {"a", 1}}}),
            "invalid args `paths` for command `path|join`: an array of strings is required");
  EXPECT_NE(caller.error("path|dirname").find("missing required key path"), std::string::npos);
  EXPECT_EQ(caller.error("path|resolve_directory", {{"directory", "nowhere"}}),
            "unknown base directory `nowhere`");
}

}  // namespace
}  // namespace orvek::platform::shell::facilities
