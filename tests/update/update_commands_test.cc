// The three self-update commands against a real temporary directory, real
// files and real child processes: begin, chunk and install with every answer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "build_settings.h"
#include "platform/codesign/signature_layout.h"
#include "src/update.h"
#include "tests/update/update_fixture.h"

namespace orvek::app::update_testing {
namespace {

using codesign_testing::read_file;
using codesign_testing::sign_appimage;
using codesign_testing::sign_deb;
using codesign_testing::write_file;

// Base64 without padding, which update_chunk accepts. Bits above the pending ones are never
// cleared; they shift out of the unsigned word or are masked off by 63. "ABC" gives "QUJD".
std::string encode(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int pending = 0;
  for (unsigned char c : bytes) {
    bits = (bits << 8) | c;
    pending += 8;
    while (pending >= 6) {
      pending -= 6;
      out.push_back(kAlphabet[(bits >> pending) & 63]);
    }
  }
  // Two or four bits may be left, and they are filled up with zeros on the right. For "D" (0x44)
  // the loop emits R from 010001, and the remaining 00 becomes 000000, which is A.
  if (pending > 0) out.push_back(kAlphabet[(bits << (6 - pending)) & 63]);
  return out;
}

class UpdateCommands : public UpdateTest {
 protected:
  static void SetUpTestSuite() {
    // One key serves every test of the suite, so tests may sign with it but must not replace or
    // delete it.
    key_ = new SigningKey(SigningKey::generate(SigningKey::Type::kEc));
  }
  static void TearDownTestSuite() { delete key_; }

  std::string release_key() { return key_->public_pem(); }

  // Begin, then send `bytes` in pieces of at most `piece` bytes.
  std::string download(const std::string& name, const std::string& bytes,
                       std::optional<std::uint64_t> total = std::nullopt,
                       std::size_t piece = 1000) {
    // Without an explicit total the real size is announced, so a later install passes the size
    // check and is decided by the signature.
    auto path = update_begin(slot_, name, total.value_or(bytes.size()));
    EXPECT_TRUE(path) << path.error();
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      // Each piece is encoded on its own and is a complete base64 text, so a piece size that is
      // not a multiple of 3 works too.
      auto received = update_chunk(*app_, slot_, encode(bytes.substr(at, piece)));
      EXPECT_TRUE(received) << received.error();
    }
    return path.value_or("");
  }

  // Also checks the name of each event, so a test that only compares percentages still notices an
  // event sent under another name.
  std::vector<std::int64_t> percents() const {
    std::vector<std::int64_t> out;
    for (const auto& event : app_->events) {
      EXPECT_EQ(event.name, "orvek://update-progress");
      out.push_back(event.payload["percent"].get<std::int64_t>());
    }
    return out;
  }

  static inline SigningKey* key_ = nullptr;
};

TEST_F(UpdateCommands, BeginCreatesAnEmptyFileInAPrivateDownloadDirectory) {
  // Covers three rules at once: only the part after the last backslash counts, the space is
  // removed, and the extension is accepted in capitals.
  auto path = update_begin(slot_, R"(C:\Users\x\Downloads\Setup 1.2.EXE)", 0);
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, (download_dir() / "Setup1.2.EXE").string());
  EXPECT_TRUE(std::filesystem::is_regular_file(*path));
  EXPECT_EQ(std::filesystem::file_size(*path), 0u);
  struct stat info {};
  ASSERT_EQ(::stat(download_dir().c_str(), &info), 0);
  // The mask keeps just the permission bits, since st_mode also carries the file type.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_TRUE(slot_.download);
  EXPECT_EQ(slot_.download->installer, *path);
  EXPECT_EQ(slot_.download->received, 0u);
}

TEST_F(UpdateCommands, BeginCreatesMissingParentsOfTheDownloadDirectory) {
  ::setenv("TMPDIR", (temp_.path() / "a" / "b").c_str(), 1);
  // The new TMPDIR has neither "a" nor "b" yet, so begin has to create three directory levels.
  auto path = update_begin(slot_, "x.deb", 0);
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, (temp_.path() / "a" / "b" / "orvek-update" / "x.deb").string());
}

