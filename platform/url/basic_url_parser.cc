// The basic URL parser (URL Standard, "URL parsing"), without state
// overrides: this program only parses whole URLs, it never sets components.
//
// The parser walks UTF-8 bytes rather than code points. Every state decides
// on ASCII code points only, and every byte of a non-ASCII code point is in
// every percent-encode set, so the result is the same.
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/url/host.h"
#include "platform/url/percent_encode.h"
#include "platform/url/url.h"

namespace orvek::platform::url {
namespace {

// Lies outside 0 to 255, the range c() returns for a byte, so not even a 0xFF byte can pass for
// the end of the input.
constexpr int kEof = -1;

// run() handles one state per round and then moves the pointer on by one. A state that wants its
// successor to look at the same byte steps the pointer back first.
enum class State {
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

// Without the cast, a platform with signed char would see bytes from 0x80 up as negative and strip
// them as if they were spaces.
bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// Eight bytes at a time: a word with no byte below 0x0E holds no tab or
// newline, and almost every URL is made of such words.
bool has_tab_or_newline(std::string_view s) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    // memcpy reads the word from any alignment, and byte order does not matter because the test
    // below only asks whether some byte is small.
    std::memcpy(&word, s.data() + i, 8);
    // A byte below 0x0E borrows into its high bit: 0x09 - 0x0E gives 0xFB. The ~word term drops
    // bytes that had the high bit set already. A hit may still be another control byte such as
    // 0x01, so the eight bytes are then checked one by one.
    if (((word - kOnes * 0x0E) & ~word & kHigh) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k) {
      if (is_tab_or_newline(s[k])) return true;
    }
  }
  for (; i < s.size(); ++i) {
    if (is_tab_or_newline(s[i])) return true;
  }
  return false;
}

// special scheme and its default port
struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> default_port;
};
constexpr SpecialScheme kSpecialSchemes[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

// Compares exactly, so the scheme must already be in lower case, as the scheme state leaves it.
// The result points into the constant table and stays valid; null means the scheme is not special.
const SpecialScheme* find_special(std::string_view scheme) {
  for (const auto& s : kSpecialSchemes) {
    if (s.name == scheme) return &s;
  }
  return nullptr;
}

// Windows drive letter: an ASCII alpha followed by ":" or "|".
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}
// starts with a Windows drive letter
bool starts_with_windows_drive_letter(std::string_view s) {
  // The two bytes must be a whole segment: "C:" and "C|/x" match, "C:x" does not.
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool iequals(std::string_view a, std::string_view b) {
  // Only `a` is folded to lower case, so `b` has to be given in lower case.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != b[i]) return false;
  }
  return true;
}
// single-dot URL path segment
bool is_single_dot(std::string_view s) { return s == "." || iequals(s, "%2e"); }
// double-dot URL path segment
bool is_double_dot(std::string_view s) {
  // The path buffer keeps escapes as they were written, so the escaped spellings of a dot have to
  // be matched here too, in either letter case.
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

using StopSet = std::array<bool, 256>;
constexpr StopSet make_stops(std::string_view chars) {
  StopSet set{};
  for (char c : chars) set[static_cast<unsigned char>(c)] = true;
  return set;
}
constexpr StopSet kAuthorityStops = make_stops("@/?#");
// Colons and brackets end a run so that the host state meets each of them itself and can keep
// inside_brackets_ right before it judges the next ":".
constexpr StopSet kHostStops = make_stops(":/?#[]");
constexpr StopSet kPathStops = make_stops("/?#");

}  // namespace

// Parses one URL per object: the states fill url_ piece by piece and run() moves it out at the
// end, so run() is called once. The text behind `input` and the `base` object are only referred to
// and must outlive that call.
class BasicUrlParser {
 public:
  BasicUrlParser(std::string_view input, const Url* base) : input_(input), base_(base) {}

  std::expected<Url, ParseError> run();

