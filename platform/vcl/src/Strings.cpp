/*
 * Implements string lists. TStrings holds the list algorithms (search, name=value access, text and
 * delimited formats, streaming, assignment), written only against virtual primitives such as Get,
 * Insert, Delete, Clear and Count. TStringList supplies those primitives over a vector of string
 * and object pairs. It adds a sorted mode searched by a binary Find, a duplicates policy, optional
 * ownership of the attached objects, and OnChanging/OnChange callbacks. Bulk operations wrap their
 * work in BeginUpdate/EndUpdate, whose nesting count holds back the callbacks until the outermost
 * EndUpdate; every such wrapper rebalances the count before rethrowing.
 */
#include <algorithm>

#include "vcl/Classes.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

TClass TStrings::StaticClass() {
  static const TClass c = TClassBuilder<TStrings>("TStrings", TPersistent::StaticClass()).Build();
  return c;
}

TClass TStringList::StaticClass() {
  static const TClass c = TClassBuilder<TStringList>("TStringList", TStrings::StaticClass()).Persistent().Build();
  return c;
}

// Formats Msg with Data and always throws, so callers use it as a bounds guard that never returns.
void TStrings::Error(const char* Msg, int Data) const { throw EStringListError(Format(Msg, Data)); }

// The generic replace is a delete followed by an insert that carries the old object over to the
// new string.
void TStrings::Put(int Index, const std::string& S) {
  TObject* obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
}

// The base class stores no objects: GetObject yields null and PutObject drops its argument.
TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

int TStrings::Add(const std::string& S) {
  int i = Count();
  Insert(i, S);
  return i;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  int i = Add(S);
  PutObject(i, AObject);
  return i;
}

