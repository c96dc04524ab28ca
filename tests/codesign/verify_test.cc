// Release signatures per installer kind: what is trusted, and every way trust is refused.
#include "platform/codesign/verify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codesign/signature_layout.h"
#include "platform/os/child_process.h"
#include "tests/codesign/signing.h"

namespace orvek::codesign_testing {
namespace {

namespace cs = platform::codesign;
using Code = cs::VerifyError::Code;

// Kinds by the end of the name, letter case ignored, in the table's order.
TEST(InstallerKind, ByEndingIgnoringCase) {
  struct Row {
    std::string_view name;
    std::optional<InstallerKind> kind;
  };
  // Only the last ending counts, so "a.deb.exe" is an exe and "setup.exe.zip" is nothing. A bare
  // "deb" shows that the dot is part of the ending.
  const Row rows[] = {
      {"Setup1.2.EXE", InstallerKind::kExe},
      {"a.MsI", InstallerKind::kMsi},
      {"Orvek-x86_64.AppImage", InstallerKind::kAppImage},
      {"orvek_1.0_amd64.deb", InstallerKind::kDeb},
      {"a.deb.exe", InstallerKind::kExe},
      {"setup.exe.zip", std::nullopt},
      {"deb", std::nullopt},
      {"appimage", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(cs::installer_kind(row.name), row.kind);
  }
}

// The two keys are made once for the suite and shared by its tests, which only read them; the
// directory is a new one for each test, so file names can repeat between tests.
class Verify : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rsa_ = new SigningKey(SigningKey::generate(SigningKey::Type::kRsa));
    ec_ = new SigningKey(SigningKey::generate(SigningKey::Type::kEc));
  }
  static void TearDownTestSuite() {
    delete rsa_;
    delete ec_;
  }

  // Writing a name again replaces the earlier file, which lets table tests reuse "x" for each row.
  std::filesystem::path put(const std::string& name, const std::string& bytes) {
    write_file(dir_.path() / name, bytes);
    return dir_.path() / name;
  }
  std::expected<void, cs::VerifyError> verify(const std::string& name, const std::string& bytes,
                                              InstallerKind kind, const SigningKey& trusted) {
    return cs::verify_installer(put(name, bytes), kind, trusted.public_pem());
  }
  // Success becomes Code{}, the zero value, so that a test can compare one plain code whether or
  // not the check passed.
  static Code code_of(const std::expected<void, cs::VerifyError>& result) {
    return result ? Code{} : result.error().code;
  }

  static inline SigningKey* rsa_ = nullptr;
  static inline SigningKey* ec_ = nullptr;
  TempDir dir_;
  // The literal is split because a hex escape takes in as many hex digits as follow, and the E of
  // "ELF" is one. The length is 1 + 33 = 34 bytes.
  const std::string image_ = std::string(
      "\x7f"
      "ELF runtime, then the file system",
      34);
};

TEST_F(Verify, SignedInstallersOfBothKindsAreTrustedWithRsaAndEcKeys) {
  for (const SigningKey* key : {rsa_, ec_}) {
    auto image = verify("a.AppImage", sign_appimage(image_, *key), InstallerKind::kAppImage, *key);
    EXPECT_TRUE(image) << image.error().message;
    auto deb = verify("a.deb", sign_deb(unsigned_deb(), *key), InstallerKind::kDeb, *key);
    EXPECT_TRUE(deb) << deb.error().message;
  }
}

TEST_F(Verify, LargeInstallerIsCheckedToItsLastByte) {
  // The payload is 307207 bytes, an odd size that ends in a partial block for any power-of-two
  // buffer. Index big.size() - 1 is its last byte, directly before the signature, so a reader that
  // dropped the final partial block would miss the change.
  std::string big(300 * 1024 + 7, 'x');
  std::string signed_image = sign_appimage(big, *rsa_);
  EXPECT_TRUE(verify("big.appimage", signed_image, InstallerKind::kAppImage, *rsa_));
  signed_image[big.size() - 1] = 'y';
  EXPECT_EQ(code_of(verify("big.appimage", signed_image, InstallerKind::kAppImage, *rsa_)),
            Code::kSignatureMismatch);
}

TEST_F(Verify, TamperedInstallersAreRefused) {
  std::string image = sign_appimage(image_, *ec_);
  std::string deb = sign_deb(unsigned_deb(), *ec_);
  struct Row {
    const char* why;
    std::string bytes;
    InstallerKind kind;
    Code code;
  };
  std::vector<Row> rows;
  // Takes the bytes by value, so the signed original stays intact for the next row. XOR with 1
  // guarantees a different byte.
  auto flipped = [](std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
    return bytes;
  };
  // Offset 3 is the F of "ELF", which becomes a G.
  rows.push_back({"image byte changed", flipped(image, 3), InstallerKind::kAppImage,
                  Code::kSignatureMismatch});
  // The signature starts at offset 34, so this changes its sixth byte and leaves the length and
  // magic behind it readable: a signature is found, but it does not match.
  rows.push_back({"image signature byte changed", flipped(image, image_.size() + 5),
                  InstallerKind::kAppImage, Code::kSignatureMismatch});
  // The trailer is still whole and in place, but the payload before it is now four bytes longer
  // than what was signed.
  rows.push_back({"bytes inserted before the trailer",
                  image_ + "more" + image.substr(image_.size()), InstallerKind::kAppImage,
                  Code::kSignatureMismatch});
  // The lost byte is the last one of the magic, so the trailer is no longer recognised at all.
  rows.push_back({"image cut short", image.substr(0, image.size() - 1), InstallerKind::kAppImage,
                  Code::kNoSignature});
  // The 8-byte archive magic and the 60-byte header come first, so offset 69 is the second data
  // byte of "debian-binary": the dot of "2.0" turns into a slash.
  rows.push_back({"package member changed", flipped(deb, 8 + 60 + 1), InstallerKind::kDeb,
                  Code::kSignatureMismatch});
  rows.push_back({"package signature changed", flipped(deb, deb.size() - 10), InstallerKind::kDeb,
                  Code::kSignatureMismatch});
  // The signature does not cover what follows it, so a signature member counts only in last place.
  rows.push_back({"member appended after the signature",
                  deb + ar_member({"extra", "unsigned code"}), InstallerKind::kDeb,
                  Code::kNoSignature});
  // Two bytes, since one might be only the padding of an odd-sized signature; now the member's
  // data is shorter than its header states.
  rows.push_back({"package cut short", deb.substr(0, deb.size() - 2), InstallerKind::kDeb,
                  Code::kNoSignature});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(code_of(verify("x", row.bytes, row.kind, *ec_)), row.code);
  }
}

