/*
 * Converts a component tree to and from form text. On writing, TFormWriterImpl walks a component,
 * its published properties (through GetPropList), its custom properties (through DefineProperties
 * and TWriter) and its children into a TFormObject tree, and FormatFormText renders that tree as
 * text. On reading, ParseFormText builds the tree, and TFormApplier finds or creates each
 * component and sets published properties through RTTI or custom ones through TReader. Component
 * references are held as fixups until the whole tree has been read, and only then is Loaded
 * called. If anything fails, the components created during the read are deleted and the reading
 * flags are cleared again.
 */
#include "vcl/Streaming.h"

#include <algorithm>
#include <new>
#include <set>

#include "FormText.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

// Wraps SetComponentStateFlag so that the writer and reader classes below can set and clear
// csWriting, csReading and csLoading.
class TComponentStateAccess {
 public:
  static void Set(TComponent* c, TComponentStateFlag f, bool on) { c->SetComponentStateFlag(f, on); }
};

namespace {

// Gives the article-prefixed wording used in error messages. Any kind not listed falls back to "a
// value".
const char* KindName(TFormValueKind k) {
  switch (k) {
    case TFormValueKind::Integer:
      return "an integer";
    case TFormValueKind::Float:
      return "a floating point number";
    case TFormValueKind::String:
      return "a string";
    case TFormValueKind::Ident:
      return "an identifier";
    case TFormValueKind::Set:
      return "a set";
    case TFormValueKind::List:
      return "a list";
    case TFormValueKind::Collection:
      return "a collection";
    case TFormValueKind::Binary:
      return "binary data";
  }
  return "a value";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TReader

void TReader::DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  // Runs only the one custom property whose name matches FPropName (case-insensitive), and only
  // once per reader. Before the callback, FConsumed and the list stack are reset. Afterwards the
  // callback must have taken the top-level value and closed every list it opened, or the read
  // fails.
  if (FFound || !SameText(Name, FPropName) || !ReadData) return;
  FFound = true;
  FConsumed = false;
  FStack.clear();
  ReadData(*this);
  if (!FConsumed || !FStack.empty()) throw EReadError("Property " + FPropName + " was not read completely", FLine);
}

void TReader::DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
  if (FFound || !SameText(Name, FPropName) || !ReadData) return;
  FFound = true;
  // Binary data is copied into a memory stream rewound to 0, so the callback reads from the first
  // byte. FConsumed is set only after it returns.
  if (FValue->Kind != TFormValueKind::Binary)
    throw EReadError(std::string("Binary data expected for property ") + FPropName + ", found " + KindName(FValue->Kind),
                     FLine);
  TMemoryStream ms;
  ms.WriteBuffer(FValue->Bytes.data(), std::int64_t(FValue->Bytes.size()));
  ms.SetPosition(0);
  ReadData(ms);
  FConsumed = true;
}

// With no list open, the property's single top-level value is handed out once, and a second call
// fails. Inside a list, the next element of the innermost list is returned and its index advances.
// FLine follows each element, so later errors point at that element's line.
const TFormValue& TReader::Next() {
  if (FStack.empty()) {
    if (FConsumed) throw EReadError("No more values in property " + FPropName, FLine);
    FConsumed = true;
    return *FValue;
  }
  auto& top = FStack.back();
  if (top.second >= top.first->List.size()) throw EReadError("Unexpected end of list in property " + FPropName, FLine);
  const TFormValue& v = top.first->List[top.second++];
  FLine = v.Line;
  return v;
}

std::int64_t TReader::ReadInteger(std::int64_t Min, std::int64_t Max) {
  const TFormValue& v = Next();
  if (v.Kind != TFormValueKind::Integer)
    throw EReadError(std::string("Integer expected, found ") + KindName(v.Kind), v.Line);
  // Both bounds are inclusive.
  if (v.Int < Min || v.Int > Max) throw EReadError("Integer value out of range: " + std::to_string(v.Int), v.Line);
  return v.Int;
}

bool TReader::ReadBoolean() {
  const TFormValue& v = Next();
  // Booleans are identifiers compared case-insensitively, so "true" is also accepted. Anything
  // else fails.
  if (v.Kind == TFormValueKind::Ident && SameText(v.Str, "True")) return true;
  if (v.Kind == TFormValueKind::Ident && SameText(v.Str, "False")) return false;
  throw EReadError("True or False expected", v.Line);
}

