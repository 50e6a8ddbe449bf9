// Class information and published properties: a light registry per class (name, parent, factory,
// properties with getter, setter, default and stored predicate) and the registered-class table the
// streaming system creates classes from.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "vcl/Classes.h"

// Names of an enumeration's values in ordinal order (also the element type of a set).
struct TEnumInfo {
  std::string Name;
  std::vector<std::string> Names;
  int IndexOf(const std::string& Ident) const;  // case-insensitive; -1 when unknown
};

enum TTypeKind {
  tkInteger,
  tkBool,
  tkEnumeration,
  tkSet,
  tkString,
  tkFloat,
  tkColor,      // TColor: written as a clXxx name when one matches, else as a number
  tkClass,      // an owned TPersistent sub-object (a collection included); read into, never replaced
  tkComponent,  // a reference to a component, written by name
};

struct TPropInfo {
  std::string Name;
  TTypeKind Kind = tkInteger;
  const TEnumInfo* Enum = nullptr;  // tkEnumeration and tkSet
  TClass (*PropClassOf)() = nullptr;  // tkClass and tkComponent: the class's StaticClass (looked up lazily)
  TClass PropClass() const { return PropClassOf ? PropClassOf() : nullptr; }
  std::int64_t MinValue = INT32_MIN;
  std::int64_t MaxValue = INT32_MAX;
  // Default value; ordinal kinds without a default are always stored. Strings default to "" and
  // floats to 0 unless told otherwise.
  bool HasDefault = false;
  std::int64_t DefaultOrd = 0;
  double DefaultFloat = 0;
  std::string DefaultStr;

  std::function<std::int64_t(TObject*)> GetOrd;  // integer, Boolean, enumeration, set mask, colour
  std::function<void(TObject*, std::int64_t)> SetOrd;
  std::function<double(TObject*)> GetFloat;
  std::function<void(TObject*, double)> SetFloat;
  std::function<std::string(TObject*)> GetStr;
  std::function<void(TObject*, const std::string&)> SetStr;
  std::function<TObject*(TObject*)> GetObj;
  std::function<void(TObject*, TObject*)> SetObj;  // tkComponent only
  std::function<bool(TObject*)> Stored;            // absent: stored when not default
  // Optional names for integer values (a font's charset): written as the name when one exists.
  bool (*ToIdent)(std::int64_t Value, std::string& Ident) = nullptr;
  bool (*FromIdent)(const std::string& Ident, std::int64_t& Value) = nullptr;
};

struct TClassInfo {
  std::string Name;
  TClass Parent = nullptr;
  std::vector<TPropInfo> Props;  // this class's own published properties, in declaration order
  TComponent* (*CreateComponent)(TComponent* Owner) = nullptr;
  TPersistent* (*CreatePersistent)() = nullptr;
  TCollectionItem* (*CreateItem)(TCollection* Collection) = nullptr;

  bool InheritsFrom(TClass Other) const;
};

// Published properties of a class, the ancestors' first.
std::vector<const TPropInfo*> GetPropList(TClass Class);
const TPropInfo* GetPropInfo(TClass Class, const std::string& Name);  // case-insensitive; nullptr if none
const TPropInfo* GetPropInfo(const TObject* Instance, const std::string& Name);

std::string GetEnumName(const TEnumInfo* Info, int Value);
int GetEnumValue(const TEnumInfo* Info, const std::string& Name);
std::string SetToString(const TEnumInfo* Info, std::uint64_t Mask, bool Brackets = true);  // "[a, b]"
std::uint64_t StringToSet(const TEnumInfo* Info, const std::string& Value);  // EPropertyError on unknown names

// Property access by name; EPropertyError for an unknown property or a kind mismatch.
std::int64_t GetOrdProp(TObject* Instance, const std::string& PropName);
void SetOrdProp(TObject* Instance, const std::string& PropName, std::int64_t Value);
std::string GetStrProp(TObject* Instance, const std::string& PropName);
void SetStrProp(TObject* Instance, const std::string& PropName, const std::string& Value);
double GetFloatProp(TObject* Instance, const std::string& PropName);
void SetFloatProp(TObject* Instance, const std::string& PropName, double Value);
std::string GetEnumProp(TObject* Instance, const std::string& PropName);
void SetEnumProp(TObject* Instance, const std::string& PropName, const std::string& Value);
std::string GetSetProp(TObject* Instance, const std::string& PropName, bool Brackets = false);
void SetSetProp(TObject* Instance, const std::string& PropName, const std::string& Value);
TObject* GetObjectProp(TObject* Instance, const std::string& PropName);
bool IsStoredProp(TObject* Instance, const TPropInfo* Prop);  // stored predicate and default together
bool IsDefaultPropertyValue(TObject* Instance, const TPropInfo* Prop);