TEST_F(Verify, SignatureOfAnotherKeyIsRefused) {
  EXPECT_EQ(
      code_of(verify("a.appimage", sign_appimage(image_, *ec_), InstallerKind::kAppImage, *rsa_)),
      Code::kSignatureMismatch);
  EXPECT_EQ(code_of(verify("a.deb", sign_deb(unsigned_deb(), *rsa_), InstallerKind::kDeb, *ec_)),
            Code::kSignatureMismatch);
}

// A package's signature must not vouch for the same bytes started directly as an image.
TEST_F(Verify, SignatureOfOneKindDoesNotVouchForAnother) {
  // The payload bytes and the key are the same on both sides; only the kind's prefix in the signed
  // message differs, and that alone must cause the mismatch.
  std::string package = unsigned_deb();
  std::string deb_signature = rsa_->sign(signed_message(InstallerKind::kDeb, package));
  EXPECT_EQ(code_of(verify("p.appimage", package + appimage_trailer(deb_signature),
                           InstallerKind::kAppImage, *rsa_)),
            Code::kSignatureMismatch);
}

TEST_F(Verify, UnsignedOrMalformedInstallersCarryNoSignature) {
  struct Row {
    const char* why;
    std::string bytes;
    InstallerKind kind;
  };
  std::string sig_member_first =
      ar_archive({{std::string(cs::kDebSignatureMember), "sig"}, {"debian-binary", "2.0\n"}});
  // The stated length is 0x7fffffff, far more than the file holds. The explicit count of 4 in the
  // strings keeps the length field at four bytes, zero bytes included.
  std::string huge_length = image_ + std::string("\x7f\xff\xff\xff", 4) + "ORVEKSIG";
  std::string zero_length = image_ + std::string(4, '\0') + "ORVEKSIG";
  std::string bad_size = unsigned_deb();
  // The size column starts 16 + 12 + 6 + 6 + 8 = 48 bytes into a header, so this overwrites the
  // "4" of the first member's size.
  bad_size[8 + 48] = 'x';
  const Row rows[] = {
      {"image without trailer", image_, InstallerKind::kAppImage},
      {"empty image", "", InstallerKind::kAppImage},
      {"trailer length beyond the file", huge_length, InstallerKind::kAppImage},
      {"empty signature", zero_length, InstallerKind::kAppImage},
      {"package without signature member", unsigned_deb(), InstallerKind::kDeb},
      {"signature member not last", sig_member_first, InstallerKind::kDeb},
      {"not an archive", image_, InstallerKind::kDeb},
      {"malformed member size", bad_size, InstallerKind::kDeb},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(code_of(verify("x", row.bytes, row.kind, *rsa_)), Code::kNoSignature);
  }
}