double TReader::ReadFloat() {
  const TFormValue& v = Next();
  if (v.Kind == TFormValueKind::Float) return v.Float;
  // An integer is accepted where a float is expected, so 3 reads as 3.0.
  if (v.Kind == TFormValueKind::Integer) return double(v.Int);
  throw EReadError(std::string("Number expected, found ") + KindName(v.Kind), v.Line);
}

std::string TReader::ReadString() {
  const TFormValue& v = Next();
  if (v.Kind != TFormValueKind::String) throw EReadError(std::string("String expected, found ") + KindName(v.Kind), v.Line);
  return v.Str;
}

std::string TReader::ReadIdent() {
  const TFormValue& v = Next();
  if (v.Kind != TFormValueKind::Ident)
    throw EReadError(std::string("Identifier expected, found ") + KindName(v.Kind), v.Line);
  return v.Str;
}

void TReader::ReadListBegin() {
  const TFormValue& v = Next();
  if (v.Kind != TFormValueKind::List) throw EReadError(std::string("List expected, found ") + KindName(v.Kind), v.Line);
  // Records a pointer into the parsed value tree with the index at 0. That tree outlives the
  // reader for the whole DefineProperty call.
  FStack.emplace_back(&v, 0);
}

// False when no list is open.
bool TReader::EndOfList() const { return !FStack.empty() && FStack.back().second >= FStack.back().first->List.size(); }

void TReader::ReadListEnd() {
  if (FStack.empty()) throw EReadError("No list to end", FLine);
  // Every element must have been read before closing. Reading two elements of a three-element list
  // and then ending it fails.
  if (!EndOfList()) throw EReadError("Unexpected value in list of property " + FPropName, FLine);
  FStack.pop_back();
}

// ---------------------------------------------------------------------------------------------
// TWriter

TFormValue& TWriter::Slot() {
  // FCurrent is set only while DefineProperty runs a callback. The top-level slot may be filled
  // once. Inside a list, each call appends a new element to the innermost open list and returns
  // it.
  if (!FCurrent) throw EWriteError("No property is being written");
  if (FStack.empty()) {
    if (FWritten) throw EWriteError("Property value written twice");
    FWritten = true;
    return *FCurrent;
  }
  FStack.back()->List.emplace_back();
  return FStack.back()->List.back();
}

void TWriter::WriteInteger(std::int64_t Value) {
  TFormValue& v = Slot();
  v.Kind = TFormValueKind::Integer;
  v.Int = Value;
}

// Booleans are written as identifiers, which is the form ReadBoolean expects.
void TWriter::WriteBoolean(bool Value) { WriteIdent(Value ? "True" : "False"); }

void TWriter::WriteFloat(double Value) {
  TFormValue& v = Slot();
  v.Kind = TFormValueKind::Float;
  v.Float = Value;
}

void TWriter::WriteString(const std::string& Value) {
  TFormValue& v = Slot();
  v.Kind = TFormValueKind::String;
  v.Str = Value;
}

void TWriter::WriteIdent(const std::string& Ident) {
  // The identifier is checked before Slot, so a rejected name does not use up the property's one
  // value.
  if (!IsValidIdent(Ident, true)) throw EWriteError("Invalid identifier: " + Ident);
  TFormValue& v = Slot();
  v.Kind = TFormValueKind::Ident;
  v.Str = Ident;
}

void TWriter::WriteListBegin() {
  TFormValue& v = Slot();
  v.Kind = TFormValueKind::List;
  // The pointer is to an element of the parent list. The parent gets no new elements until
  // WriteListEnd pops this entry, so the pointer stays valid while the list is open.
  FStack.push_back(&v);
}

void TWriter::WriteListEnd() {
  if (FStack.empty()) throw EWriteError("No list to end");
  FStack.pop_back();
}

void TWriter::DefineProperty(const std::string& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData) {
  // A callback reporting no data writes nothing.
  if (!HasData || !WriteData) return;
  TFormProp p;
  // FPrefix carries the dotted path of a sub-object, for example "Font.", so custom properties of
  // sub-objects get qualified names.
  p.Name = FPrefix + Name;
  FCurrent = &p.Value;
  FWritten = false;
  FStack.clear();
  WriteData(*this);
  FCurrent = nullptr;
  // FCurrent is cleared before the check, so a failure leaves the writer unusable for further
  // writes. The property reaches FOut only when exactly one top-level value was written and all
  // lists were closed.
  if (!FWritten || !FStack.empty()) throw EWriteError("Property " + p.Name + " was not written completely");
  FOut->push_back(std::move(p));
}