TEST_F(UpdateCommands, BeginEmptiesAnExistingFileAndReplacesTheDownload) {
  auto first = update_begin(slot_, "first.deb", 10);
  ASSERT_TRUE(first);
  ASSERT_EQ(update_chunk(*app_, slot_, "QUJD"), 3u);
  // Longer than what is written later, so leftover bytes would show up if begin did not empty the
  // file.
  write_file(download_dir() / "second.deb", "old contents");

  auto second = update_begin(slot_, "second.deb", 0);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (download_dir() / "second.deb").string());
  EXPECT_EQ(std::filesystem::file_size(*second), 0u);
  // The one byte is counted from 0. A count carried over from the first download would give 4.
  EXPECT_EQ(update_chunk(*app_, slot_, "RA=="), 1u) << "received restarts at 0";
  EXPECT_EQ(read_file(*second), "D");
  EXPECT_EQ(read_file(*first), "ABC") << "the replaced download's file stays";
  EXPECT_EQ(slot_.download->total, 0u);
}

TEST_F(UpdateCommands, BeginRefusesBadNamesWithoutTouchingTheSlot) {
  // A registered download makes a wrongly cleared or replaced slot visible after the refusals.
  ASSERT_TRUE(update_begin(slot_, "kept.deb", 7));
  for (const char* name : {"...", "setup.zip"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(update_begin(slot_, name, 0));
  }
  EXPECT_EQ(slot_.download->installer, download_dir() / "kept.deb");
  EXPECT_EQ(update_begin(slot_, "...", 0).error(), "bad installer name");
  EXPECT_EQ(update_begin(slot_, "setup.zip", 0).error(), "unsupported installer kind");
}

// Another user of a shared temporary directory must not own or be able to
// write into the directory an installer is checked and started from.
TEST_F(UpdateCommands, BeginRefusesADownloadDirectoryOthersCouldChange) {
  // The mode is set by a separate chmod because create_directory's own mode is reduced by the
  // umask, which could hide the case being tested.
  std::filesystem::create_directory(download_dir());
  ::chmod(download_dir().c_str(), 0777);
  auto open_to_all = update_begin(slot_, "x.deb", 0);
  ASSERT_FALSE(open_to_all);
  EXPECT_EQ(open_to_all.error(),
            download_dir().string() + " is not a private directory of this user");
  // Each case puts something else at the same path, so the previous object has to go first.
  std::filesystem::remove(download_dir());

  TempDir elsewhere;
  // The target is a real directory, so following the link would succeed; begin must judge the link
  // itself and create nothing behind it.
  std::filesystem::create_directory_symlink(elsewhere.path(), download_dir());
  EXPECT_FALSE(update_begin(slot_, "x.deb", 0));
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "x.deb"));
  EXPECT_FALSE(slot_.download);
  // Removes the link, not the directory it points to.
  std::filesystem::remove(download_dir());

  write_file(download_dir(), "a file");
  EXPECT_FALSE(update_begin(slot_, "x.deb", 0));
  std::filesystem::remove(download_dir());

  if (::geteuid() == 0) {  // only root can hand a directory to someone else
    std::filesystem::create_directory(download_dir());
    ::chmod(download_dir().c_str(), 0700);
    // The mode is already 0700 here, so the owner is what makes the directory unacceptable.
    ASSERT_EQ(::chown(download_dir().c_str(), 65534, 65534), 0);
    EXPECT_FALSE(update_begin(slot_, "x.deb", 0)) << "owned by another user";
  }
}

TEST_F(UpdateCommands, BeginAnswersTheSystemTextWhenTheDirectoryCannotBeMade) {
  // A regular file in the middle of the path makes creating the directory fail with ENOTDIR, whose
  // system text is expected below.
  write_file(temp_.path() / "plain-file", "");
  ::setenv("TMPDIR", (temp_.path() / "plain-file" / "sub").c_str(), 1);
  auto path = update_begin(slot_, "x.deb", 0);
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error(), "Not a directory");
  EXPECT_FALSE(slot_.download);
}

