/*
 * Receives an installer in pieces and starts it once it has passed its checks. update_begin
 * creates an empty file and records it in the slot, update_chunk appends decoded bytes and
 * advances the count, and update_install compares that count with the file and the announced total
 * before verifying and starting the installer. The calls need this order, because the later two
 * fail while the slot holds no download. Errors travel back to the caller as text.
 */
#include "src/update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/codesign/verify.h"
#include "platform/os/process.h"
#include "src/update_start.h"
#include "src/utf8.h"

namespace orvek::app {
namespace {

namespace codesign = platform::codesign;

std::string system_text(int error) { return std::system_category().message(error); }

// A native path may hold bytes that are not UTF-8. The lossy round trip makes the text valid for
// the page, so it is for display and not for opening the file.
std::string path_text(const std::filesystem::path& path) {
  return encode_utf8(decode_utf8_lossy(path.native()));
}

// The directory may sit in a temporary directory that other users can write
// to; a directory they own or can write into would let them swap the
// installer between its check and its start.
std::expected<void, std::string> make_private_directory(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir.parent_path(), error);
  if (error) return std::unexpected(error.message());
  // The last directory is made separately so that it has mode 0700 from the moment it exists. One
  // that is already there is accepted here and judged by the checks below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(system_text(errno));
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0) return std::unexpected(system_text(errno));
  // lstat does not follow a symbolic link, so a link fails the directory test even when it points
  // to a directory. The mask 022 covers write permission for group and others: 0755 passes, 0775
  // is refused.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
    return std::unexpected(path_text(dir) + " is not a private directory of this user");
  }
  return {};
}

// Owns one file descriptor and closes it on scope exit. Copying is disabled so that it is not
// closed twice, and a negative value from a failed open is accepted so that callers can test
// get().
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A single write may take fewer bytes than offered, so the loop continues with the rest and
// repeats a call interrupted by a signal. On an error, bytes from earlier rounds stay in the file.
std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

std::filesystem::path update_directory() { return platform::os::temp_dir() / "orvek-update"; }

std::expected<std::string, std::string> update_begin(UpdateSlot& slot, std::string_view filename,
                                                     std::uint64_t total) {
  auto name = installer_file_name(filename);
  if (!name) return std::unexpected(name.error());
  const std::filesystem::path dir = update_directory();
  if (auto made = make_private_directory(dir); !made) return std::unexpected(made.error());
  const std::filesystem::path path = dir / *name;
  {
    // O_TRUNC empties a file left from an earlier attempt, and O_NOFOLLOW makes the open fail if
    // the name is a symbolic link. The descriptor closes at the end of this block; update_chunk
    // reopens the file by path for each piece.
    Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) return std::unexpected(system_text(errno));
  }
  auto lock = UpdateSlotLock::take(slot);
  if (!lock) return std::unexpected(lock.error());
  lock->download() = UpdateDownload{path, total, 0};
  return path_text(path);
}

std::expected<std::uint64_t, std::string> update_chunk(platform::shell::App& app, UpdateSlot& slot,
                                                       std::string_view data) {
  auto bytes = decode_update_base64(data);
  if (!bytes) return std::unexpected(std::string("bad base64"));
  UpdateProgress progress;
  {
    auto lock = UpdateSlotLock::take(slot);
    if (!lock) return std::unexpected(lock.error());
    std::optional<UpdateDownload>& download = lock->download();
    if (!download) return std::unexpected(std::string("no download in progress"));
    Fd file(::open(download->installer.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(system_text(errno));
    if (auto written = write_all(file.get(), *bytes); !written) {
      return std::unexpected(written.error());
    }
    // Counted once the whole piece is written. A piece that fails partway leaves the file longer
    // than the count, which update_install then reports as an incomplete download.
    download->received += bytes->size();
    progress.received = download->received;
    progress.total = download->total;
  }
  // The figures were copied under the lock, so the event goes out with the slot free. A failure to
  // send it does not fail the piece, whose bytes are already stored.
  progress.percent = progress_percent(progress.received, progress.total);
  (void)emit_update_progress(app, progress);
  return progress.received;
}

std::expected<std::string, std::string> update_install(
    const std::shared_ptr<platform::shell::App>& app, UpdateSlot& slot,
    std::string_view release_key_pem) {
  // A copy is taken so that the checks and the start run without holding the slot's lock.
  UpdateDownload download;
  {
    auto lock = UpdateSlotLock::take(slot);
    if (!lock) return std::unexpected(lock.error());
    if (!lock->download()) return std::unexpected(std::string("no download in progress"));
    download = *lock->download();
  }
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(download.installer, error);
  if (error || size == 0 || size != download.received) {
    return std::unexpected(std::string("incomplete download"));
  }
  // A total of 0 means the size was not announced, so there is nothing to compare. With 1000
  // announced and 900 received, a 900-byte file passes the test above and is stopped here.
  if (download.total != 0 && download.total != download.received) {
    return std::unexpected(std::string("size mismatch"));
  }
  auto kind = codesign::installer_kind(download.installer.filename().native());
  if (!kind || !codesign::verify_installer(download.installer, *kind, release_key_pem)) {
    return std::unexpected(std::string("untrusted installer"));
  }
  if (auto started = start_installer(download.installer, *kind); !started) {
    return std::unexpected(started.error());
  }
  // Started last, so a failed check or a failed start leaves the program running.
  start_exit_thread(app);
  return path_text(download.installer);
}

std::expected<void, std::string> emit_update_progress(platform::shell::App& app,
                                                      const UpdateProgress& progress) {
  return app.emit(kUpdateProgressEvent, to_json(progress));
}

}  // namespace orvek::app