 private:
  int c() const {
    return pointer_ < static_cast<std::ptrdiff_t>(input_.size())
               ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)])
               : kEof;
  }
  // The remaining: the input after the pointer.
  std::string_view remaining() const {
    // At the end of the input `next` is size + 1, for which substr() would throw, so that case is
    // answered with an empty view.
    std::size_t next = static_cast<std::size_t>(pointer_ + 1);
    return next <= input_.size() ? input_.substr(next) : std::string_view();
  }
  std::string_view from_pointer() const {
    std::size_t here = static_cast<std::size_t>(pointer_);
    return here <= input_.size() ? input_.substr(here) : std::string_view();
  }
  bool special() const { return special_ != nullptr; }
  // The run of bytes from the pointer up to the first of `stops` (and "\\"
  // in special URLs): the states below treat such a run byte by byte in the
  // same way, so they take it whole.
  std::string_view run_until(const StopSet& stops) const {
    // The pointer must not be past the end. The result is empty when the current byte is itself a
    // stop, and a caller that then moves by the run's length has to allow for that.
    std::size_t here = static_cast<std::size_t>(pointer_);
    std::size_t end = here;
    const bool special_url = special();
    while (end < input_.size()) {
      unsigned char k = static_cast<unsigned char>(input_[end]);
      if (stops[k] || (k == '\\' && special_url)) break;
      ++end;
    }
    return input_.substr(here, end - here);
  }
  // Every write of the scheme goes through here, which keeps special_ in step with it; the states
  // rely on special() to decide how to treat "\\" and ports.
  void set_scheme(std::string scheme) {
    url_.scheme_ = std::move(scheme);
    special_ = find_special(url_.scheme_);
  }
  // shorten a URL's path
  void shorten_path() {
    // The path is one string in which each segment carries its leading slash, so cutting at the
    // last "/" removes one segment: "/a/b" becomes "/a", and "/a" becomes empty. For a file URL
    // "/C:" is left as it is.
    std::string& path = url_.path_;
    // 3. A lone drive letter of a file URL stays.
    if (url_.scheme_ == "file" && !path.empty() && path.find('/', 1) == std::string::npos &&
        is_normalized_windows_drive_letter(std::string_view(path).substr(1))) {
      return;
    }
    // 4. Remove the last segment, if any.
    std::size_t last = path.rfind('/');
    if (last != std::string::npos) path.erase(last);
  }
  void append_segment(std::string_view segment) {
    // An empty segment adds just "/", which is how a trailing slash is stored.
    url_.path_.push_back('/');
    url_.path_ += segment;
  }

  std::string_view input_;
  const Url* base_;
  Url url_;
  const SpecialScheme* special_ = nullptr;
  std::ptrdiff_t pointer_ = 0;
  // The parser's buffer keeps its capacity from one parse to the next on
  // the same thread; no parse runs inside another.
  std::string& buffer_ = thread_buffer();
  static std::string& thread_buffer() {
    static thread_local std::string buffer;
    // A parse that ended with an error may have left text behind; clearing drops it but keeps the
    // memory.
    buffer.clear();
    return buffer;
  }
  bool at_sign_seen_ = false;
  // While true, ":" is part of the host, as in "[::1]:80", where only the last colon starts the
  // port.
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