TEST_F(UpdateCommands, ChunksAppendAndReportProgress) {
  auto path = update_begin(slot_, "orvek.deb", 4);
  ASSERT_TRUE(path);
  EXPECT_EQ(update_chunk(*app_, slot_, "QUJD"), 3u);
  EXPECT_EQ(update_chunk(*app_, slot_, "RA=="), 4u);
  EXPECT_EQ(read_file(*path), "ABCD");
  EXPECT_EQ(percents(), (std::vector<std::int64_t>{75, 100}));
  // The payload carries the running count, not the size of the piece, and 3 * 100 / 4 = 75.
  EXPECT_EQ(app_->events[0].payload,
            (nlohmann::json{{"received", 3u}, {"total", 4u}, {"percent", 75}}));
}

// A total of 0 means that no size was announced. The percentage is then -1 instead of a division
// by zero, while the received count goes on as usual.
TEST_F(UpdateCommands, ChunksWithoutAnnouncedTotalReportMinusOne) {
  ASSERT_TRUE(update_begin(slot_, "orvek.deb", 0));
  EXPECT_EQ(update_chunk(*app_, slot_, "QUJD"), 3u);
  EXPECT_EQ(update_chunk(*app_, slot_, "RA=="), 4u);
  EXPECT_EQ(percents(), (std::vector<std::int64_t>{-1, -1}));
  EXPECT_EQ(app_->events[1].payload["received"], 4u);
  EXPECT_EQ(app_->events[1].payload["total"], 0u);
}

TEST_F(UpdateCommands, MoreBytesThanAnnouncedStayAtHundredPercent) {
  ASSERT_TRUE(update_begin(slot_, "orvek.deb", 2));
  // 3 of 2 bytes would be 150 percent. The surplus is still accepted and counted; only the
  // percentage is capped.
  EXPECT_EQ(update_chunk(*app_, slot_, "QUJD"), 3u);
  EXPECT_EQ(percents(), (std::vector<std::int64_t>{100}));
}

TEST_F(UpdateCommands, LenientPiecesAndEmptyPieces) {
  auto path = update_begin(slot_, "orvek.deb", 0);
  ASSERT_TRUE(path);
  // The space and the line break are skipped, leaving "QUJD".
  EXPECT_EQ(update_chunk(*app_, slot_, "QU JD\n"), 3u);
  // Decoding ends at the first "=", so the letters after it add nothing and the count grows by 3.
  EXPECT_EQ(update_chunk(*app_, slot_, "QUJD=more letters"), 6u);
  EXPECT_EQ(update_chunk(*app_, slot_, ""), 6u) << "an empty piece answers the unchanged count";
  EXPECT_EQ(read_file(*path), "ABCABC");
}

TEST_F(UpdateCommands, BadBase64WritesNothingAndLeavesTheCount) {
  auto path = update_begin(slot_, "orvek.deb", 0);
  ASSERT_TRUE(path);
  ASSERT_EQ(update_chunk(*app_, slot_, "QUJD"), 3u);
  // The first four characters are valid by themselves, so the unchanged file shows that a piece is
  // decoded completely before any of it is written.
  auto bad = update_chunk(*app_, slot_, "QUJD!");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "bad base64");
  EXPECT_EQ(read_file(*path), "ABC");
  EXPECT_EQ(slot_.download->received, 3u);
  EXPECT_EQ(app_->events.size(), 1u) << "no progress for a refused piece";
  // "RA" without padding decodes to the single byte "D", taking the count from 3 to 4.
  EXPECT_EQ(update_chunk(*app_, slot_, "RA"), 4u) << "the page may go on";
}

TEST_F(UpdateCommands, ChunkWithoutBeginOrWithoutItsFile) {
  auto none = update_chunk(*app_, slot_, "QUJD");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no download in progress");

  auto path = update_begin(slot_, "orvek.deb", 0);
  ASSERT_TRUE(path);
  // Writing through a handle kept open since begin would still succeed after this removal. The
  // expected error shows that each chunk opens the file by its path again.
  std::filesystem::remove(*path);
  auto gone = update_chunk(*app_, slot_, "QUJD");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(*path)) << "a chunk never creates the file";
  EXPECT_EQ(slot_.download->received, 0u);
  EXPECT_TRUE(app_->events.empty());
}

