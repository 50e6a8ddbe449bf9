// Registry functions over the file-backed store.
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "RegistryStore.h"
#include "win/Registry.h"

using namespace kxwin;

namespace {

// Implements the Win32 registry calls on top of the file-backed TRegistryStore, covering only the
// current-user hive. HKEY_CURRENT_USER maps to the store's root path "", and each handle from
// RegOpenKeyEx or RegCreateKeyEx is a counter value kept in a process-wide table that maps it to a
// normalized key path. Each call resolves its handle through PathOf, joins and normalizes the
// sub-key, then reads or changes the store. Every successful change saves the whole store to its
// file at once, and a failed save becomes ERROR_CANTWRITE. Handles stay in the table until
// RegCloseKey erases them.
struct THandles {
  std::unordered_map<std::uintptr_t, std::string> Open;  // handle → key path (under the current user)
  // Next handle value to hand out; starting at 0x1000 means no handle is null.
  std::uintptr_t Next = 0x1000;
};

// Function-local static, so the table is built on first use and shared by every call in the
// process.
THandles& Handles() {
  static THandles h;
  return h;
}

// The key path a handle stands for; false for unknown handles and unsupported roots.
bool PathOf(HKEY key, std::string& path, LONG& error) {
  // The current-user root is the store's empty path, and needs no table entry.
  if (key == HKEY_CURRENT_USER) {
    path.clear();
    return true;
  }
  // Other predefined roots are refused with ERROR_ACCESS_DENIED rather than treated as unknown
  // handles.
  if (key == HKEY_CLASSES_ROOT || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  auto& h = Handles();
  auto it = h.Open.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == h.Open.end()) {
    error = ERROR_INVALID_HANDLE;
    return false;
  }
  path = it->second;
  return true;
}

std::string Join(const std::string& base, LPCSTR sub) {
  std::string s = sub ? sub : "";
  return TRegistryStore::NormalizeKey(base.empty() ? s : base + "\\" + s);
}

HKEY NewHandle(const std::string& path) {
  auto& h = Handles();
  std::uintptr_t v = h.Next++;
  // Wraps back to 0x1000 before the value would pass 0x7FFFFFFF, keeping handle values within 31
  // bits.
  if (h.Next >= 0x7FFFFFFF) h.Next = 0x1000;
  h.Open[v] = path;
  return reinterpret_cast<HKEY>(v);
}

bool Persist() { return TRegistryStore::Instance().Save(); }

// Copies a name with its terminator into a buffer whose size *size counts the terminator; on
// success *size becomes the length without it. E.g. "Skin" needs 5: with *size 4 the call returns
// ERROR_MORE_DATA and sets *size to 5.
LONG CopyOut(const std::string& src, LPSTR dst, DWORD* size) {
  if (!dst || !size) return ERROR_INVALID_PARAMETER;
  if (src.size() + 1 > *size) {
    *size = DWORD(src.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(dst, src.c_str(), src.size() + 1);
  *size = DWORD(src.size());
  return ERROR_SUCCESS;
}

}  // namespace

void kxwin::SetRegistryFile(const std::string& path) { TRegistryStore::Instance().SetFile(path); }
std::string kxwin::RegistryFile() {
  auto& s = TRegistryStore::Instance();
  s.KeyExists("");  // loads (and fixes the file name) on first use
  return s.File();
}

// Only opens keys that already exist; options and access mask are ignored.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string base;
  LONG err = 0;
  if (!PathOf(key, base, err)) return err;
  std::string path = Join(base, subKey);
  if (!TRegistryStore::Instance().KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(path);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, const void*, PHKEY result,
                    DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string base;
  LONG err = 0;
  if (!PathOf(key, base, err)) return err;
  std::string path = Join(base, subKey);
  auto& store = TRegistryStore::Instance();
  // An existing key is neither re-created nor saved again; only a new key costs a file write.
  bool existed = store.KeyExists(path);
  if (!existed) {
    store.CreateKey(path);
    if (!Persist()) return ERROR_CANTWRITE;
  }
  // The disposition is optional and reports whether the key was found or made.
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewHandle(path);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  // Closing a predefined root always succeeds; any other handle fails with ERROR_INVALID_HANDLE
  // when it is not in the table, e.g. on a second close.
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT || key == HKEY_USERS)
    return ERROR_SUCCESS;
  return Handles().Open.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
  std::string path;
  LONG err = 0;
  if (!PathOf(key, path, err)) return err;
  // A null data pointer is a size query: the type and the needed size come back with
  // ERROR_SUCCESS.
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  TRegKeyData* k = TRegistryStore::Instance().Find(path);
  if (!k) return ERROR_FILE_NOT_FOUND;  // the key was deleted meanwhile
  auto it = k->Values.find(name ? name : "");
  if (it == k->Values.end()) return ERROR_FILE_NOT_FOUND;
  const TRegValue& v = it->second;
  if (type) *type = v.Type;
  DWORD need = DWORD(v.Data.size());
  if (data) {
    // E.g. a string value "abc" holds 4 bytes; a 2-byte buffer gives ERROR_MORE_DATA with
    // *dataSize set to 4 and nothing copied.
    if (*dataSize < need) {
      *dataSize = need;
      return ERROR_MORE_DATA;
    }
    if (need) std::memcpy(data, v.Data.data(), need);
  }
  if (dataSize) *dataSize = need;
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  std::string path;
  LONG err = 0;
  if (!PathOf(key, path, err)) return err;
  if (dataSize && !data) return ERROR_INVALID_PARAMETER;
  // Values over 1 MiB are refused, matching the limit the store enforces when reading its file.
  if (dataSize > (1u << 20)) return ERROR_INVALID_PARAMETER;
  if ((type == REG_DWORD && dataSize != 4) || (type == REG_QWORD && dataSize != 8)) return ERROR_INVALID_PARAMETER;
  auto& store = TRegistryStore::Instance();
  TRegKeyData* k = store.Find(path);
  if (!k) return ERROR_FILE_NOT_FOUND;
  TRegValue v;
  v.Type = type;
  v.Data.assign(data, data + dataSize);
  // Strings always get a terminating zero; e.g. "ab" passed with size 2 is stored as 3 bytes.
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && (v.Data.empty() || v.Data.back() != 0)) v.Data.push_back(0);
  k->Values[name ? name : ""] = std::move(v);
  return Persist() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteValue(HKEY key, LPCSTR name) {
  std::string path;
  LONG err = 0;
  if (!PathOf(key, path, err)) return err;
  TRegKeyData* k = TRegistryStore::Instance().Find(path);
  if (!k || !k->Values.erase(name ? name : "")) return ERROR_FILE_NOT_FOUND;
  return Persist() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey) {
  std::string base;
  LONG err = 0;
  if (!PathOf(key, base, err)) return err;
  // An empty or null sub-key is refused, so a handle cannot delete its own key or the root.
  if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
  std::string path = Join(base, subKey);
  auto& store = TRegistryStore::Instance();
  if (!store.KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  if (store.HasSubKeys(path)) return ERROR_KEY_HAS_CHILDREN;
  store.DeleteKey(path);
  return Persist() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD*, LPSTR, DWORD*, void*) {
  std::string path;
  LONG err = 0;
  if (!PathOf(key, path, err)) return err;
  // The child list is rebuilt on every call in the store's case-insensitive order, so indexes stay
  // stable only while keys are not added or removed.
  auto subs = TRegistryStore::Instance().SubKeys(path);
  if (index >= subs.size()) return ERROR_NO_MORE_ITEMS;
  return CopyOut(subs[index], name, nameSize);
}

LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* dataSize) {
  std::string path;
  LONG err = 0;
  if (!PathOf(key, path, err)) return err;
  TRegKeyData* k = TRegistryStore::Instance().Find(path);
  if (!k || index >= k->Values.size()) return ERROR_NO_MORE_ITEMS;
  auto it = k->Values.begin();
  // Walks the case-insensitively ordered value map to the index-th entry.
  std::advance(it, index);
  LONG r = CopyOut(it->first, name, nameSize);
  if (r != ERROR_SUCCESS) return r;
  // Type and data come from RegQueryValueEx by name, so an ERROR_MORE_DATA for the data is
  // returned after the name was already copied.
  return RegQueryValueEx(key, it->first.c_str(), reserved, type, data, dataSize);
}

LONG RegFlushKey(HKEY key) {
  std::string path;
  LONG err = 0;
  // Only validates the handle; the save always writes the whole store.
  if (!PathOf(key, path, err)) return err;
  return Persist() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

bool kxwin::RegReadString(HKEY root, const std::string& subKey, const std::string& name, std::string& value) {
  HKEY k = nullptr;
  if (RegOpenKeyEx(root, subKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  // The first query asks only for type and size; any non-string type makes the read fail.
  bool ok = RegQueryValueEx(k, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ);
  if (ok) {
    std::string buf(size, '\0');
    ok = RegQueryValueEx(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) ==
         ERROR_SUCCESS;
    if (ok) {
      buf.resize(size);
      while (!buf.empty() && buf.back() == '\0') buf.pop_back();
      value = buf;
    }
  }
  RegCloseKey(k);
  return ok;
}

bool kxwin::RegWriteString(HKEY root, const std::string& subKey, const std::string& name, const std::string& value) {
  HKEY k = nullptr;
  if (RegCreateKeyEx(root, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return false;
  // The key path is created with its parents when missing; the size passed includes the
  // terminator.
  bool ok = RegSetValueEx(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD(value.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(k);
  return ok;
}
