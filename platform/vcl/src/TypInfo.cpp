/*
 * Implements run-time type information: enum name tables, class parent chains, property lookup by
 * name, typed get and set access through TPropInfo accessors, and a class registry keyed by name.
 * Property and class names match case-insensitively, either through SameText or through
 * upper-cased registry keys. Each typed accessor first finds the property through NeedProp and
 * then checks its kind. It throws EPropertyError when the property is missing or of the wrong
 * kind, and the setters also throw when there is no setter function.
 */
#include "vcl/TypInfo.h"

#include <map>


// Case-insensitive; the first matching name wins, and -1 means no match.
int TEnumInfo::IndexOf(const std::string& Ident) const {
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (SameText(Names[i], Ident)) return int(i);
  return -1;
}

bool TClassInfo::InheritsFrom(TClass Other) const {
  // A class counts as inheriting from itself.
  for (TClass c = this; c; c = c->Parent)
    if (c == Other) return true;
  return false;
}

// Walks from the root class down, so inherited properties come first in declaration order. A
// redeclared name replaces the earlier entry in place and keeps its position.
std::vector<const TPropInfo*> GetPropList(TClass Class) {
  std::vector<TClass> chain;
  for (TClass c = Class; c; c = c->Parent) chain.push_back(c);
  std::vector<const TPropInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const TPropInfo& p : (*it)->Props) {
      // A descendant may redeclare an inherited property (another default); the last one wins.
      bool replaced = false;
      for (auto& q : out)
        if (SameText(q->Name, p.Name)) {
          q = &p;
          replaced = true;
        }
      if (!replaced) out.push_back(&p);
    }
  return out;
}

const TPropInfo* GetPropInfo(TClass Class, const std::string& Name) {
  // Searches from the class toward its ancestors, so the most derived declaration is found first,
  // in line with GetPropList.
  for (TClass c = Class; c; c = c->Parent)
    for (const TPropInfo& p : c->Props)
      if (SameText(p.Name, Name)) return &p;
  return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* Instance, const std::string& Name) {
  return Instance ? GetPropInfo(Instance->ClassType(), Name) : nullptr;
}

std::string GetEnumName(const TEnumInfo* Info, int Value) {
  // A null table or an out-of-range value gives an empty name rather than an exception.
  if (!Info || Value < 0 || Value >= int(Info->Names.size())) return std::string();
  return Info->Names[std::size_t(Value)];
}

int GetEnumValue(const TEnumInfo* Info, const std::string& Name) { return Info ? Info->IndexOf(Trim(Name)) : -1; }

// Bit i of Mask stands for Names[i], and only the first 64 names can appear. With names {a, b, c},
// mask 5 gives "[a, c]", or "a,c" without brackets.
std::string SetToString(const TEnumInfo* Info, std::uint64_t Mask, bool Brackets) {
  std::string r;
  for (std::size_t i = 0; Info && i < Info->Names.size() && i < 64; ++i)
    if (Mask & (std::uint64_t(1) << i)) {
      if (!r.empty()) r += Brackets ? ", " : ",";
      r += Info->Names[i];
    }
  return Brackets ? "[" + r + "]" : r;
}

// Brackets are optional, spaces around elements are ignored, and empty elements as in "[]" or
// "[a,,b]" are skipped. An unknown name or an index past 63 throws, and a repeated name sets the
// same bit again.
std::uint64_t StringToSet(const TEnumInfo* Info, const std::string& Value) {
  std::string s = Trim(Value);
  if (!s.empty() && s.front() == '[') s.erase(0, 1);
  if (!s.empty() && s.back() == ']') s.pop_back();
  std::uint64_t mask = 0;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t comma = s.find(',', start);
    std::string part = Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!part.empty()) {
      int v = GetEnumValue(Info, part);
      if (v < 0 || v >= 64) throw EPropertyError("Invalid property element: " + part);
      mask |= std::uint64_t(1) << v;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return mask;
}

namespace {

const TPropInfo& NeedProp(TObject* Instance, const std::string& PropName) {
  // A null Instance also ends up here as an unknown property, because GetPropInfo returns nullptr
  // for it.
  const TPropInfo* p = GetPropInfo(Instance, PropName);
  if (!p) throw EPropertyError("Unknown property: '" + PropName + "'");
  return *p;
}

bool IsOrdinal(TTypeKind k) {
  // tkColor counts as ordinal, so colors are read and written as integers.
  return k == tkInteger || k == tkBool || k == tkEnumeration || k == tkSet || k == tkColor;
}

void KindError(const std::string& PropName) { throw EPropertyError("Invalid property type: " + PropName); }

}  // namespace

std::int64_t GetOrdProp(TObject* Instance, const std::string& PropName) {
  const TPropInfo& p = NeedProp(Instance, PropName);
  if (!IsOrdinal(p.Kind)) KindError(PropName);
  return p.GetOrd(Instance);
}

void SetOrdProp(TObject* Instance, const std::string& PropName, std::int64_t Value) {
  const TPropInfo& p = NeedProp(Instance, PropName);
  if (!IsOrdinal(p.Kind) || !p.SetOrd) KindError(PropName);
  // Only tkInteger is range-checked; enums, booleans, sets and colors are written without a check.
  if (p.Kind == tkInteger && (Value < p.MinValue || Value > p.MaxValue))
    throw EPropertyError("Property value out of range: " + PropName);
  p.SetOrd(Instance, Value);
}

std::string GetStrProp(TObject* Instance, const std::string& PropName) {
  const TPropInfo& p = NeedProp(Instance, PropName);
  if (p.Kind != tkString) KindError(PropName);
  return p.GetStr(Instance);
}