TEST_F(Verify, WithoutAUsableReleaseKeyNothingIsTrusted) {
  // The image is correctly signed, so each refusal below comes from the key argument alone.
  auto image = put("a.appimage", sign_appimage(image_, *rsa_));
  EXPECT_EQ(code_of(cs::verify_installer(image, InstallerKind::kAppImage, "")),
            Code::kNoReleaseKey);
  EXPECT_EQ(
      code_of(cs::verify_installer(image, InstallerKind::kAppImage,
                                   "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n")),
      Code::kUnusableKey);
  EXPECT_EQ(code_of(cs::verify_installer(image, InstallerKind::kAppImage, "not a key")),
            Code::kUnusableKey);
  // This key is well-formed PEM, unlike the two before it, and is refused for its type.
  auto ed = SigningKey::generate(SigningKey::Type::kEd25519);
  EXPECT_EQ(code_of(cs::verify_installer(image, InstallerKind::kAppImage, ed.public_pem())),
            Code::kUnusableKey);
}

TEST_F(Verify, WindowsInstallersHaveNoVerifierHere) {
  for (InstallerKind kind : {InstallerKind::kExe, InstallerKind::kMsi}) {
    // The bytes carry a valid image trailer made with the trusted key, so only the kind can lead
    // to this result.
    EXPECT_EQ(code_of(verify("setup", sign_appimage(image_, *rsa_), kind, *rsa_)),
              Code::kNoVerifier);
  }
}

TEST_F(Verify, MissingInstallerIsUnreadable) {
  EXPECT_EQ(code_of(cs::verify_installer(dir_.path() / "gone.deb", InstallerKind::kDeb,
                                         rsa_->public_pem())),
            Code::kUnreadable);
}

// The maker signs with the stock tool; a signed package stays a package to dpkg-deb.
TEST_F(Verify, StockToolSignaturesVerifyAndSignedPackagesStayValid) {
  const std::filesystem::path root = dir_.path() / "pkg";
  std::filesystem::create_directories(root / "DEBIAN");
  write_file(root / "DEBIAN" / "control",
             "Package: orvek-probe\nVersion: 1.0\nArchitecture: all\n"
             "Maintainer: Test <t@orvek.example>\nDescription: probe\n");
  write_file(root / "hello.txt", "hello\n");
  const std::string deb = (dir_.path() / "probe.deb").string();
  // --root-owner-group records root as the owner of the files, so the build needs no root rights.
  auto built = platform::os::run_capture(
      "dpkg-deb", std::vector<std::string>{"--root-owner-group", "-b", root.string(), deb});
  ASSERT_TRUE(built && built->exit_code == 0) << (built ? built->standard_error : built.error());

  const std::string key = ec_->write_private(dir_.path() / "release-private.pem").string();
  // The prefix is spelled out here rather than taken from signed_prefix(), so the test also pins
  // the exact bytes a signer must feed in. The doubled backslashes leave \000 for the shell's
  // printf to turn into zero bytes.
  const std::string script =
      "set -e; { printf 'orvek-installer-signature\\000deb\\000'; cat \"$1\"; } |"
      " openssl dgst -sha256 -sign \"$2\" -out \"$3\"";
  const std::string sig = (dir_.path() / "sig").string();
  // The "sh" after the script fills $0, which makes the package $1, the key $2 and the signature
  // file $3. Passed this way, paths need no quoting inside the script text.
  auto signed_run =
      platform::os::run_capture("sh", std::vector<std::string>{"-c", script, "sh", deb, key, sig});
  ASSERT_TRUE(signed_run && signed_run->exit_code == 0)
      << (signed_run ? signed_run->standard_error : signed_run.error());
  // The arguments are evaluated before the call, so the package is read in full before
  // write_file() truncates the same path.
  write_file(deb,
             read_file(deb) + ar_member({std::string(cs::kDebSignatureMember), read_file(sig)}));

  auto verified = cs::verify_installer(deb, InstallerKind::kDeb, ec_->public_pem());
  EXPECT_TRUE(verified) << verified.error().message;
  // -I reads the control member and -c lists the data member, so together they show that the
  // appended member disturbs neither.
  auto info = platform::os::run_capture("dpkg-deb", std::vector<std::string>{"-I", deb});
  ASSERT_TRUE(info);
  EXPECT_EQ(info->exit_code, 0) << info->standard_error;
  EXPECT_NE(info->standard_output.find("Package: orvek-probe"), std::string::npos);
  auto contents = platform::os::run_capture("dpkg-deb", std::vector<std::string>{"-c", deb});
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->exit_code, 0) << contents->standard_error;
}

}  // namespace
}  // namespace orvek::codesign_testing
