// The registry stand-in's storage: keys (case-insensitive paths under the current user) holding
// typed values, kept in memory and written to a text file after every change.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kxwin {

struct TRegValue {
  std::uint32_t Type = 0;  // REG_* type
  std::vector<std::uint8_t> Data;
};

struct TCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct TRegKeyData {
  std::map<std::string, TRegValue, TCaseLess> Values;  // "" is the default value
};

class TRegistryStore {
 public:
  // The file used: the one set by SetFile, else $KX_REGISTRY_FILE, else
  // $XDG_CONFIG_HOME/kxskin/registry.ini, else ~/.config/kxskin/registry.ini.
  static std::string DefaultFile();
  static TRegistryStore& Instance();

  void SetFile(const std::string& path);  // reloads from the new file ("" = default)
  const std::string& File() const { return FFile; }

  static std::string NormalizeKey(const std::string& path);  // '/' → '\', no doubled or outer '\'
  bool KeyExists(const std::string& key) const;
  void CreateKey(const std::string& key);  // with its parents
  bool DeleteKey(const std::string& key);  // only a key without sub-keys
  bool HasSubKeys(const std::string& key) const;
  TRegKeyData* Find(const std::string& key);
  std::vector<std::string> SubKeys(const std::string& key) const;  // direct children, names only
  bool Save();  // writes the file (through a temporary and a rename); false when it cannot
  void Load();  // reads the file; malformed lines are skipped

  // Text form (used by Load/Save and tests).
  std::string Serialize() const;
  void Parse(const std::string& text);

 private:
  void EnsureLoaded();
  std::string FFile;
  bool FLoaded = false;
  std::map<std::string, TRegKeyData, TCaseLess> FKeys;
};

}  // namespace kxwin