void TWriter::DefineBinaryProperty(const std::string& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData) return;
  TMemoryStream ms;
  // The callback fills a memory stream, and its bytes become the Binary value.
  WriteData(ms);
  TFormProp p;
  p.Name = FPrefix + Name;
  p.Value.Kind = TFormValueKind::Binary;
  p.Value.Bytes = ms.Bytes();
  FOut->push_back(std::move(p));
}

// ---------------------------------------------------------------------------------------------
// Writing

class TFormWriterImpl {
 public:
  explicit TFormWriterImpl(TComponent* root) : FRoot(root) {}

  TFormObject WriteComponent(TComponent* c) {
    TFormObject o;
    o.Name = c->Name();
    o.ClassName = c->ClassName();
    // csWriting is set for the whole subtree walk. The earlier state is restored on both the
    // normal and the exception path, so a failed write does not leave the flag set.
    bool wasWriting = c->ComponentState().Contains(csWriting);
    TComponentStateAccess::Set(c, csWriting, true);
    try {
      WriteProperties(c, "", o.Props, 0);
      // Children are reported by GetChildren relative to FRoot and written recursively, nested
      // under this object.
      c->GetChildren([&](TComponent* child) { o.Children.push_back(WriteComponent(child)); }, FRoot);
    } catch (...) {
      TComponentStateAccess::Set(c, csWriting, wasWriting);
      throw;
    }
    TComponentStateAccess::Set(c, csWriting, wasWriting);
    return o;
  }

 private:
  void WriteProperties(TPersistent* obj, const std::string& prefix, std::vector<TFormProp>& out, int depth) {
    // Caps the recursion through sub-objects and collection items at 32 levels.
    if (depth > 32) throw EWriteError("Sub-objects nested too deep at " + prefix);
    for (const TPropInfo* p : GetPropList(obj->ClassType())) {
      // Class properties are skipped when empty or when a Stored predicate rejects them. A
      // collection becomes one Collection value with one item per element, and item properties
      // carry no prefix. Any other persistent object is flattened into dotted names such as
      // "Font.Color". A component held in a class property is skipped.
      if (p->Kind == tkClass) {
        TObject* sub = p->GetObj(obj);
        if (!sub || (p->Stored && !p->Stored(obj))) continue;
        if (auto* coll = dynamic_cast<TCollection*>(sub)) {
          TFormProp fp;
          fp.Name = prefix + p->Name;
          fp.Value.Kind = TFormValueKind::Collection;
          for (int i = 0; i < coll->Count(); ++i) {
            TFormItem item;
            WriteProperties(coll->Items(i), "", item.Props, depth + 1);
            fp.Value.Items.push_back(std::move(item));
          }
          out.push_back(std::move(fp));
        } else if (auto* per = dynamic_cast<TPersistent*>(sub)) {
          if (dynamic_cast<TComponent*>(per)) continue;
          WriteProperties(per, prefix + p->Name + ".", out, depth + 1);
        }
        continue;
      }
      if (!IsStoredProp(obj, p)) continue;
      TFormProp fp;
      fp.Name = prefix + p->Name;
      TFormValue& v = fp.Value;
      switch (p->Kind) {
        case tkInteger: {
          v.Kind = TFormValueKind::Integer;
          v.Int = p->GetOrd(obj);
          std::string ident;
          // An integer with a matching identifier, as ToIdent decides, is written as that
          // identifier.
          if (p->ToIdent && p->ToIdent(v.Int, ident)) {
            v.Kind = TFormValueKind::Ident;
            v.Str = ident;
          }
          break;
        }
        case tkBool:
          v.Kind = TFormValueKind::Ident;
          v.Str = p->GetOrd(obj) ? "True" : "False";
          break;
        case tkEnumeration: {
          std::int64_t ord = p->GetOrd(obj);
          v.Kind = TFormValueKind::Ident;
          v.Str = GetEnumName(p->Enum, int(ord));
          if (v.Str.empty()) throw EWriteError("Value " + std::to_string(ord) + " of property " + fp.Name + " has no name");
          break;
        }
        case tkSet: {
          std::uint64_t mask = std::uint64_t(p->GetOrd(obj));
          v.Kind = TFormValueKind::Set;
          // Each set bit becomes the name of that ordinal. A mask of 0b101 gives the names of
          // ordinals 0 and 2. A set bit without a name aborts the write.
          for (std::size_t i = 0; i < 64; ++i)
            if (mask & (std::uint64_t(1) << i)) {
              std::string n = GetEnumName(p->Enum, int(i));
              if (n.empty()) throw EWriteError("Set property " + fp.Name + " holds an element without a name");
              v.SetItems.push_back(n);
            }
          break;
        }
        case tkColor: {
          TColor c = TColor(p->GetOrd(obj));
          std::string ident;
          // Named colours are written as identifiers, and any other colour as its integer value.
          if (ColorToIdent(c, ident)) {
            v.Kind = TFormValueKind::Ident;
            v.Str = ident;
          } else {
            v.Kind = TFormValueKind::Integer;
            v.Int = c;
          }
          break;
        }
        case tkString:
          v.Kind = TFormValueKind::String;
          v.Str = p->GetStr(obj);
          break;
        case tkFloat:
          v.Kind = TFormValueKind::Float;
          v.Float = p->GetFloat(obj);
          FormatFloatValue(v.Float);  // refuses non-finite values
          break;
        case tkComponent: {
          auto* ref = dynamic_cast<TComponent*>(p->GetObj(obj));
          // Null or unnamed references are left out. The owner's name is added only when the owner
          // exists, is named and is not the root: a component "B" owned by "F", which the root
          // owns, is written as "F.B". Resolve reads back exactly this one-dot form.
          if (!ref || ref->Name().empty()) continue;
          v.Kind = TFormValueKind::Ident;
          if (ref == FRoot || ref->Owner() == FRoot || !ref->Owner() || ref->Owner()->Name().empty())
            v.Str = ref->Name();
          else
            v.Str = ref->Owner()->Name() + "." + ref->Name();
          break;
        }
        case tkClass:
          break;
      }
      out.push_back(std::move(fp));
    }
    // Custom properties are added after the published ones, with the same prefix and into the same
    // output list.
    TWriter w;
    w.FRoot = FRoot;
    w.FPrefix = prefix;
    w.FOut = &out;
    obj->DefineProperties(w);
  }