void TStrings::AddStrings(const TStrings& Strings) {
  // One update bracket around the loop gives a single change notification for the whole batch. The
  // objects are attached along with the strings.
  BeginUpdate();
  try {
    for (int i = 0; i < Strings.Count(); ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Exchange(int Index1, int Index2) {
  BeginUpdate();
  try {
    std::string s1 = Get(Index1), s2 = Get(Index2);
    TObject* o1 = GetObject(Index1);
    TObject* o2 = GetObject(Index2);
    // Put runs before PutObject because the generic Put reinserts the old object. The two
    // PutObject calls then swap the objects into place.
    Put(Index1, s2);
    Put(Index2, s1);
    PutObject(Index1, o2);
    PutObject(Index2, o1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  try {
    std::string s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    // The slot is nulled before Delete, so a list that deletes owned objects on Delete does not
    // destroy the object that is reinserted below.
    PutObject(CurIndex, nullptr);
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int TStrings::IndexOf(const std::string& S) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i) {
    std::string s = Get(i);
    // The name is the text before the first separator, and lines without a separator never match.
    // For "a=b=c" the name is "a" and the value is "b=c".
    std::size_t p = s.find(FNameValueSeparator);
    if (p != std::string::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(TObject* AObject) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

bool TStrings::Equals(const TStrings& Strings) const {
  if (Count() != Strings.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != Strings.Get(i)) return false;
  return true;
}

std::string TStrings::Names(int Index) const {
  std::string s = Get(Index);
  std::size_t p = s.find(FNameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStrings::ValueFromIndex(int Index) const {
  std::string s = Get(Index);
  std::size_t p = s.find(FNameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(int Index, const std::string& Value) {
  // An empty value removes the whole line. For a line with no separator, Names gives "", so the
  // line becomes "=Value".
  if (Value.empty()) {
    Delete(Index);
    return;
  }
  Put(Index, Names(Index) + FNameValueSeparator + Value);
}

std::string TStrings::Values(const std::string& Name) const {
  int i = IndexOfName(Name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValues(const std::string& Name, const std::string& Value) {
  int i = IndexOfName(Name);
  // An empty value deletes the entry if it exists. Otherwise an existing entry is replaced in
  // place and a new one is appended.
  if (Value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  if (i < 0)
    Add(Name + FNameValueSeparator + Value);
  else
    Put(i, Name + FNameValueSeparator + Value);
}

std::string TStrings::Text() const {
  std::string r;
  // Every line, the last included, is followed by FLineBreak; an empty list gives "".
  for (int i = 0; i < Count(); ++i) r += Get(i) + FLineBreak;
  return r;
}

void TStrings::SetText(const std::string& Value) {
  BeginUpdate();
  try {
    Clear();
    std::size_t p = 0;
    while (p < Value.size()) {
      // Splits on CR, LF or CRLF, with a CRLF pair counted as a single break. "a\r\nb\n\nc" gives
      // "a", "b", "", "c". A trailing break adds no empty line, so "a\n" gives only "a".
      std::size_t e = Value.find_first_of("\r\n", p);
      if (e == std::string::npos) {
        Add(Value.substr(p));
        break;
      }
      Add(Value.substr(p, e - p));
      p = e + 1;
      if (Value[e] == '\r' && p < Value.size() && Value[p] == '\n') ++p;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStrings::DelimitedText() const {
  int n = Count();
  // A lone empty string becomes two quote characters, so it reads back as one item and not as an
  // empty list.
  if (n == 1 && Get(0).empty()) return std::string(2, FQuoteChar);
  std::string r;
  for (int i = 0; i < n; ++i) {
    std::string s = Get(i);
    bool quote = false;
    for (char c : s) {
      if (c == '\0' ) break;
      // An item is quoted if it holds the quote character or the delimiter, or, in non-strict
      // mode, any byte from 1 to space. Scanning stops at the first NUL byte.
      if (c == FQuoteChar || c == FDelimiter || (!FStrictDelimiter && (unsigned char)c <= ' ')) {
        quote = true;
        break;
      }
    }
    if (quote) s = AnsiQuotedStr(s, FQuoteChar);
    if (i) r += FDelimiter;
    r += s;
  }
  return r;
}

void TStrings::SetDelimitedText(const std::string& Value) {
  BeginUpdate();
  try {
    Clear();
    const std::size_t n = Value.size();
    auto at = [&](std::size_t i) -> unsigned char { return i < n ? (unsigned char)Value[i] : 0; };
    auto blank = [&](std::size_t i) { return i < n && at(i) >= 1 && at(i) <= ' '; };
    std::size_t p = 0;
    // In non-strict mode, bytes 1 to space around items are skipped, and they also end an unquoted
    // item. Strict mode splits only at the delimiter, so "a b,c" gives "a b" and "c".
    if (!FStrictDelimiter)
      while (blank(p)) ++p;
    while (p < n) {
      std::string s;
      if (Value[p] == FQuoteChar) {
        // The loop relies on AnsiExtractQuotedStr moving p past the quoted text it returns.
        s = AnsiExtractQuotedStr(Value, p, FQuoteChar);
      } else {
        std::size_t start = p;
        while (p < n && (FStrictDelimiter || at(p) > ' ') && Value[p] != FDelimiter) ++p;
        s = Value.substr(start, p - start);
      }
      Add(s);
      if (!FStrictDelimiter)
        while (blank(p)) ++p;
      if (p < n && Value[p] == FDelimiter) {
        // A delimiter at the very end adds one empty item, since the loop stops right after it:
        // "a,b," gives "a", "b", "".
        if (p + 1 == n) Add(std::string());
        do {
          ++p;
        } while (!FStrictDelimiter && blank(p));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStrings::CommaText() const {
  // Temporarily switches to comma, double quote and non-strict mode through const_cast, then puts
  // the caller's settings back.
  auto* self = const_cast<TStrings*>(this);
  char d = FDelimiter, q = FQuoteChar;
  bool strict = FStrictDelimiter;
  self->FDelimiter = ',';
  self->FQuoteChar = '"';
  self->FStrictDelimiter = false;
  std::string r = DelimitedText();
  self->FDelimiter = d;
  self->FQuoteChar = q;
  self->FStrictDelimiter = strict;
  return r;
}

void TStrings::SetCommaText(const std::string& Value) {
  // Same temporary switch as CommaText, but the caller's settings are restored on both the normal
  // path and the exception path.
  char d = FDelimiter, q = FQuoteChar;
  bool strict = FStrictDelimiter;
  FDelimiter = ',';
  FQuoteChar = '"';
  FStrictDelimiter = false;
  try {
    SetDelimitedText(Value);
  } catch (...) {
    FDelimiter = d;
    FQuoteChar = q;
    FStrictDelimiter = strict;
    throw;
  }
  FDelimiter = d;
  FQuoteChar = q;
  FStrictDelimiter = strict;
}

void TStrings::BeginUpdate() {
  // SetUpdateState fires only on the outermost transitions, and an unmatched EndUpdate is ignored.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::LoadFromStream(TStream& Stream) {
  // Reads from the current position to the end, not from the start. A leading UTF-8 byte order
  // mark is dropped before the text is split into lines.
  std::int64_t size = Stream.Size() - Stream.Position();
  std::string s(std::size_t(std::max<std::int64_t>(size, 0)), '\0');
  if (size > 0) Stream.ReadBuffer(s.data(), size);
  if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
  SetText(s);
}

void TStrings::SaveToStream(TStream& Stream) const {
  std::string s = Text();
  Stream.WriteBuffer(s.data(), std::int64_t(s.size()));
}

void TStrings::LoadFromFile(const std::string& FileName) {
  TFileStream fs(FileName, fmOpenRead);
  LoadFromStream(fs);
}

void TStrings::SaveToFile(const std::string& FileName) const {
  TFileStream fs(FileName, fmCreate);
  SaveToStream(fs);
}

void TStrings::Assign(TPersistent* Source) {
  // Any other TPersistent source goes to the inherited Assign. A list assigned to itself is left
  // unchanged. Otherwise the formatting settings are copied first, then the strings together with
  // their objects.
  auto* src = dynamic_cast<TStrings*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  BeginUpdate();
  try {
    Clear();
    FDelimiter = src->FDelimiter;
    FQuoteChar = src->FQuoteChar;
    FNameValueSeparator = src->FNameValueSeparator;
    FStrictDelimiter = src->FStrictDelimiter;
    FLineBreak = src->FLineBreak;
    AddStrings(*src);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::DefineProperties(TFiler& Filer) {
  Filer.DefineProperty(
      "Strings",
      [this](TReader& r) {
        BeginUpdate();
        try {
          Clear();
          r.ReadListBegin();
          while (!r.EndOfList()) Add(r.ReadString());
          r.ReadListEnd();
        } catch (...) {
          EndUpdate();
          throw;
        }
        EndUpdate();
      },
      [this](TWriter& w) {
        w.WriteListBegin();
        for (int i = 0; i < Count(); ++i) w.WriteString(Get(i));
        w.WriteListEnd();
      },
      Count() > 0);
}

// This case-insensitive comparison is the default. TStringList overrides it to honour
// FCaseSensitive.
int TStrings::CompareStrings(const std::string& S1, const std::string& S2) const { return AnsiCompareText(S1, S2); }

// ---------------------------------------------------------------------------------------------
// TStringList

static const char* kListIndexError = "List index out of bounds (%d)";

TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  // When the list owns its objects, each one is deleted along with the list.
  if (FOwnsObjects)
    for (auto& i : FList) delete i.Obj;
}

std::string TStringList::Get(int Index) const {
  if (Index < 0 || Index >= Count()) Error(kListIndexError, Index);
  return FList[std::size_t(Index)].S;
}

void TStringList::Put(int Index, const std::string& S) {
  // Sorted lists reject Put, since a new string could break the order. This override keeps the
  // slot's object unchanged.
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  if (Index < 0 || Index >= Count()) Error(kListIndexError, Index);
  Changing();
  FList[std::size_t(Index)].S = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  if (Index < 0 || Index >= Count()) Error(kListIndexError, Index);
  return FList[std::size_t(Index)].Obj;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  if (Index < 0 || Index >= Count()) Error(kListIndexError, Index);
  Changing();
  TObject*& slot = FList[std::size_t(Index)].Obj;
  // The comparison keeps an owning list from deleting the very object it is being given again.
  if (FOwnsObjects && slot != AObject) delete slot;
  slot = AObject;
  Changed();
}

// Does no bounds check of its own. Insert validates the index, and AddObject passes either Count
// or Find's insertion point.
void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::Insert(int Index, const std::string& S) {
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  // Index equal to Count is allowed and appends.
  if (Index < 0 || Index > Count()) Error(kListIndexError, Index);
  InsertItem(Index, S, nullptr);
}

int TStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const std::string& S, TObject* AObject) {
  int index = Count();
  // An unsorted list appends. A sorted list inserts at Find's position, and with dupIgnore it
  // returns the existing index without storing AObject.
  if (FSorted && Find(S, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) throw EStringListError("String list does not allow duplicates");
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) Error(kListIndexError, Index);
  Changing();
  // The owned object is deleted only after its item has left the list.
  TObject* obj = FList[std::size_t(Index)].Obj;
  FList.erase(FList.begin() + Index);
  if (FOwnsObjects) delete obj;
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  std::vector<TStringItem> old;
  // Swapping into a local first leaves FList already empty while the owned objects are deleted.
  old.swap(FList);
  if (FOwnsObjects)
    for (auto& i : old) delete i.Obj;
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  if (Index1 < 0 || Index1 >= Count()) Error(kListIndexError, Index1);
  if (Index2 < 0 || Index2 >= Count()) Error(kListIndexError, Index2);
  Changing();
  // Strings and objects move together inside one notification pair.
  std::swap(FList[std::size_t(Index1)], FList[std::size_t(Index2)]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex < 0 || CurIndex >= Count()) Error(kListIndexError, CurIndex);
  if (NewIndex < 0 || NewIndex >= Count()) Error(kListIndexError, NewIndex);
  if (CurIndex == NewIndex) return;
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  Changing();
  TStringItem item = std::move(FList[std::size_t(CurIndex)]);
  // Erase-then-insert puts the item at NewIndex in the final order: moving 0 to 2 in [a,b,c,d]
  // gives [b,c,a,d].
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, std::move(item));
  Changed();
}

int TStringList::IndexOf(const std::string& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  int i = 0;
  // Sorted lists search with the binary Find in place of the linear scan.
  return Find(S, i) ? i : -1;
}

bool TStringList::Find(const std::string& S, int& Index) const {
  bool found = false;
  // Binary search over a list kept in CompareStrings order. When nothing matches, lo ends at the
  // insertion point: searching d in [a,c,e] gives Index 2.
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareStrings(FList[std::size_t(mid)].S, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With dupAccept the search keeps going left to the first equal item. Otherwise lo stays
        // at the matched item, which ends the loop.
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

void TStringList::Sort() {
  CustomSort([](TStringList* l, int a, int b) { return l->CompareStrings(l->FList[std::size_t(a)].S, l->FList[std::size_t(b)].S); });
}

void TStringList::CustomSort(const std::function<int(TStringList*, int, int)>& Compare) {
  if (FList.size() < 2) return;
  Changing();
  // Sort a permutation through the caller's index-based comparison, then apply it (stable).
  std::vector<int> order(FList.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(this, a, b) < 0; });
  std::vector<TStringItem> sorted;
  sorted.reserve(FList.size());
  for (int i : order) sorted.push_back(std::move(FList[std::size_t(i)]));
  FList.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // The list is sorted before the flag is set. Turning sorting off keeps the current order.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  // A change of case rule re-sorts a sorted list, so Find keeps seeing a valid order.
  if (FSorted) Sort();
}

int TStringList::CompareStrings(const std::string& S1, const std::string& S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TStringList*>(Source)) {
    if (src == this) return;
    BeginUpdate();
    try {
      Clear();
      // Sorting is off while copying, so items are appended in the source's order without Find or
      // duplicate checks. The source's flag is restored afterwards.
      FSorted = false;
      FCaseSensitive = src->FCaseSensitive;
      FDuplicates = src->FDuplicates;
      TStrings::Assign(Source);
      FSorted = src->FSorted;
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TStrings::Assign(Source);
}

void TStringList::SetUpdateState(bool Updating) {
  // BeginUpdate calls this before raising the count, and EndUpdate calls it after lowering the
  // count to zero. The zero-count test in Changing and Changed therefore lets one OnChanging and
  // one OnChange through per outermost batch.
  if (Updating)
    Changing();
  else
    Changed();
}

void TStringList::Changed() {
  // Held back while an update bracket is open; the closing EndUpdate reports the batch once.
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}
