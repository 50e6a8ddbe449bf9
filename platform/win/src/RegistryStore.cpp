// Registry storage and its text file:
//
//   [Software\KxSkin]
//   "Path19"=sz:"/opt/kx"
//   "Count"=dword:0000000a
//   "Blob"=hex(3):01,02,ff
//   @=sz:"default value"
//
// Strings escape \\, \" and control characters (\n, \r, \t, \xHH). Anything that does not parse
// is skipped line by line, so a damaged file loses only its damaged lines.
#include "RegistryStore.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kxwin {

namespace {

// Keeps the registry as a map of case-insensitive key paths to value maps and converts it to and
// from the line-based text file described above. Lookups and changes go through EnsureLoaded,
// which picks the default file when none is set and parses it once. Load reads the whole file and
// hands it to Parse, while Save writes Serialize's output to a temporary file that is renamed over
// the real one. ParseValue accepts the sz, expand, dword and hex(N) forms that FormatValue
// produces, so values written by Save parse back to the same type and bytes.
constexpr std::size_t kMaxValueBytes = 1u << 20;  // larger values are refused when reading
// Files larger than this are loaded as an empty store.
constexpr std::size_t kMaxFileBytes = 64u << 20;
// Local copies of the Windows REG_SZ, REG_EXPAND_SZ and REG_DWORD type numbers.
constexpr std::uint32_t REG_SZ_ = 1, REG_EXPAND_SZ_ = 2, REG_DWORD_ = 4;

char Lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// Creates each ancestor directory of a file path with mode 0700, ignoring errors such as
// directories that already exist; starting at 1 skips the leading '/' of an absolute path, and the
// last component is never created because no '/' follows it.
void MakeDirs(const std::string& path) {
  for (std::size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
}

// Inverse of ReadQuoted: backslash, quote and control bytes become escapes, e.g. byte 0x01 becomes
// \x01, while bytes 0x80 and up pass through unchanged.
std::string Escape(const std::string& s) {
  std::string r;
  for (unsigned char c : s) {
    if (c == '\\') r += "\\\\";
    else if (c == '"') r += "\\\"";
    else if (c == '\n') r += "\\n";
    else if (c == '\r') r += "\\r";
    else if (c == '\t') r += "\\t";
    else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      r += buf;
    } else {
      r += char(c);
    }
  }
  return r;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted string starting at s[i] == '"'; i ends after the closing quote.
bool ReadQuoted(const std::string& s, std::size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  out.clear();
  while (i < s.size()) {
    char c = s[i++];
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the very last character leaves the string unterminated.
    if (i >= s.size()) return false;
    char e = s[i++];
    switch (e) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // \x takes exactly two hex digits; \x4 followed by the closing quote fails.
        if (i + 1 >= s.size()) return false;
        int h = HexDigit(s[i]), l = HexDigit(s[i + 1]);
        if (h < 0 || l < 0) return false;
        out += char(h * 16 + l);
        i += 2;
        break;
      }
      // An unknown escape rejects the whole line.
      default: return false;
    }
    if (out.size() > kMaxValueBytes) return false;
  }
  // Input ran out before the closing quote.
  return false;
}

bool ParseValue(const std::string& rest, TRegValue& v) {
  // rfind(prefix, 0) == 0 is a prefix test.
  if (rest.rfind("sz:", 0) == 0 || rest.rfind("expand:", 0) == 0) {
    bool expand = rest[0] == 'e';
    std::size_t i = expand ? 7 : 3;
    std::string text;
    // The quoted string must end the line, so trailing text rejects it; the stored data gets a
    // zero terminator, so sz:"ab" becomes 3 bytes.
    if (!ReadQuoted(rest, i, text) || i != rest.size()) return false;
    v.Type = expand ? REG_EXPAND_SZ_ : REG_SZ_;
    v.Data.assign(text.begin(), text.end());
    v.Data.push_back(0);
    return true;
  }
  if (rest.rfind("dword:", 0) == 0) {
    std::string h = rest.substr(6);
    // One to eight hex digits, stored little-endian: dword:0000000a gives bytes 0a 00 00 00.
    if (h.empty() || h.size() > 8) return false;
    std::uint32_t x = 0;
    for (char c : h) {
      int d = HexDigit(c);
      if (d < 0) return false;
      x = x * 16 + std::uint32_t(d);
    }
    v.Type = REG_DWORD_;
    v.Data = {std::uint8_t(x), std::uint8_t(x >> 8), std::uint8_t(x >> 16), std::uint8_t(x >> 24)};
    return true;
  }
  if (rest.rfind("hex(", 0) == 0) {
    std::size_t close = rest.find("):", 4);
    // The type is 1 to 10 decimal digits between "hex(" and "):" and must fit 32 bits; e.g.
    // hex(3):01,02,ff gives type 3 and bytes 01 02 ff, and hex(3): with nothing after it gives
    // empty data.
    if (close == std::string::npos || close == 4 || close > 14) return false;
    std::uint64_t type = 0;
    for (std::size_t k = 4; k < close; ++k) {
      if (!std::isdigit(static_cast<unsigned char>(rest[k]))) return false;
      type = type * 10 + std::uint64_t(rest[k] - '0');
      if (type > 0xFFFFFFFFu) return false;
    }
    v.Type = std::uint32_t(type);
    v.Data.clear();
    std::size_t i = close + 2;
    while (i < rest.size()) {
      if (i + 1 >= rest.size()) return false;
      int h = HexDigit(rest[i]), l = HexDigit(rest[i + 1]);
      if (h < 0 || l < 0) return false;
      v.Data.push_back(std::uint8_t(h * 16 + l));
      if (v.Data.size() > kMaxValueBytes) return false;
      i += 2;
      // Bytes are two hex digits separated by single commas; a trailing comma fails.
      if (i < rest.size()) {
        if (rest[i] != ',') return false;
        ++i;
        if (i == rest.size()) return false;
      }
    }
    return true;
  }
  return false;
}

