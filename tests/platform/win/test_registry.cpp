// The registry stand-in: values survive a reload from the file, errors are reported, and a damaged
// file loses only its damaged lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "win/Windows.h"

namespace fs = std::filesystem;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("kxreg_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    File = (Dir / "sub" / "registry.ini").string();  // the folder does not exist yet
    // Each test gets its own directory, named by process id and test name, so tests and parallel
    // runs do not share a file. remove_all clears anything left over by an earlier run. The
    // registry file sits in a "sub" folder that is not created here, so the first write must
    // create it.
    kxwin::SetRegistryFile(File);
  }
  void TearDown() override {
    // The registry is pointed at a different file before Dir is deleted, so it is no longer set to
    // a file inside the directory being removed.
    kxwin::SetRegistryFile(File + ".unused");
    fs::remove_all(Dir);
  }
  // Switching to another file and back is how the tests make the reads that follow come from File
  // again.
  static void Reload(const std::string& file) {
    kxwin::SetRegistryFile(file + ".other");
    kxwin::SetRegistryFile(file);
  }
  fs::path Dir;
  std::string File;
};

TEST_F(RegistryTest, ValuesSurviveAReloadFromTheFile) {
  HKEY k = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\KxSkin", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
  // The string holds escaped quotes, a literal backslash followed by n, a real newline and
  // multibyte UTF-8 text, so a reload checks that each of these comes back unchanged. Its stored
  // size includes the terminating NUL.
  const char* path = "/opt/kx \"skin\"\\n\n中文";
  ASSERT_EQ(RegSetValueEx(k, "Path19", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), DWORD(std::strlen(path) + 1)),
            ERROR_SUCCESS);
  DWORD n = 0xDEADBEEF;
  ASSERT_EQ(RegSetValueEx(k, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4), ERROR_SUCCESS);
  const BYTE blob[] = {0, 1, 2, 255};
  ASSERT_EQ(RegSetValueEx(k, "Blob", 0, REG_BINARY, blob, 4), ERROR_SUCCESS);
  // A null name writes the key's default value. Its size of 8 is seven characters plus the NUL,
  // and RegReadString reads it back below under the name "".
  ASSERT_EQ(RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8), ERROR_SUCCESS);
  RegCloseKey(k);
  ASSERT_TRUE(fs::exists(File));

  Reload(File);
  // The key was created as "Software\\KxSkin", so opening it as "software/kxskin" must find it
  // regardless of case or separator.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software/kxskin", 0, KEY_READ, &k), ERROR_SUCCESS);  // any case, '/'
  DWORD type = 0, size = 0;
  // A null data pointer with a size pointer is a size query: it reports the type and the byte
  // count, including the NUL.
  ASSERT_EQ(RegQueryValueEx(k, "path19", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, std::strlen(path) + 1);
  char small[4];
  DWORD smallSize = sizeof small;
  // A 4-byte buffer is too small, so the call returns ERROR_MORE_DATA and overwrites smallSize
  // with the size actually needed.
  EXPECT_EQ(RegQueryValueEx(k, "Path19", nullptr, &type, reinterpret_cast<BYTE*>(small), &smallSize), ERROR_MORE_DATA);
  EXPECT_EQ(smallSize, size);
  std::string buf(size, '\0');
  ASSERT_EQ(RegQueryValueEx(k, "Path19", nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf.c_str(), path);
  DWORD back = 0;
  size = 4;
  ASSERT_EQ(RegQueryValueEx(k, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&back), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(back, 0xDEADBEEFu);
  BYTE b[8];
  size = sizeof b;
  ASSERT_EQ(RegQueryValueEx(k, "Blob", nullptr, &type, b, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(b, blob, 4), 0);
  std::string def;
  EXPECT_TRUE(kxwin::RegReadString(HKEY_CURRENT_USER, "Software\\KxSkin", "", def));
  EXPECT_EQ(def, "default");

  // delete a value, then the key
  EXPECT_EQ(RegDeleteValue(k, "Count"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(k, "Count"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
  // A key that still has a subkey cannot be deleted. The leaf key can, and after a reload opening
  // it fails and sets k back to null.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software"), ERROR_KEY_HAS_CHILDREN);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\KxSkin"), ERROR_SUCCESS);
  Reload(File);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\KxSkin", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(k, nullptr);
}

TEST_F(RegistryTest, ErrorsAreReported) {
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Nope", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
            ERROR_ACCESS_DENIED);
  // A handle value the registry never handed out is rejected by both query and close.
  HKEY bogus = reinterpret_cast<HKEY>(std::uintptr_t(0x42));
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(bogus, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "A", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
  DWORD v = 1;
  // A REG_DWORD given 3 bytes is rejected, and so is binary data with a null pointer but a nonzero
  // size.
  EXPECT_EQ(RegSetValueEx(k, "bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 3), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueEx(k, "bad", 0, REG_BINARY, nullptr, 3), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueEx(k, "missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);  // closed twice
}

// The hand-written file mixes good lines with one example of each kind of damage: a line without a
// key, a value before any section, bad escapes, bad hex, an oversized dword and a broken header.
TEST_F(RegistryTest, DamagedFileKeepsItsGoodLines) {
  fs::create_directories(fs::path(File).parent_path());
  {
    std::ofstream f(File, std::ios::binary);
    f << "garbage without a key\n"
         "\"Orphan\"=sz:\"before any key\"\n"
         "[Software\\Good]\n"
         "\"Name\"=sz:\"kept\"\n"
         "\"Num\"=dword:0000002a\n"
         "\"Unterminated\"=sz:\"no end\n"
         "\"BadHex\"=hex(3):0g,11\n"
         "\"TooLongDword\"=dword:123456789\n"
         "\"BadEscape\"=sz:\"a\\q\"\n"
         "\"Bin\"=hex(3):01,02,\n"
         "[Broken\n"
         "\"After\"=sz:\"under the broken header\"\n"
         "\r\n";
    // The explicit length of 15 writes a real NUL byte inside the quoted string, which operator<<
    // on a C string would stop at.
    f.write("\"Nul\"=sz:\"x\0y\"\n", 15);
    // These lines end in CRLF, and reading "ok" back shows that the trailing carriage return is
    // not kept in the value.
    f << "[Other]\r\n\"Crlf\"=sz:\"ok\"\r\n";
  }
  Reload(File);
  std::string s;
  EXPECT_TRUE(kxwin::RegReadString(HKEY_CURRENT_USER, "Software\\Good", "Name", s));
  EXPECT_EQ(s, "kept");
  // values under a damaged section header are not filed under the previous key
  EXPECT_FALSE(kxwin::RegReadString(HKEY_CURRENT_USER, "Software\\Good", "After", s));
  EXPECT_TRUE(kxwin::RegReadString(HKEY_CURRENT_USER, "Other", "Crlf", s));
  EXPECT_EQ(s, "ok");
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Good", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD num = 0, size = 4, type = 0;
  EXPECT_EQ(RegQueryValueEx(k, "Num", nullptr, &type, reinterpret_cast<BYTE*>(&num), &size), ERROR_SUCCESS);
  EXPECT_EQ(num, 42u);
  // Each damaged value is dropped, and so is Orphan, which came before any section header.
  for (const char* bad : {"Unterminated", "BadHex", "TooLongDword", "BadEscape", "Bin", "Orphan"})
    EXPECT_EQ(RegQueryValueEx(k, bad, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND) << bad;
  RegCloseKey(k);
  // writing again produces a clean file that reads back the same
  EXPECT_TRUE(kxwin::RegWriteString(HKEY_CURRENT_USER, "Software\\Good", "New", "value"));
  Reload(File);
  EXPECT_TRUE(kxwin::RegReadString(HKEY_CURRENT_USER, "Software\\Good", "Name", s));
  EXPECT_EQ(s, "kept");
  EXPECT_TRUE(kxwin::RegReadString(HKEY_CURRENT_USER, "Software\\Good", "New", s));
  EXPECT_EQ(s, "value");
}

TEST_F(RegistryTest, DefaultLocationFollowsTheConfigFolder) {
  // Environment variables are process-wide, so both are saved here and restored at the end.
  std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  std::string savedFile = std::getenv("KX_REGISTRY_FILE") ? std::getenv("KX_REGISTRY_FILE") : "";
  ::unsetenv("KX_REGISTRY_FILE");
  ::setenv("XDG_CONFIG_HOME", Dir.string().c_str(), 1);
  // With an empty path and KX_REGISTRY_FILE unset, the default location is built from
  // XDG_CONFIG_HOME as Dir/kxskin/registry.ini.
  kxwin::SetRegistryFile("");
  EXPECT_EQ(kxwin::RegistryFile(), (Dir / "kxskin" / "registry.ini").string());
  EXPECT_TRUE(kxwin::RegWriteString(HKEY_CURRENT_USER, "X", "Y", "Z"));
  EXPECT_TRUE(fs::exists(Dir / "kxskin" / "registry.ini"));
  // Restores XDG_CONFIG_HOME, or unsets it if it was not set before. KX_REGISTRY_FILE is set again
  // only if it had a value.
  if (saved.empty()) ::unsetenv("XDG_CONFIG_HOME");
  else ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  if (!savedFile.empty()) ::setenv("KX_REGISTRY_FILE", savedFile.c_str(), 1);
}

}  // namespace