TEST_F(UpdateCommands, PoisonedSlotRefusesEveryCommand) {
  ASSERT_TRUE(update_begin(slot_, "orvek.deb", 0));
  try {
    // The lock is destroyed while the exception unwinds the stack, and that is what poisons the
    // slot; releasing it normally, as the commands do, does not.
    auto lock = UpdateSlotLock::take(slot_);
    throw std::runtime_error("a holder fails");
  } catch (const std::runtime_error&) {
  }
  // Removing a file that does not exist is no error here. It guarantees that the file found below
  // was made by the refused begin, which creates it before it reaches the slot.
  std::filesystem::remove(download_dir() / "next.deb");
  EXPECT_EQ(update_begin(slot_, "next.deb", 0).error(), "state poisoned");
  EXPECT_TRUE(std::filesystem::exists(download_dir() / "next.deb")) << "the file stays created";
  EXPECT_EQ(update_chunk(*app_, slot_, "QUJD").error(), "state poisoned");
  EXPECT_EQ(update_install(app_, slot_, release_key()).error(), "state poisoned");
}

TEST_F(UpdateCommands, InstallRefusesDownloadsThatAreNotWhole) {
  EXPECT_EQ(update_install(app_, slot_, release_key()).error(), "no download in progress");

  struct Row {
    const char* why;
    // Runs after the bytes were received and before install, so it stands for a change to the file
    // behind the slot's back.
    std::function<void(const std::filesystem::path&)> damage;
    std::uint64_t total;
    std::string error;
  };
  const std::string bytes = sign_deb(codesign_testing::unsigned_deb(), *key_);
  // The first four rows announce no total, so what fails is the comparison of file size and
  // received count. Receiving nothing is refused although both are 0. In the last row these two
  // agree, and the announced 1000 does not.
  const Row rows[] = {
      {"nothing received", [](auto&) {}, 0, "incomplete download"},
      {"file deleted", [](auto& p) { std::filesystem::remove(p); }, 0, "incomplete download"},
      {"file truncated", [](auto& p) { std::filesystem::resize_file(p, 10); }, 0,
       "incomplete download"},
      {"file grown", [](auto& p) { write_file(p, read_file(p) + "x"); }, 0, "incomplete download"},
      {"fewer than announced", [](auto&) {}, 1000, "size mismatch"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Begin empties the file and replaces the download, so damage done by one row does not reach
    // the next.
    auto path = update_begin(slot_, "orvek.deb", row.total);
    ASSERT_TRUE(path);
    if (std::string(row.why) != "nothing received") {
      ASSERT_TRUE(update_chunk(*app_, slot_, encode(bytes)));
    }
    row.damage(*path);
    auto answer = update_install(app_, slot_, release_key());
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), row.error);
    EXPECT_TRUE(slot_.download) << "the download stays registered";
  }
}

// File size and received count agree at 999, so the download passes as undamaged and fails on the
// announced total alone, with a single byte missing.
TEST_F(UpdateCommands, InstallWithSizeMismatchAfter999Of1000) {
  ASSERT_TRUE(update_begin(slot_, "orvek.deb", 1000));
  ASSERT_EQ(update_chunk(*app_, slot_, encode(std::string(999, 'x'))), 999u);
  EXPECT_EQ(update_install(app_, slot_, release_key()).error(), "size mismatch");
}

TEST_F(UpdateCommands, UntrustedInstallersStartNothing) {
  add_recording_xdg_open();
  // The unsigned image is a working script that would create this file, so its absence shows that
  // the script never ran.
  const std::filesystem::path started = tools_.path() / "image-started";
  const std::string package = codesign_testing::unsigned_deb();
  auto other = SigningKey::generate(SigningKey::Type::kEc);
  struct Row {
    const char* why;
    std::string name;
    std::string bytes;
    std::string key;
  };
  // The Windows row carries a signature by the right key in the package format and is refused all
  // the same.
  const Row rows[] = {
      {"unsigned package", "orvek.deb", package, release_key()},
      {"signed with another key", "orvek.deb", sign_deb(package, other), release_key()},
      {"no release key in this build", "orvek.deb", sign_deb(package, *key_),
       std::string(orvek::build::kReleaseKeyPem)},
      {"Windows installer", "Setup.exe", sign_deb(package, *key_), release_key()},
      {"unsigned image", "orvek.AppImage", "#!/bin/sh\ntouch '" + started.string() + "'\n",
       release_key()},
  };
  using std::filesystem::perms;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The announced size matches the bytes sent, so every row gets past the size checks and
    // reaches the trust check.
    std::string path = download(row.name, row.bytes);
    auto answer = update_install(app_, slot_, row.key);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "untrusted installer");
    EXPECT_EQ(std::filesystem::status(path).permissions() &
                  (perms::owner_exec | perms::group_exec | perms::others_exec),
              perms::none)
        << "a refused installer is never made runnable";
  }
  EXPECT_FALSE(std::filesystem::exists(opened()));
  // A successful install exits after about a second, so waiting 1500 ms is long enough to catch an
  // exit that was scheduled by mistake.
  EXPECT_FALSE(app_->wait_for_exit(std::chrono::milliseconds(1500))) << "no exit was asked";
  EXPECT_FALSE(std::filesystem::exists(started)) << "the refused image did not run";
}