std::string FormatValue(const TRegValue& v) {
  // Strings are written as text only when they end in exactly one zero byte and hold no other;
  // anything else, such as a REG_SZ without terminator, falls through to hex so its bytes survive
  // a reload.
  if ((v.Type == REG_SZ_ || v.Type == REG_EXPAND_SZ_) && !v.Data.empty() && v.Data.back() == 0) {
    std::string text(v.Data.begin(), v.Data.end() - 1);
    if (text.find('\0') == std::string::npos) return (v.Type == REG_SZ_ ? "sz:\"" : "expand:\"") + Escape(text) + "\"";
  }
  // The dword form needs exactly 4 bytes, read little-endian.
  if (v.Type == REG_DWORD_ && v.Data.size() == 4) {
    char buf[16];
    std::uint32_t x = std::uint32_t(v.Data[0]) | std::uint32_t(v.Data[1]) << 8 | std::uint32_t(v.Data[2]) << 16 |
                      std::uint32_t(v.Data[3]) << 24;
    std::snprintf(buf, sizeof buf, "%08x", x);
    return std::string("dword:") + buf;
  }
  std::string r = "hex(" + std::to_string(v.Type) + "):";
  // Room for two hex digits and the terminator.
  char buf[4];
  for (std::size_t k = 0; k < v.Data.size(); ++k) {
    std::snprintf(buf, sizeof buf, "%02x", v.Data[k]);
    if (k) r += ',';
    r += buf;
  }
  return r;
}

}  // namespace