void SetStrProp(TObject* Instance, const std::string& PropName, const std::string& Value) {
  const TPropInfo& p = NeedProp(Instance, PropName);
  if (p.Kind != tkString || !p.SetStr) KindError(PropName);
  p.SetStr(Instance, Value);
}

double GetFloatProp(TObject* Instance, const std::string& PropName) {
  const TPropInfo& p = NeedProp(Instance, PropName);
  if (p.Kind != tkFloat) KindError(PropName);
  return p.GetFloat(Instance);
}

void SetFloatProp(TObject* Instance, const std::string& PropName, double Value) {
  const TPropInfo& p = NeedProp(Instance, PropName);
  if (p.Kind != tkFloat || !p.SetFloat) KindError(PropName);
  p.SetFloat(Instance, Value);
}

std::string GetEnumProp(TObject* Instance, const std::string& PropName) {
  const TPropInfo& p = NeedProp(Instance, PropName);
  // Booleans read as "True" or "False", and an enum value outside the name table reads as an empty
  // string.
  if (p.Kind == tkBool) return p.GetOrd(Instance) ? "True" : "False";
  if (p.Kind != tkEnumeration) KindError(PropName);
  return GetEnumName(p.Enum, int(p.GetOrd(Instance)));
}

void SetEnumProp(TObject* Instance, const std::string& PropName, const std::string& Value) {
  const TPropInfo& p = NeedProp(Instance, PropName);
  // Booleans accept "True" or "False" in any case. Anything else, or an unknown enum name, throws.
  int v = -1;
  if (p.Kind == tkBool)
    v = SameText(Value, "True") ? 1 : SameText(Value, "False") ? 0 : -1;
  else if (p.Kind == tkEnumeration)
    v = GetEnumValue(p.Enum, Value);
  else
    KindError(PropName);
  if (v < 0) throw EPropertyError("Invalid property value: " + Value);
  p.SetOrd(Instance, v);
}

std::string GetSetProp(TObject* Instance, const std::string& PropName, bool Brackets) {
  const TPropInfo& p = NeedProp(Instance, PropName);
  if (p.Kind != tkSet) KindError(PropName);
  return SetToString(p.Enum, std::uint64_t(p.GetOrd(Instance)), Brackets);
}

void SetSetProp(TObject* Instance, const std::string& PropName, const std::string& Value) {
  const TPropInfo& p = NeedProp(Instance, PropName);
  if (p.Kind != tkSet) KindError(PropName);
  // An invalid element makes StringToSet throw before the setter runs, so the property keeps its
  // value.
  p.SetOrd(Instance, std::int64_t(StringToSet(p.Enum, Value)));
}

TObject* GetObjectProp(TObject* Instance, const std::string& PropName) {
  const TPropInfo& p = NeedProp(Instance, PropName);
  if (p.Kind != tkClass && p.Kind != tkComponent) KindError(PropName);
  return p.GetObj(Instance);
}

// An ordinal property without HasDefault never counts as default, so it is always stored. Strings
// and floats compare against their declared defaults, and object references count as default only
// when null.
bool IsDefaultPropertyValue(TObject* Instance, const TPropInfo* Prop) {
  switch (Prop->Kind) {
    case tkInteger:
    case tkBool:
    case tkEnumeration:
    case tkSet:
    case tkColor:
      return Prop->HasDefault && Prop->GetOrd(Instance) == Prop->DefaultOrd;
    case tkString:
      return Prop->GetStr(Instance) == Prop->DefaultStr;
    case tkFloat:
      return Prop->GetFloat(Instance) == Prop->DefaultFloat;
    case tkComponent:
      return Prop->GetObj(Instance) == nullptr;
    case tkClass:
      return Prop->GetObj(Instance) == nullptr;
  }
  return false;
}

bool IsStoredProp(TObject* Instance, const TPropInfo* Prop) {
  // A Stored predicate that returns false suppresses the property whatever its value; otherwise
  // only non-default values are stored.
  if (Prop->Stored && !Prop->Stored(Instance)) return false;
  return !IsDefaultPropertyValue(Instance, Prop);
}

namespace {
std::map<std::string, TClass>& Registry() {
  // A function-local static is built on first use, so registration from other static initializers
  // still finds the map constructed.
  static std::map<std::string, TClass> r;
  return r;
}
}  // namespace

// Keys are upper-cased names, which makes lookup case-insensitive. Registering the same class
// again changes nothing, a different class under the same name throws EFilerError, and null is
// ignored.
void RegisterClass(TClass Class) {
  if (!Class) return;
  auto& r = Registry();
  auto it = r.find(UpperCase(Class->Name));
  if (it != r.end() && it->second != Class)
    throw EFilerError("A class named " + Class->Name + " already exists");
  r[UpperCase(Class->Name)] = Class;
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass c : Classes) RegisterClass(c);
}

void UnRegisterClass(TClass Class) {
  if (!Class) return;
  auto& r = Registry();
  auto it = r.find(UpperCase(Class->Name));
  // Erases the entry only when it holds this exact class, so a different class of the same name
  // stays registered.
  if (it != r.end() && it->second == Class) r.erase(it);
}

TClass GetClass(const std::string& ClassName) {
  auto& r = Registry();
  auto it = r.find(UpperCase(ClassName));
  // Returns nullptr for unknown names; FindClass is the form that throws.
  return it == r.end() ? nullptr : it->second;
}

TClass FindClass(const std::string& ClassName) {
  TClass c = GetClass(ClassName);
  if (!c) throw EClassNotFound("Class " + ClassName + " not found");
  return c;
}
