// Component streaming in the form-file text notation:
//
//   object Name: TClass
//     Caption = 'It''s '#13#10'done'
//     Font.Style = [fsBold]
//     Lines.Strings = (
//       'one'
//       'two')
//     Bitmaps = <
//       item
//         ResID = 'A'
//       end>
//     Bitmap.Data = {
//       0102...}
//     object Child: TChildClass
//     end
//   end
//
// The writer emits exactly this layout (two spaces per level, binary data at 64 hex digits a
// line, strings longer than 64 characters split into '...' + lines). The reader is token based
// and safe on outside input: only registered classes and known properties are accepted, values
// are checked against the property's kind and range, sizes and counts against TFormReadLimits,
// and any error raises EReadError naming the line, with the target left as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Classes.h"

struct TFormValue;
struct TFormProp;

class TReader;
class TWriter;

// Lets a class store properties beyond its published ones (TPersistent::DefineProperties).
class TFiler {
 public:
  using TReaderProc = std::function<void(TReader&)>;
  using TWriterProc = std::function<void(TWriter&)>;
  using TStreamProc = std::function<void(TStream&)>;
  virtual ~TFiler() = default;
  // A value property read and written through TReader/TWriter calls; written only when HasData.
  virtual void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  // A binary property: ReadData gets a stream over the stored bytes, WriteData writes them.
  virtual void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;
  TComponent* Root() const { return FRoot; }

 protected:
  TComponent* FRoot = nullptr;
};

class TReader : public TFiler {
 public:
  void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;
  // Value reading; EReadError when the stored value has another kind or is out of range.
  std::int64_t ReadInteger(std::int64_t Min = INT32_MIN, std::int64_t Max = INT32_MAX);
  bool ReadBoolean();
  double ReadFloat();
  std::string ReadString();
  std::string ReadIdent();
  void ReadListBegin();
  bool EndOfList() const;
  void ReadListEnd();
  int Line() const { return FLine; }

 private:
  friend class TFormApplier;
  TReader() = default;
  const TFormValue& Next();

  std::string FPropName;
  const TFormValue* FValue = nullptr;
  bool FConsumed = false;
  bool FFound = false;
  int FLine = 0;
  std::int64_t FMaxBinary = 0;
  std::vector<std::pair<const TFormValue*, std::size_t>> FStack;
};

class TWriter : public TFiler {
 public:
  void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;
  void WriteInteger(std::int64_t Value);
  void WriteBoolean(bool Value);
  void WriteFloat(double Value);
  void WriteString(const std::string& Value);
  void WriteIdent(const std::string& Ident);
  void WriteListBegin();
  void WriteListEnd();

 private:
  friend class TFormWriterImpl;
  TWriter() = default;
  TFormValue& Slot();

  std::string FPrefix;
  std::vector<TFormProp>* FOut = nullptr;
  TFormValue* FCurrent = nullptr;  // the value being written, while inside a WriteData call
  bool FWritten = false;
  std::vector<TFormValue*> FStack;
};

struct TFormReadLimits {
  int MaxDepth = 48;                                  // nested objects, items, lists and sub-objects
  std::int64_t MaxBinarySize = std::int64_t(1) << 28;  // bytes in one binary property
  std::int64_t MaxItems = std::int64_t(1) << 20;       // items of one collection or list
  std::int64_t MaxTextSize = std::int64_t(1) << 30;    // bytes of input text
};

// The text form of Root and of the components it writes as children (GetChildren).
std::string ComponentToText(TComponent* Root);
// Reads Text into an existing Instance: its class must be the block's class or a descendant;
// child blocks read into the owned component of that name or create a registered class owned by
// Instance; collections are replaced; Loaded is called on every component read.
void ReadComponentFromText(const std::string& Text, TComponent* Instance,
                           const TFormReadLimits& Limits = TFormReadLimits());
// Creates the registered class named by the text's outer block, owned by Owner, and reads it.
// A data module gets DoCreate afterwards. Nothing is left behind on error.
TComponent* CreateComponentFromText(const std::string& Text, TComponent* Owner,
                                    const TFormReadLimits& Limits = TFormReadLimits());
void WriteComponentResFile(const std::string& FileName, TComponent* Instance);
void ReadComponentResFile(const std::string& FileName, TComponent* Instance);
// Parses and re-emits text in the canonical layout without creating anything (syntax check).
std::string NormalizeFormText(const std::string& Text, const TFormReadLimits& Limits = TFormReadLimits());