// Orders by ASCII-lowercased characters, so "abc" and "ABC" are the same key; when one is a prefix
// of the other the shorter sorts first.
bool TCaseLess::operator()(const std::string& a, const std::string& b) const {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::string TRegistryStore::DefaultFile() {
  if (const char* f = std::getenv("KX_REGISTRY_FILE"); f && *f) return f;
  // An empty variable counts as unset and falls through to the next choice; /tmp is used only when
  // HOME is also unset or empty.
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.config";
  else
    base = "/tmp";
  return base + "/kxskin/registry.ini";
}

TRegistryStore& TRegistryStore::Instance() {
  static TRegistryStore store;
  return store;
}

void TRegistryStore::SetFile(const std::string& path) {
  FFile = path.empty() ? DefaultFile() : path;
  // Drops the in-memory keys without saving them, then loads the new file at once.
  FKeys.clear();
  FLoaded = false;
  EnsureLoaded();
}

void TRegistryStore::EnsureLoaded() {
  if (FLoaded) return;
  if (FFile.empty()) FFile = DefaultFile();
  // Marked loaded before reading, so a missing or unreadable file is not retried and leaves an
  // empty store.
  FLoaded = true;
  Load();
}

std::string TRegistryStore::NormalizeKey(const std::string& path) {
  std::string r;
  for (char c : path) {
    if (c == '/') c = '\\';
    // Skips separators at the start and after another separator; e.g. /Software//Kx/ becomes
    // Software\Kx.
    if (c == '\\' && (r.empty() || r.back() == '\\')) continue;
    r += c;
  }
  while (!r.empty() && r.back() == '\\') r.pop_back();
  return r;
}

bool TRegistryStore::KeyExists(const std::string& key) const {
  // The const_cast lets this const query still trigger the one-time load; the empty path is the
  // root and always exists, even with no entry for it.
  const_cast<TRegistryStore*>(this)->EnsureLoaded();
  return key.empty() || FKeys.count(key) != 0;
}

void TRegistryStore::CreateKey(const std::string& key) {
  EnsureLoaded();
  // Inserts every prefix ending at a separator plus the whole path, so A\B\C also creates A and
  // A\B; existing keys keep their values because operator[] only adds. An empty key inserts the
  // root entry.
  for (std::size_t i = 0; i <= key.size(); ++i)
    if (i == key.size() || key[i] == '\\') FKeys[key.substr(0, i)];
}

bool TRegistryStore::HasSubKeys(const std::string& key) const { return !SubKeys(key).empty(); }

std::vector<std::string> TRegistryStore::SubKeys(const std::string& key) const {
  std::vector<std::string> r;
  // Expects the store to be loaded already; for the root the prefix is empty, so every non-empty
  // key without a separator is a child.
  std::string prefix = key.empty() ? std::string() : key + "\\";
  for (const auto& [k, d] : FKeys) {
    if (k.size() <= prefix.size()) continue;
    std::string head = k.substr(0, prefix.size());
    // Case-insensitive prefix match: neither string sorts before the other.
    if (TCaseLess()(head, prefix) || TCaseLess()(prefix, head)) continue;
    std::string rest = k.substr(prefix.size());
    // Only direct children are kept, with the spelling stored in the map.
    if (rest.find('\\') == std::string::npos) r.push_back(rest);
  }
  return r;
}

bool TRegistryStore::DeleteKey(const std::string& key) {
  EnsureLoaded();
  // The root, unknown keys and keys with children are refused; a deleted key's values go with it.
  if (key.empty() || !FKeys.count(key) || HasSubKeys(key)) return false;
  FKeys.erase(key);
  return true;
}

TRegKeyData* TRegistryStore::Find(const std::string& key) {
  EnsureLoaded();
  auto it = FKeys.find(key);
  if (it == FKeys.end()) {
    // The root gets a value map on demand, so values can be set on HKEY_CURRENT_USER itself.
    if (key.empty()) return &FKeys[""];
    return nullptr;
  }
  return &it->second;
}

std::string TRegistryStore::Serialize() const {
  std::string out = "; registry of the current user\n";
  for (const auto& [k, d] : FKeys) {
    // An empty root is skipped; keys without values still get a bare section so they survive a
    // reload.
    if (k.empty() && d.Values.empty()) continue;
    out += "\n[" + k + "]\n";
    for (const auto& [name, v] : d.Values) {
      // The default value, named "", is written as @.
      out += name.empty() ? std::string("@") : "\"" + Escape(name) + "\"";
      out += "=" + FormatValue(v) + "\n";
    }
  }
  return out;
}

void TRegistryStore::Parse(const std::string& text) {
  FKeys.clear();
  std::string current;
  bool inKey = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    // Accepts CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      inKey = false;
      // A malformed section header also ends the previous section, so the value lines after it are
      // dropped until the next valid header.
      if (line.back() != ']') continue;
      std::string name = line.substr(1, line.size() - 2);
      // Names holding a NUL or 1024 characters or more are ignored the same way.
      bool ok = name.find('\0') == std::string::npos && name.size() < 1024;
      if (!ok) continue;
      current = NormalizeKey(name);
      for (std::size_t i = 0; i <= current.size(); ++i)
        if (i == current.size() || current[i] == '\\') FKeys[current.substr(0, i)];
      inKey = true;
      continue;
    }
    if (!inKey) continue;
    std::string name;
    std::size_t i = 0;
    if (line[0] == '@') {
      i = 1;
    } else if (!ReadQuoted(line, i, name)) {
      continue;
    }
    if (i >= line.size() || line[i] != '=') continue;
    TRegValue v;
    if (!ParseValue(line.substr(i + 1), v)) continue;
    // A later line with the same value name in any case replaces the earlier value but keeps the
    // first spelling of the name.
    FKeys[current].Values[name] = std::move(v);
  }
}

void TRegistryStore::Load() {
  FKeys.clear();
  std::ifstream in(FFile, std::ios::binary);
  // A missing file leaves an empty store.
  if (!in) return;
  std::string text;
  char buf[65536];
  // Reads in 64 KiB chunks; the gcount test keeps the final partial chunk, whose read sets
  // failbit.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, std::size_t(in.gcount()));
    if (text.size() > kMaxFileBytes) {
      text.clear();  // an absurdly large file is treated as empty rather than read in
      break;
    }
  }
  Parse(text);
}

bool TRegistryStore::Save() {
  EnsureLoaded();
  MakeDirs(FFile);
  // The temporary name carries the process id, so two processes saving at once do not write the
  // same temporary file.
  std::string tmp = FFile + ".tmp" + std::to_string(getpid());
  {
    // The inner block closes the stream, flushing it, before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::string text = Serialize();
    out.write(text.data(), std::streamsize(text.size()));
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  // The rename replaces the target in one step, so a reader sees either the old or the new file;
  // on failure the temporary is removed and the old file stays.
  if (std::rename(tmp.c_str(), FFile.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace kxwin