std::expected<Url, ParseError> BasicUrlParser::run() {
  State state = State::kSchemeStart;
  // Keeps one very long URL from holding its memory on this thread for good. The buffer is empty
  // here, so there is no text to carry over.
  if (buffer_.capacity() > 4096) buffer_.shrink_to_fit();
  buffer_.reserve(input_.size());
  for (;; ++pointer_) {
    const int ch = c();
    switch (state) {
      // scheme start state
      case State::kSchemeStart:
        if (ch != kEof && is_ascii_alpha(static_cast<char>(ch))) {
          // 1.
          buffer_.push_back(ascii_lower(static_cast<char>(ch)));
          state = State::kScheme;
        } else {
          // 2.
          state = State::kNoScheme;
          // The pointer goes from 0 to -1 here, and the loop brings it back to 0.
          --pointer_;
        }
        break;

      // scheme state
      case State::kScheme:
        if (ch != kEof && (is_ascii_alphanumeric(static_cast<char>(ch)) || ch == '+' ||
                           ch == '-' || ch == '.')) {
          // 1. The whole run of scheme characters at once.
          std::size_t end = static_cast<std::size_t>(pointer_);
          while (end < input_.size() &&
                 (is_ascii_alphanumeric(input_[end]) || input_[end] == '+' || input_[end] == '-' ||
                  input_[end] == '.')) {
            buffer_.push_back(ascii_lower(input_[end]));
            ++end;
          }
          // Leaves the pointer on the last byte of the run, since the loop adds one. In "http:"
          // the run from 1 ends at 4, the pointer becomes 3, and the next round sees the ":".
          pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
        } else if (ch == ':') {
          // 2.2.
          set_scheme(buffer_);
          // 2.4.
          buffer_.clear();
          // "file" is a special scheme as well, so it has to be picked out before the special()
          // branches or it would be sent to the authority states.
          if (url_.scheme_ == "file") {
            // 2.5.
            state = State::kFile;
          } else if (special() && base_ != nullptr && base_->scheme_ == url_.scheme_) {
            // 2.6.
            state = State::kSpecialRelativeOrAuthority;
          } else if (special()) {
            // 2.7.
            state = State::kSpecialAuthoritySlashes;
          } else if (!remaining().empty() && remaining()[0] == '/') {
            // 2.8.
            state = State::kPathOrAuthority;
            // Skips the slash just seen. The next round looks at the byte after it: another "/"
            // starts an authority, anything else belongs to the path.
            ++pointer_;
          } else {
            // 2.9.
            url_.opaque_path_ = true;
            state = State::kOpaquePath;
          }
        } else {
          // 3. Not a scheme after all: start over without one.
          buffer_.clear();
          state = State::kNoScheme;
          // The loop turns this into 0, so the whole input is read again as a relative reference.
          // "foo" and "a/b:c" both come this way.
          pointer_ = -1;
        }
        break;

      // no scheme state
      case State::kNoScheme:
        if (base_ == nullptr) return std::unexpected(ParseError::kInvalidScheme);
        // A base such as "mailto:x" has no segments to resolve against, so the input may only
        // replace its fragment.
        if (base_->opaque_path_ && ch != '#') {
          // 1.
          return std::unexpected(ParseError::kInvalidBase);
        }
        if (base_->opaque_path_ && ch == '#') {
          // 2.
          set_scheme(base_->scheme_);
          url_.path_ = base_->path_;
          url_.opaque_path_ = true;
          url_.query_ = base_->query_;
          // The fragment state writes through this optional, so it must hold a value first. An
          // empty value also keeps "x#" apart from "x"; the same goes for the query wherever it is
          // emplaced.
          url_.fragment_.emplace();
          state = State::kFragment;
        } else if (base_->scheme_ != "file") {
          // 3.
          state = State::kRelative;
          --pointer_;
        } else {
          // 4.
          state = State::kFile;
          --pointer_;
        }
        break;

      // special relative or authority state
      case State::kSpecialRelativeOrAuthority:
        if (ch == '/' && !remaining().empty() && remaining()[0] == '/') {
          state = State::kSpecialAuthorityIgnoreSlashes;
          ++pointer_;
        } else {
          // With a base of the same scheme, "http:page" is read as a relative reference and not as
          // the host "page".
          state = State::kRelative;
          --pointer_;
        }
        break;

      // path or authority state
      case State::kPathOrAuthority:
        if (ch == '/') {
          state = State::kAuthority;
        } else {
          state = State::kPath;
          --pointer_;
        }
        break;

      // relative state
      case State::kRelative:
        // 2.
        set_scheme(base_->scheme_);
        // special() already answers for the base's scheme, because set_scheme() ran just before;
        // the test of "\\" depends on that order.
        if (ch == '/' || (special() && ch == '\\')) {
          // 3-4.
          state = State::kRelativeSlash;
        } else {
          // 5.1.
          url_.username_ = base_->username_;
          url_.password_ = base_->password_;
          url_.host_ = base_->host_;
          url_.port_ = base_->port_;
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          // At the end of the input none of these branches runs, so an empty reference gives the
          // base without its fragment, which was not copied.
          if (ch == '?') {
            // 5.2.
            url_.query_.emplace();
            state = State::kQuery;
          } else if (ch == '#') {
            // 5.3.
            url_.fragment_.emplace();
            state = State::kFragment;
          } else if (ch != kEof) {
            // 5.4.
            url_.query_.reset();
            // With the base path "/a/b" and the input "c", this leaves "/a", and the path state
            // then appends "/c".
            shorten_path();
            state = State::kPath;
            --pointer_;
          }
        }
        break;

      // relative slash state
      case State::kRelativeSlash:
        if (special() && (ch == '/' || ch == '\\')) {
          // 1.
          state = State::kSpecialAuthorityIgnoreSlashes;
        } else if (ch == '/') {
          // 2.
          state = State::kAuthority;
        } else {
          // 3.
          url_.username_ = base_->username_;
          url_.password_ = base_->password_;
          url_.host_ = base_->host_;
          url_.port_ = base_->port_;
          // The base's path is not copied, so "/x" replaces the whole path while user information,
          // host and port stay.
          state = State::kPath;
          --pointer_;
        }
        break;

      // special authority slashes state
      case State::kSpecialAuthoritySlashes:
        if (ch == '/' && !remaining().empty() && remaining()[0] == '/') {
          state = State::kSpecialAuthorityIgnoreSlashes;
          ++pointer_;
        } else {
          // Both branches lead to the same state and differ only in whether two slashes are
          // skipped, so "http:h" still finds its host.
          state = State::kSpecialAuthorityIgnoreSlashes;
          --pointer_;
        }
        break;

      // special authority ignore slashes state
      case State::kSpecialAuthorityIgnoreSlashes:
        if (ch != '/' && ch != '\\') {
          state = State::kAuthority;
          --pointer_;
        }
        break;

      // authority state
      case State::kAuthority:
        if (ch == '@') {
          // 1.2. A second "@" belongs to the user information.
          if (at_sign_seen_) buffer_.insert(0, "%40");
          // 1.3.
          at_sign_seen_ = true;
          // 1.4. The buffer is user name, then password after the first ":".
          for (char b : buffer_) {
            // Only the first ":" separates; later ones are encoded into the password. The flag
            // outlives this "@", so in "u:p@q@h" the second round adds "%40q" to the password and
            // not to the user name.
            if (b == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            append_percent_encoded(password_token_seen_ ? url_.password_ : url_.username_,
                                   static_cast<unsigned char>(b), EncodeSet::kUserinfo);
          }
          // 1.5.
          buffer_.clear();
        } else if (ch == kEof || ch == '/' || ch == '?' || ch == '#' ||
                   (special() && ch == '\\')) {
          // 2.1.
          if (at_sign_seen_ && buffer_.empty()) return std::unexpected(ParseError::kMissingHost);
          // 2.2. Go back to the start of the host.
          pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
          buffer_.clear();
          state = State::kHost;
        } else {
          // 3.
          std::string_view run = run_until(kAuthorityStops);
          buffer_.append(run);
          // Every stop was handled above, so the run has at least one byte and the pointer never
          // falls back.
          pointer_ += static_cast<std::ptrdiff_t>(run.size()) - 1;
        }
        break;

      // host state
      case State::kHost:
        if (ch == ':' && !inside_brackets_) {
          // 2.1.
          if (buffer_.empty()) return std::unexpected(ParseError::kMissingHost);
          // 2.3-2.4.
          auto host = parse_host(buffer_, !special());
          if (!host) return std::unexpected(host.error());
          url_.host_ = std::move(*host);
          // The port state gathers its digits in the same buffer and needs it empty.
          buffer_.clear();
          state = State::kPort;
        } else if (ch == kEof || ch == '/' || ch == '?' || ch == '#' ||
                   (special() && ch == '\\')) {
          // 3.
          --pointer_;
          // 3.1.
          if (special() && buffer_.empty()) return std::unexpected(ParseError::kMissingHost);
          // 3.3-3.4.
          auto host = parse_host(buffer_, !special());
          if (!host) return std::unexpected(host.error());
          url_.host_ = std::move(*host);
          buffer_.clear();
          // The pointer was stepped back above, so the path start state gets the same delimiter,
          // or the end of the input, once more.
          state = State::kPathStart;
        } else {
          // 4.
          if (ch == '[') inside_brackets_ = true;
          if (ch == ']') inside_brackets_ = false;
          std::string_view run = run_until(kHostStops);
          // Empty when the current byte is a stop itself: a bracket, or ":" inside brackets.
          // Taking that one byte is needed, because an empty run would move the pointer back by
          // one and the loop would repeat this byte forever.
          if (run.empty()) run = input_.substr(static_cast<std::size_t>(pointer_), 1);
          buffer_.append(run);
          pointer_ += static_cast<std::ptrdiff_t>(run.size()) - 1;
        }
        break;

      // port state
      case State::kPort:
        if (ch != kEof && is_ascii_digit(static_cast<char>(ch))) {
          // 1.
          buffer_.push_back(static_cast<char>(ch));
        } else if (ch == kEof || ch == '/' || ch == '?' || ch == '#' ||
                   (special() && ch == '\\')) {
          // 2.1.
          if (!buffer_.empty()) {
            // 2.1.1-2.1.2. Leading zeros are allowed; the value is not.
            std::uint32_t port = 0;
            // The limit is checked after each digit, so the value never exceeds 65535 * 10 + 9 and
            // cannot overflow, however many digits there are. "00080" gives 80.
            for (char d : buffer_) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              if (port > 65535) return std::unexpected(ParseError::kInvalidPort);
            }
            // 2.1.3. The scheme's default port is no port.
            if (special() && special_->default_port == port) {
              url_.port_.reset();
            } else {
              url_.port_ = static_cast<std::uint16_t>(port);
            }
            // Digits left in the buffer would turn up in front of the first path segment.
            buffer_.clear();
          }
          // 2.3.
          state = State::kPathStart;
          --pointer_;
        } else {
          // 3.
          return std::unexpected(ParseError::kInvalidPort);
        }
        break;

      // file state
      case State::kFile:
        // 1-2.
        set_scheme("file");
        // A file URL has a host that is present but empty unless a later step sets one.
        url_.host_.emplace();
        if (ch == '/' || ch == '\\') {
          // 3.
          state = State::kFileSlash;
        } else if (base_ != nullptr && base_->scheme_ == "file") {
          // 4.1.
          url_.host_ = base_->host_;
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          if (ch == '?') {
            // 4.2.
            url_.query_.emplace();
            state = State::kQuery;
          } else if (ch == '#') {
            // 4.3.
            url_.fragment_.emplace();
            state = State::kFragment;
          } else if (ch != kEof) {
            // 4.4.
            url_.query_.reset();
            // A reference with a drive letter of its own replaces the whole base path: "C:/x"
            // against "/D:/a" gives "/C:/x", where shortening would have left "/D:" in front.
            if (!starts_with_windows_drive_letter(from_pointer())) {
              shorten_path();
            } else {
              url_.path_.clear();
            }
            state = State::kPath;
            --pointer_;
          }
        } else {
          // 5.
          state = State::kPath;
          --pointer_;
        }
        break;

      // file slash state
      case State::kFileSlash:
        if (ch == '/' || ch == '\\') {
          // 1.
          state = State::kFileHost;
        } else {
          // 2.1.
          if (base_ != nullptr && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            // 2.1.2. Keep the base's drive letter.
            std::string_view base_path = base_->path_;
            // The search starts at 1 to pass the leading slash. For "/C:/a" it finds 3, so `first`
            // is the two bytes "C:". An empty base path is handled apart, since substr(1) would
            // throw on it.
            std::size_t end = base_path.find('/', 1);
            std::string_view first = base_path.empty()
                                         ? std::string_view()
                                         : base_path.substr(1, end == std::string_view::npos
                                                                   ? end
                                                                   : end - 1);
            // "/x" against the base path "/C:/a" becomes "/C:/x", while "/D:/x" brings its own
            // drive and takes nothing from the base path.
            if (!starts_with_windows_drive_letter(from_pointer()) && !base_path.empty() &&
                is_normalized_windows_drive_letter(first)) {
              append_segment(first);
            }
          }
          // 2.2.
          state = State::kPath;
          --pointer_;
        }
        break;

      // file host state
      case State::kFileHost:
        if (ch == kEof || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {
          --pointer_;
          if (is_windows_drive_letter(buffer_)) {
            // 1.1. A drive letter, not a host; the buffer goes to the path.
            state = State::kPath;
          } else if (buffer_.empty()) {
            // 1.2.
            url_.host_.emplace();
            state = State::kPathStart;
          } else {
            // 1.3.
            auto host = parse_host(buffer_, false);
            if (!host) return std::unexpected(host.error());
            if (*host == "localhost") host->clear();
            url_.host_ = std::move(*host);
            buffer_.clear();
            state = State::kPathStart;
          }
        } else {
          // 2.
          buffer_.push_back(static_cast<char>(ch));
        }
        break;

      // path start state
      case State::kPathStart:
        if (special()) {
          // 1.
          state = State::kPath;
          if (ch != '/' && ch != '\\') --pointer_;
        } else if (ch == '?') {
          // 2.
          url_.query_.emplace();
          state = State::kQuery;
        } else if (ch == '#') {
          // 3.
          url_.fragment_.emplace();
          state = State::kFragment;
        } else if (ch != kEof) {
          // 4.
          state = State::kPath;
          if (ch != '/') --pointer_;
        }
        break;

      // path state
      case State::kPath:
        if (ch == kEof || ch == '/' || (special() && ch == '\\') || ch == '?' || ch == '#') {
          const bool slash = ch == '/' || (special() && ch == '\\');
          if (is_double_dot(buffer_)) {
            // 1.2.
            shorten_path();
            // A dot segment at the end leaves a trailing slash: "/a/b/.." gives "/a/". When a
            // slash follows, the next segment brings its own, so "/a/../b" gives "/b". The
            // single-dot case works alike.
            if (!slash) append_segment({});
          } else if (is_single_dot(buffer_) && !slash) {
            // 1.3.
            append_segment({});
          } else if (!is_single_dot(buffer_)) {
            // 1.4.1. A drive letter of a file URL is normalised.
            if (url_.scheme_ == "file" && url_.path_.empty() && is_windows_drive_letter(buffer_)) {
              buffer_[1] = ':';
            }
            // 1.4.2.
            append_segment(buffer_);
          }
          // 1.5.
          buffer_.clear();
          if (ch == '?') {
            // 1.6.
            url_.query_.emplace();
            state = State::kQuery;
          } else if (ch == '#') {
            // 1.7.
            url_.fragment_.emplace();
            state = State::kFragment;
          }
        } else {
          // 2.
          std::string_view run = run_until(kPathStops);
          // Encoded while still in the buffer, because a segment joins the path only once its end
          // is reached and the dot and drive tests have been made.
          append_percent_encoded(buffer_, run, EncodeSet::kPath);
          pointer_ += static_cast<std::ptrdiff_t>(run.size()) - 1;
        }
        break;

      // opaque path state
      case State::kOpaquePath:
        // Slashes and dots mean nothing here, so in "a:b/../c" the path stays "b/../c".
        if (ch == '?') {
          // 1.
          url_.query_.emplace();
          state = State::kQuery;
        } else if (ch == '#') {
          // 2.
          url_.fragment_.emplace();
          state = State::kFragment;
        } else if (ch != kEof) {
          // 3.
          append_percent_encoded(url_.path_, static_cast<unsigned char>(ch),
                                 EncodeSet::kC0Control);
        }
        break;

      // query state
      case State::kQuery:
        if (ch == '#' || ch == kEof) {
          // 3. (The query's text is already encoded, see 4.)
          if (ch == '#') {
            url_.fragment_.emplace();
            state = State::kFragment;
          }
        } else {
          // 4. The buffer would only collect the run up to "#" and then
          // encode it; encoding the run directly gives the same query.
          std::size_t here = static_cast<std::size_t>(pointer_);
          // Only "#" ends a query; "/", "\\" and further "?" are part of its text. The current
          // byte is not "#", so the run is never empty.
          std::size_t end = input_.find('#', here);
          if (end == std::string_view::npos) end = input_.size();
          append_percent_encoded(*url_.query_, input_.substr(here, end - here),
                                 special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
          pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
        }
        break;

      // fragment state
      case State::kFragment:
        if (ch != kEof) {
          append_percent_encoded(*url_.fragment_, from_pointer(), EncodeSet::kFragment);
          // The fragment takes all that is left, including any further "#". The next round then
          // sees the end of the input and the loop stops.
          pointer_ = static_cast<std::ptrdiff_t>(input_.size()) - 1;
        }
        break;
    }
    // Checked before the pointer is advanced, so a state that stepped back at the end of the input
    // gives its successor a round with kEof. The comparison is signed because the pointer can be
    // -1 here.
    if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
  }
  // url_ is a member, so without the move it would be copied.
  return std::move(url_);
}

// URL parser, steps of the basic URL parser that prepare the input.
std::expected<Url, ParseError> Url::parse(std::string_view input, const Url* base) {
  // 1. Strip leading and trailing C0 control or space.
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  // 2. Remove every ASCII tab or newline; most inputs have none.
  std::string cleaned;
  if (has_tab_or_newline(input)) {
    cleaned.reserve(input.size());
    for (char k : input) {
      if (!is_tab_or_newline(k)) cleaned.push_back(k);
    }
    // `cleaned` is declared outside this block because `input` views it until run() has finished.
    input = cleaned;
  }
  return BasicUrlParser(input, base).run();
}

}  // namespace orvek::platform::url