  TComponent* FRoot;
};

std::string ComponentToText(TComponent* Root) {
  if (!Root) throw EWriteError("No component to write");
  TFormWriterImpl w(Root);
  return FormatFormText(w.WriteComponent(Root));
}

// ---------------------------------------------------------------------------------------------
// Reading

class TFormApplier {
 public:
  TFormApplier(TComponent* root, const TFormReadLimits& limits) : FRoot(root), FLimits(limits) {}

  // Reads the tree into FRoot; on error the components created here are freed and the error passes on.
  void Apply(const TFormObject& node) {
    try {
      // A differing name in the text renames the root. A naming error is rethrown as EReadError
      // carrying the node's line.
      if (!node.Name.empty() && node.Name != FRoot->Name()) {
        try {
          FRoot->SetName(node.Name);
        } catch (const Exception& e) {
          throw EReadError(e.Message(), node.Line);
        }
      }
      ReadBody(node, FRoot);
      // Fixups are resolved only after the whole tree has been read, so a reference may name a
      // component that appears later in the text.
      ResolveFixups();
    } catch (...) {
      // Created components are freed newest first. Each is dropped from FLoaded before it is
      // deleted, so the flag reset below never touches a freed object. Components that already
      // existed only have their flags cleared, and Loaded is not called.
      for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) {
        FLoaded.erase(std::remove(FLoaded.begin(), FLoaded.end(), *it), FLoaded.end());
        delete *it;
      }
      for (TComponent* c : FLoaded) {
        TComponentStateAccess::Set(c, csReading, false);
        TComponentStateAccess::Set(c, csLoading, false);
      }
      throw;
    }
    // On success, csReading is cleared on every component before any Loaded runs, and Loaded then
    // runs in the order the bodies were read.
    for (TComponent* c : FLoaded) TComponentStateAccess::Set(c, csReading, false);
    for (TComponent* c : FLoaded) c->Loaded();
  }

 private:
  // A component reference waiting to be set: the target object, its property, the name from the
  // text and the line used in errors.
  struct TFixup {
    TObject* Instance;
    const TPropInfo* Prop;
    std::string Name;
    int Line;
  };

  void ReadBody(const TFormObject& node, TComponent* comp) {
    // The same component reached twice, for example two nodes with one name, is rejected. The
    // component goes into FLoaded before its properties are read, so a failure part way still
    // resets its flags. Properties are read before children.
    if (!FRead.insert(comp).second) throw EReadError("Duplicate component name " + node.Name, node.Line);
    TComponentStateAccess::Set(comp, csLoading, true);
    TComponentStateAccess::Set(comp, csReading, true);
    FLoaded.push_back(comp);
    for (const TFormProp& p : node.Props) ReadProperty(comp, p, 0);
    for (const TFormObject& child : node.Children) ReadChild(child, comp);
  }

  void ReadChild(const TFormObject& node, TComponent* parent) {
    TClass cls = GetClass(node.ClassName);
    if (!cls) throw EReadError("Class " + node.ClassName + " not found", node.Line);
    if (!cls->InheritsFrom(TComponent::StaticClass()))
      throw EReadError("Class " + node.ClassName + " is not a component class", node.Line);
    TComponent* comp = nullptr;
    // An existing component of the root with this name is reused, provided its class is
    // compatible. Otherwise a new one is created, owned by FRoot.
    if (!node.Name.empty()) comp = FRoot->FindComponent(node.Name);
    if (comp) {
      if (!comp->InheritsFrom(cls))
        throw EReadError("Component " + node.Name + " is a " + comp->ClassName() + ", not a " + node.ClassName, node.Line);
    } else {
      if (!cls->CreateComponent) throw EReadError("Class " + node.ClassName + " cannot be created", node.Line);
      try {
        comp = cls->CreateComponent(FRoot);
        // Recorded straight after creation and before SetName, so a naming failure still frees it.
        FCreated.push_back(comp);
        comp->SetName(node.Name);
      } catch (const EReadError&) {
        throw;
      } catch (const std::exception& e) {
        throw EReadError(e.what(), node.Line);
      }
    }
    try {
      comp->SetParentComponent(parent);
    } catch (const EReadError&) {
      throw;
    } catch (const std::exception& e) {
      throw EReadError(e.what(), node.Line);
    }
    ReadBody(node, comp);
  }

  // "Font.Style" gives ["Font","Style"] and a name without a dot gives one part. Empty parts are
  // kept: "a..b" gives ["a","","b"].
  static std::vector<std::string> SplitPath(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t s = 0;
    for (;;) {
      std::size_t d = name.find('.', s);
      parts.push_back(name.substr(s, d == std::string::npos ? std::string::npos : d - s));
      if (d == std::string::npos) break;
      s = d + 1;
    }
    return parts;
  }

  void ReadProperty(TPersistent* obj, const TFormProp& p, int depth) {
    try {
      ReadPropertyInner(obj, p, depth);
    } catch (const EReadError& e) {
      // An error that already has a line passes on unchanged. Otherwise the property's name and
      // line are added, and out-of-memory and other standard exceptions are reported the same way.
      if (e.Line() > 0) throw;
      throw EReadError("Error reading " + p.Name + ": " + e.Message(), p.Line);
    } catch (const std::bad_alloc&) {
      throw EReadError("Error reading " + p.Name + ": out of memory", p.Line);
    } catch (const std::exception& e) {
      throw EReadError("Error reading " + p.Name + ": " + e.what(), p.Line);
    }
  }

  void ReadPropertyInner(TPersistent* obj, const TFormProp& p, int depth) {
    // depth grows by one for each collection level, and FLimits.MaxDepth bounds it.
    if (depth > FLimits.MaxDepth) throw EReadError("Nesting too deep", p.Line);
    std::vector<std::string> parts = SplitPath(p.Name);
    TPersistent* cur = obj;
    // Every part but the last must name a plain persistent sub-object. Collections and components
    // cannot be walked into.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      const TPropInfo* pi = GetPropInfo(cur, parts[i]);
      if (!pi) throw EReadError("Property " + parts[i] + " does not exist in " + cur->ClassName(), p.Line);
      TObject* sub = pi->Kind == tkClass ? pi->GetObj(cur) : nullptr;
      auto* per = dynamic_cast<TPersistent*>(sub);
      if (!per || dynamic_cast<TCollection*>(per) || dynamic_cast<TComponent*>(per))
        throw EReadError("Property " + parts[i] + " of " + cur->ClassName() + " has no sub-properties", p.Line);
      cur = per;
    }
    const std::string& last = parts.back();
    const TPropInfo* pi = GetPropInfo(cur, last);
    if (pi) {
      SetValue(cur, *pi, p, depth);
      return;
    }
    // A name that is not published is offered to the object's DefineProperties through a TReader.
    // If no custom property claims it, the read fails.
    TReader r;
    r.FRoot = FRoot;
    r.FPropName = last;
    r.FValue = &p.Value;
    r.FLine = p.Line;
    cur->DefineProperties(r);
    if (!r.FFound) throw EReadError("Property " + p.Name + " does not exist in " + cur->ClassName(), p.Line);
  }

  [[noreturn]] void WrongKind(const TFormProp& p, const char* expected) {
    throw EReadError("Invalid value for property " + p.Name + ": " + expected + " expected, found " +
                         KindName(p.Value.Kind),
                     p.Value.Line ? p.Value.Line : p.Line);
  }

  // Each case checks the value kind first, then the value itself, then that a setter exists, and
  // only then assigns.
  void SetValue(TPersistent* obj, const TPropInfo& pi, const TFormProp& p, int depth) {
    const TFormValue& v = p.Value;
    switch (pi.Kind) {
      case tkInteger: {
        std::int64_t n = v.Int;
        // An identifier is accepted only when FromIdent is present, and it converts into n. Either
        // way, n must then lie within MinValue..MaxValue inclusive.
        if (v.Kind == TFormValueKind::Ident && pi.FromIdent) {
          if (!pi.FromIdent(v.Str, n)) throw EReadError("Invalid value " + v.Str + " for property " + p.Name, v.Line);
        } else if (v.Kind != TFormValueKind::Integer) {
          WrongKind(p, "an integer");
        }
        if (n < pi.MinValue || n > pi.MaxValue)
          throw EReadError("Value " + std::to_string(n) + " out of range for property " + p.Name, v.Line);
        if (!pi.SetOrd) throw EReadError("Property " + p.Name + " is read-only", p.Line);
        pi.SetOrd(obj, n);
        return;
      }
      case tkBool: {
        if (v.Kind != TFormValueKind::Ident) WrongKind(p, "True or False");
        int b = SameText(v.Str, "True") ? 1 : SameText(v.Str, "False") ? 0 : -1;
        if (b < 0) throw EReadError("Invalid value " + v.Str + " for Boolean property " + p.Name, v.Line);
        if (!pi.SetOrd) throw EReadError("Property " + p.Name + " is read-only", p.Line);
        pi.SetOrd(obj, b);
        return;
      }
      case tkEnumeration: {
        if (v.Kind != TFormValueKind::Ident) WrongKind(p, "an enumeration value");
        int e = GetEnumValue(pi.Enum, v.Str);
        if (e < 0) throw EReadError("Invalid value " + v.Str + " for property " + p.Name, v.Line);
        if (!pi.SetOrd) throw EReadError("Property " + p.Name + " is read-only", p.Line);
        pi.SetOrd(obj, e);
        return;
      }
      case tkSet: {
        if (v.Kind != TFormValueKind::Set) WrongKind(p, "a set");
        std::uint64_t mask = 0;
        // Element names are OR-ed into a 64-bit mask, so a repeated name adds nothing and an empty
        // set gives 0. An ordinal of 64 or more cannot fit and is rejected.
        for (const std::string& n : v.SetItems) {
          int e = GetEnumValue(pi.Enum, n);
          if (e < 0 || e >= 64) throw EReadError("Invalid set element " + n + " for property " + p.Name, v.Line);
          mask |= std::uint64_t(1) << e;
        }
        if (!pi.SetOrd) throw EReadError("Property " + p.Name + " is read-only", p.Line);
        pi.SetOrd(obj, std::int64_t(mask));
        return;
      }
      case tkColor: {
        TColor c = 0;
        if (v.Kind == TFormValueKind::Integer) {
          // Integers in the signed 32-bit range are used as they are. Those from 2147483648 up to
          // 0xFFFFFFFF go through uint32, which accepts colours written as unsigned. Anything
          // larger or smaller is rejected.
          if (v.Int >= INT32_MIN && v.Int <= INT32_MAX)
            c = TColor(v.Int);
          else if (v.Int > INT32_MAX && v.Int <= 0xFFFFFFFFll)
            c = TColor(std::uint32_t(v.Int));
          else
            throw EReadError("Colour value out of range for property " + p.Name, v.Line);
        } else if (v.Kind == TFormValueKind::Ident) {
          if (!IdentToColor(v.Str, c)) throw EReadError("Invalid colour " + v.Str + " for property " + p.Name, v.Line);
        } else {
          WrongKind(p, "a colour");
        }
        if (!pi.SetOrd) throw EReadError("Property " + p.Name + " is read-only", p.Line);
        pi.SetOrd(obj, c);
        return;
      }
      case tkString:
        if (v.Kind != TFormValueKind::String) WrongKind(p, "a string");
        if (!pi.SetStr) throw EReadError("Property " + p.Name + " is read-only", p.Line);
        pi.SetStr(obj, v.Str);
        return;
      case tkFloat:
        if (v.Kind == TFormValueKind::Float) {
          if (!pi.SetFloat) throw EReadError("Property " + p.Name + " is read-only", p.Line);
          pi.SetFloat(obj, v.Float);
        } else if (v.Kind == TFormValueKind::Integer) {
          if (!pi.SetFloat) throw EReadError("Property " + p.Name + " is read-only", p.Line);
          pi.SetFloat(obj, double(v.Int));
        } else {
          WrongKind(p, "a number");
        }
        return;
      case tkComponent:
        if (v.Kind != TFormValueKind::Ident) WrongKind(p, "a component name");
        if (!pi.SetObj) throw EReadError("Property " + p.Name + " is read-only", p.Line);
        // "nil", in any case, clears the reference at once. Any other name becomes a fixup, since
        // its target may not exist yet.
        if (SameText(v.Str, "nil"))
          pi.SetObj(obj, nullptr);
        else
          FFixups.push_back({obj, &pi, v.Str, v.Line});
        return;
      case tkClass: {
        auto* coll = dynamic_cast<TCollection*>(pi.GetObj(obj));
        // Only collections can take a value. Other sub-objects are reached through dotted names.
        if (!coll) throw EReadError("Property " + p.Name + " cannot be assigned a value; set its sub-properties", p.Line);
        if (v.Kind != TFormValueKind::Collection) WrongKind(p, "a collection");
        ReadCollection(coll, p, depth);
        return;
      }
    }
  }

  void ReadCollection(TCollection* coll, const TFormProp& p, int depth) {
    const TFormValue& v = p.Value;
    // The item count is checked before the collection is touched.
    if (std::int64_t(v.Items.size()) > FLimits.MaxItems) throw EReadError("Too many collection items", v.Line);
    // BeginUpdate is matched by EndUpdate on both the normal and the exception path. Clear means
    // the text replaces all existing items.
    coll->BeginUpdate();
    try {
      coll->Clear();
      for (const TFormItem& item : v.Items) {
        TCollectionItem* it = nullptr;
        try {
          it = coll->Add();
        } catch (const std::exception& e) {
          throw EReadError(std::string("Cannot create a collection item: ") + e.what(), item.Line);
        }
        for (const TFormProp& ip : item.Props) ReadProperty(it, ip, depth + 1);
      }
    } catch (...) {
      coll->EndUpdate();
      throw;
    }
    coll->EndUpdate();
  }

  // A plain name matches the root itself (case-insensitive) or a component the root owns.
  // "Owner.Name" looks up the owner as the root or one of its components, then searches that
  // owner's components. Names with more than one dot give null.
  TComponent* Resolve(const std::string& name) const {
    std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
      if (SameText(name, FRoot->Name())) return FRoot;
      return FRoot->FindComponent(name);
    }
    std::string owner = name.substr(0, dot), rest = name.substr(dot + 1);
    if (rest.find('.') != std::string::npos) return nullptr;
    if (SameText(owner, FRoot->Name())) return FRoot->FindComponent(rest);
    if (TComponent* o = FRoot->FindComponent(owner)) return o->FindComponent(rest);
    return nullptr;
  }

  void ResolveFixups() {
    for (const TFixup& f : FFixups) {
      TComponent* c = Resolve(f.Name);
      if (!c) throw EReadError("Invalid component reference " + f.Name + " in property " + f.Prop->Name, f.Line);
      // When the property declares a class, the found component must inherit from it.
      if (f.Prop->PropClass() && !c->InheritsFrom(f.Prop->PropClass()))
        throw EReadError("Component " + f.Name + " is not a " + f.Prop->PropClass()->Name, f.Line);
      try {
        f.Prop->SetObj(f.Instance, c);
      } catch (const EReadError&) {
        throw;
      } catch (const std::exception& e) {
        throw EReadError("Error reading " + f.Prop->Name + ": " + e.what(), f.Line);
      }
    }
  }

  TComponent* FRoot;
  const TFormReadLimits& FLimits;
  // Components that this apply created, which are deleted if it fails.
  std::vector<TComponent*> FCreated;
  // Every component whose body was read, in reading order. These get their flags reset and Loaded
  // called.
  std::vector<TComponent*> FLoaded;
  // Guards against reading the same component twice.
  std::set<TComponent*> FRead;
  std::vector<TFixup> FFixups;
};