TEST_F(UpdateCommands, SignedPackageIsOpenedAndTheProgramExitsAfterTheDelay) {
  add_recording_xdg_open();
  // Pieces of 7 bytes do not line up with base64 groups: each full one becomes 10 characters, the
  // last holding only 2 data bits. The extension in capitals must be accepted here too.
  std::string path = download("Orvek_1.1_amd64.DEB",
                              sign_deb(codesign_testing::unsigned_deb(), *key_), std::nullopt, 7);
  // Taken before the call, so the measured time includes the whole exit delay and a slow machine
  // can only lengthen it. The 20 seconds below are just an upper limit for waiting.
  auto answered_at = std::chrono::steady_clock::now();
  auto answer = update_install(app_, slot_, release_key());
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, path);
  ASSERT_TRUE(wait_for_file(opened()));
  // The recording script writes the number of its arguments first, so a path split in two would
  // show as another number.
  EXPECT_EQ(read_file(opened()), "1\n" + path + "\n") << "the installer path as the only argument";

  auto exit = app_->wait_for_exit(std::chrono::seconds(20));
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->first, 0);
  EXPECT_GE(exit->second - answered_at, std::chrono::milliseconds(900));
  EXPECT_TRUE(slot_.download) << "the download stays registered";
}

TEST_F(UpdateCommands, SignedImageIsMadeExecutableAndStartedWithoutArguments) {
  // The script writes to a ".part" file and then renames it, so the marker appears with its
  // content complete and the wait below cannot catch it half written.
  const std::filesystem::path marker = tools_.path() / "image-ran.txt";
  // A script stands in for the image; it ends before the appended signature.
  const std::string image = "#!/bin/sh\nprintf '%s' \"$#\" > '" + marker.string() + ".part'; mv '" +
                            marker.string() + ".part' '" + marker.string() + "'\nexit 0\n";
  std::string path = download("Orvek-x86_64.AppImage", sign_appimage(image, *key_));
  EXPECT_FALSE(std::filesystem::status(path).permissions() == std::filesystem::perms::none);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none)
      << "not runnable before it was verified";
  auto answer = update_install(app_, slot_, release_key());
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_TRUE(wait_for_file(marker));
  // The script prints $#, its argument count, and 0 means it was started with none.
  EXPECT_EQ(read_file(marker), "0");
  ASSERT_TRUE(app_->wait_for_exit(std::chrono::seconds(20)));
}

TEST_F(UpdateCommands, FailedStartAnswersTheSystemTextAndDoesNotExit) {
  // A verified package, but no xdg-open anywhere on PATH.
  ::setenv("PATH", tools_.path().c_str(), 1);
  // The recording xdg-open is not installed in this test, so the signature passes and the start
  // itself is what fails.
  download("orvek.deb", sign_deb(codesign_testing::unsigned_deb(), *key_));
  auto answer = update_install(app_, slot_, release_key());
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("Failed to start installer: ")) << answer.error();
  EXPECT_NE(answer.error().find("xdg-open"), std::string::npos) << answer.error();
  // The exit belongs to a successful start; after a failure the program must keep running so that
  // the page can show the error.
  EXPECT_FALSE(app_->wait_for_exit(std::chrono::milliseconds(1500)));
}

}  // namespace
}  // namespace orvek::app::update_testing
