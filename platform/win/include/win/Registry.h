// A registry stand-in for the current user: keys and typed values kept in a text file in the
// user's configuration folder ($XDG_CONFIG_HOME or ~/.config, kxskin/registry.ini), or in the file
// named by $KX_REGISTRY_FILE or kxwin::SetRegistryFile. Names are UTF-8 and case-insensitive.
// Only HKEY_CURRENT_USER (and keys opened under it) is backed; other roots fail with
// ERROR_ACCESS_DENIED. Every change is written to the file at once.
#pragma once

#include <string>

#include "win/Windows.h"

struct HKEY__ {
  int unused;
};
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t(0x80000000));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t(0x80000001));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t(0x80000002));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t(0x80000003));

constexpr LONG ERROR_SUCCESS = 0, ERROR_FILE_NOT_FOUND = 2, ERROR_ACCESS_DENIED = 5, ERROR_INVALID_HANDLE = 6,
               ERROR_OUTOFMEMORY = 14, ERROR_INVALID_PARAMETER = 87, ERROR_MORE_DATA = 234,
               ERROR_NO_MORE_ITEMS = 259, ERROR_CANTWRITE = 1013, ERROR_KEY_HAS_CHILDREN = 1020;
constexpr DWORD REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4, REG_MULTI_SZ = 7,
                REG_QWORD = 11;
constexpr REGSAM KEY_QUERY_VALUE = 0x1, KEY_SET_VALUE = 0x2, KEY_CREATE_SUB_KEY = 0x4,
                 KEY_ENUMERATE_SUB_KEYS = 0x8, KEY_READ = 0x20019, KEY_WRITE = 0x20006, KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0, REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2;

LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM sam,
                    const void* security, PHKEY result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
// data null: only the type and size are returned. Too small a buffer: ERROR_MORE_DATA with the size.
LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValue(HKEY key, LPCSTR name);
LONG RegDeleteKey(HKEY key, LPCSTR subKey);  // a key with sub-keys is refused
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved, LPSTR className,
                  DWORD* classSize, void* lastWrite);
LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* dataSize);
LONG RegFlushKey(HKEY key);

inline LONG RegOpenKeyExW(HKEY k, LPCSTR s, DWORD o, REGSAM m, PHKEY r) { return RegOpenKeyEx(k, s, o, m, r); }
inline LONG RegCreateKeyExW(HKEY k, LPCSTR s, DWORD r, LPSTR c, DWORD o, REGSAM m, const void* sec, PHKEY res,
                            DWORD* d) {
  return RegCreateKeyEx(k, s, r, c, o, m, sec, res, d);
}
inline LONG RegQueryValueExW(HKEY k, LPCSTR n, DWORD* r, DWORD* t, BYTE* d, DWORD* s) {
  return RegQueryValueEx(k, n, r, t, d, s);
}
inline LONG RegSetValueExW(HKEY k, LPCSTR n, DWORD r, DWORD t, const BYTE* d, DWORD s) {
  return RegSetValueEx(k, n, r, t, d, s);
}
inline LONG RegDeleteValueW(HKEY k, LPCSTR n) { return RegDeleteValue(k, n); }
inline LONG RegDeleteKeyW(HKEY k, LPCSTR s) { return RegDeleteKey(k, s); }

namespace kxwin {
// Uses another file from now on (tests); "" returns to the default location. Open keys stay valid
// handles but see the new file's contents.
void SetRegistryFile(const std::string& path);
std::string RegistryFile();
// Convenience string access (UTF-8); false when the key or value is missing or not a string.
bool RegReadString(HKEY root, const std::string& subKey, const std::string& name, std::string& value);
bool RegWriteString(HKEY root, const std::string& subKey, const std::string& name, const std::string& value);
}  // namespace kxwin