namespace {

void CheckRootClass(const TFormObject& node, TComponent* instance) {
  // The text's class must name the instance's class or any of its ancestors (case-insensitive), so
  // TForm text can load into a class derived from TForm.
  for (TClass c = instance->ClassType(); c; c = c->Parent)
    if (SameText(c->Name, node.ClassName)) return;
  throw EReadError("Cannot read a " + node.ClassName + " into a " + instance->ClassName(), node.Line);
}

}  // namespace

void ReadComponentFromText(const std::string& Text, TComponent* Instance, const TFormReadLimits& Limits) {
  if (!Instance) throw EReadError("No component to read into");
  TFormObject node = ParseFormText(Text, Limits);
  CheckRootClass(node, Instance);
  // A dry run into a fresh instance of the same class finds the errors that only the setters and
  // binary readers detect, so that the real instance is only touched by text that reads cleanly.
  if (TClass cls = Instance->ClassType(); cls->CreateComponent) {
    // The scratch instance has no owner and is deleted whether the dry run succeeds or fails.
    // Classes without a factory skip the dry run.
    TComponent* scratch = cls->CreateComponent(nullptr);
    try {
      TFormApplier(scratch, Limits).Apply(node);
    } catch (...) {
      delete scratch;
      throw;
    }
    delete scratch;
  }
  TFormApplier(Instance, Limits).Apply(node);
}