// The registered classes the streaming system may create by name.
void RegisterClass(TClass Class);
void RegisterClasses(std::initializer_list<TClass> Classes);
void UnRegisterClass(TClass Class);
TClass GetClass(const std::string& ClassName);   // nullptr when not registered
TClass FindClass(const std::string& ClassName);  // EClassNotFound when not registered

// Builds a class's TClassInfo inside its StaticClass():
//   TClass TFoo::StaticClass() {
//     static const TClass c = TClassBuilder<TFoo>("TFoo", TPersistent::StaticClass())
//         .Persistent().Int("Size", &TFoo::Size, &TFoo::SetSize, 8).Build();
//     return c;
//   }
template <class T>
class TClassBuilder {
 public:
  TClassBuilder(const char* Name, TClass Parent) : FInfo(new TClassInfo) {
    FInfo->Name = Name;
    FInfo->Parent = Parent;
  }
  TClass Build() { return FInfo; }
  TClassInfo* Info() { return FInfo; }

  // Factories (the class must be constructible that way).
  TClassBuilder& Component() {
    FInfo->CreateComponent = [](TComponent* o) -> TComponent* { return new T(o); };
    return *this;
  }
  TClassBuilder& Persistent() {
    FInfo->CreatePersistent = []() -> TPersistent* { return new T(); };
    return *this;
  }
  TClassBuilder& Item() {
    FInfo->CreateItem = [](TCollection* c) -> TCollectionItem* { return new T(c); };
    return *this;
  }

  template <class G, class S>
  TClassBuilder& Int(const char* Name, G Get, S Set, std::optional<std::int64_t> Default = std::nullopt,
                     std::int64_t Min = INT32_MIN, std::int64_t Max = INT32_MAX) {
    TPropInfo& p = Add(Name, tkInteger, Default);
    p.MinValue = Min;
    p.MaxValue = Max;
    SetOrdAccess(p, Get, Set);
    return *this;
  }
  template <class G, class S>
  TClassBuilder& Bool(const char* Name, G Get, S Set, std::optional<bool> Default = std::nullopt) {
    TPropInfo& p = Add(Name, tkBool, Default ? std::optional<std::int64_t>(*Default ? 1 : 0) : std::nullopt);
    SetOrdAccess(p, Get, Set);
    return *this;
  }
  template <class G, class S>
  TClassBuilder& Enum(const char* Name, const TEnumInfo* Info, G Get, S Set,
                      std::optional<std::int64_t> Default = std::nullopt) {
    TPropInfo& p = Add(Name, tkEnumeration, Default);
    p.Enum = Info;
    SetOrdAccess(p, Get, Set);
    return *this;
  }
  // Get returns a TSet<E> (or an integer mask); Set takes the same.
  template <class G, class S>
  TClassBuilder& Set(const char* Name, const TEnumInfo* Info, G Get, S Set,
                     std::optional<std::uint64_t> Default = std::nullopt) {
    TPropInfo& p = Add(Name, tkSet, Default ? std::optional<std::int64_t>(std::int64_t(*Default)) : std::nullopt);
    p.Enum = Info;
    p.GetOrd = [Get](TObject* o) -> std::int64_t { return std::int64_t(MaskOf((static_cast<T*>(o)->*Get)())); };
    p.SetOrd = [Set](TObject* o, std::int64_t v) {
      using Arg = std::decay_t<typename SetterArg<S>::type>;
      (static_cast<T*>(o)->*Set)(FromMask<Arg>(std::uint64_t(v)));
    };
    return *this;
  }
  template <class G, class S>
  TClassBuilder& Color(const char* Name, G Get, S Set, std::optional<std::int64_t> Default = std::nullopt) {
    TPropInfo& p = Add(Name, tkColor, Default);
    SetOrdAccess(p, Get, Set);
    return *this;
  }
  template <class G, class S>
  TClassBuilder& Str(const char* Name, G Get, S Set, const char* Default = "") {
    TPropInfo& p = Add(Name, tkString, std::nullopt);
    p.DefaultStr = Default;
    p.GetStr = [Get](TObject* o) -> std::string { return std::string((static_cast<T*>(o)->*Get)()); };
    p.SetStr = [Set](TObject* o, const std::string& v) { (static_cast<T*>(o)->*Set)(v); };
    return *this;
  }
  template <class G, class S>
  TClassBuilder& Float(const char* Name, G Get, S Set, double Default = 0) {
    TPropInfo& p = Add(Name, tkFloat, std::nullopt);
    p.DefaultFloat = Default;
    p.GetFloat = [Get](TObject* o) -> double { return double((static_cast<T*>(o)->*Get)()); };
    p.SetFloat = [Set](TObject* o, double v) {
      using Arg = std::decay_t<typename SetterArg<S>::type>;
      (static_cast<T*>(o)->*Set)(Arg(v));
    };
    return *this;
  }
  // An owned sub-object (TPersistent, TCollection): Get returns a pointer to it. PropClass is the
  // sub-object's StaticClass function, e.g. &TFont::StaticClass.
  template <class G>
  TClassBuilder& Object(const char* Name, TClass (*PropClass)(), G Get) {
    TPropInfo& p = Add(Name, tkClass, std::nullopt);
    p.PropClassOf = PropClass;
    p.GetObj = [Get](TObject* o) -> TObject* { return (static_cast<T*>(o)->*Get)(); };
    return *this;
  }
  // A reference to another component (not owned). The setter receives nullptr or a component of PropClass.
  template <class G, class S>
  TClassBuilder& Reference(const char* Name, TClass (*PropClass)(), G Get, S Set) {
    TPropInfo& p = Add(Name, tkComponent, std::nullopt);
    p.PropClassOf = PropClass;
    p.GetObj = [Get](TObject* o) -> TObject* { return (static_cast<T*>(o)->*Get)(); };
    p.SetObj = [Set](TObject* o, TObject* v) {
      using Arg = std::decay_t<typename SetterArg<S>::type>;
      (static_cast<T*>(o)->*Set)(dynamic_cast<Arg>(v));
    };
    return *this;
  }
  // Attaches a stored predicate to the property added last.
  template <class P>
  TClassBuilder& StoredIf(P Pred) {
    FInfo->Props.back().Stored = [Pred](TObject* o) -> bool { return (static_cast<T*>(o)->*Pred)(); };
    return *this;
  }
  // Attaches value names to the integer property added last.
  TClassBuilder& Idents(bool (*ToIdent)(std::int64_t, std::string&), bool (*FromIdent)(const std::string&, std::int64_t&)) {
    FInfo->Props.back().ToIdent = ToIdent;
    FInfo->Props.back().FromIdent = FromIdent;
    return *this;
  }
  TClassBuilder& NeverStored() {
    FInfo->Props.back().Stored = [](TObject*) { return false; };
    return *this;
  }

 private:
  template <class S>
  struct SetterArg;
  template <class C, class R, class A>
  struct SetterArg<R (C::*)(A)> {
    using type = A;
  };

  template <class M>
  static std::uint64_t MaskOf(const M& m) {
    if constexpr (std::is_integral_v<M>)
      return std::uint64_t(m);
    else
      return m.Mask();
  }
  template <class M>
  static M FromMask(std::uint64_t v) {
    if constexpr (std::is_integral_v<M>)
      return M(v);
    else
      return M::FromMask(v);
  }

  TPropInfo& Add(const char* Name, TTypeKind Kind, std::optional<std::int64_t> Default) {
    FInfo->Props.emplace_back();
    TPropInfo& p = FInfo->Props.back();
    p.Name = Name;
    p.Kind = Kind;
    if (Default) {
      p.HasDefault = true;
      p.DefaultOrd = *Default;
    }
    return p;
  }
  template <class G, class S>
  void SetOrdAccess(TPropInfo& p, G Get, S Set) {
    p.GetOrd = [Get](TObject* o) -> std::int64_t { return std::int64_t((static_cast<T*>(o)->*Get)()); };
    p.SetOrd = [Set](TObject* o, std::int64_t v) {
      using Arg = std::decay_t<typename SetterArg<S>::type>;
      (static_cast<T*>(o)->*Set)(static_cast<Arg>(v));
    };
  }

  TClassInfo* FInfo;
};