TComponent* CreateComponentFromText(const std::string& Text, TComponent* Owner, const TFormReadLimits& Limits) {
  TFormObject node = ParseFormText(Text, Limits);
  TClass cls = GetClass(node.ClassName);
  if (!cls) throw EReadError("Class " + node.ClassName + " not found", node.Line);
  if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CreateComponent)
    throw EReadError("Class " + node.ClassName + " cannot be created", node.Line);
  // Created without an owner and inserted into Owner only after a successful read, so a failed
  // read deletes a component that no owner ever held.
  TComponent* c = cls->CreateComponent(nullptr);
  try {
    TFormApplier(c, Limits).Apply(node);
    if (Owner) Owner->InsertComponent(c);
  } catch (const EReadError&) {
    delete c;
    throw;
  } catch (const std::exception& e) {
    delete c;
    throw EReadError(e.what(), node.Line);
  }
  // A data module's DoCreate runs only after it has been fully read and, if an owner was given,
  // inserted.
  if (auto* dm = dynamic_cast<TDataModule*>(c)) dm->DoCreate();
  return c;
}

void WriteComponentResFile(const std::string& FileName, TComponent* Instance) {
  std::string text = ComponentToText(Instance);
  // fmCreate is used, so the file receives only the new form text.
  TFileStream fs(FileName, fmCreate);
  fs.WriteBuffer(text.data(), std::int64_t(text.size()));
}

void ReadComponentResFile(const std::string& FileName, TComponent* Instance) {
  TFileStream fs(FileName, fmOpenRead);
  std::int64_t size = fs.Size();
  // The size is checked against the default text limit before the buffer is allocated, so an
  // oversized file is rejected without being read.
  if (size > TFormReadLimits().MaxTextSize) throw EReadError("File too large: " + FileName);
  std::string text(std::size_t(size), '\0');
  fs.ReadBuffer(text.data(), size);
  ReadComponentFromText(text, Instance);
}

std::string NormalizeFormText(const std::string& Text, const TFormReadLimits& Limits) {
  // Parsing and then formatting gives the canonical text layout without touching any component.
  return FormatFormText(ParseFormText(Text, Limits));
}
