// Exceptions and small string, number and file helpers of the component library.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

// Base of every exception raised by the component library; Message() is the English text.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const { return FMessage; }
  void SetMessage(std::string message) { FMessage = std::move(message); }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

#define KX_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {             \
   public:                               \
    using Base::Base;                    \
  }

KX_DECLARE_EXCEPTION(EAbort, Exception);
KX_DECLARE_EXCEPTION(EConvertError, Exception);
KX_DECLARE_EXCEPTION(EListError, Exception);
KX_DECLARE_EXCEPTION(EStringListError, EListError);
KX_DECLARE_EXCEPTION(EComponentError, Exception);
KX_DECLARE_EXCEPTION(EInvalidOperation, Exception);
KX_DECLARE_EXCEPTION(EArgumentException, Exception);
KX_DECLARE_EXCEPTION(EStreamError, Exception);
KX_DECLARE_EXCEPTION(EFCreateError, EStreamError);
KX_DECLARE_EXCEPTION(EFOpenError, EStreamError);
KX_DECLARE_EXCEPTION(EFilerError, EStreamError);
KX_DECLARE_EXCEPTION(EWriteError, EFilerError);
KX_DECLARE_EXCEPTION(EClassNotFound, EFilerError);
KX_DECLARE_EXCEPTION(EPropertyError, Exception);

// Reading a stream or the form-file text failed. Line() is the 1-based line of the text the error
// belongs to, or 0 when the error is not tied to a line (a short read of a binary stream).
class EReadError : public EFilerError {
 public:
  explicit EReadError(std::string message, int line = 0);
  int Line() const { return FLine; }

 private:
  int FLine = 0;
};

// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string IntToStr(std::int64_t value);
std::string IntToHex(std::uint64_t value, int digits);
std::int64_t StrToInt64(const std::string& s);  // decimal or $hex; EConvertError otherwise
int StrToInt(const std::string& s);             // as StrToInt64, range-checked to 32 bits
int StrToIntDef(const std::string& s, int def);
bool TryStrToInt64(const std::string& s, std::int64_t& value);
bool TryStrToInt(const std::string& s, int& value);
// Shortest text that reads back to the same double ('.' as decimal separator).
std::string FloatToStr(double value);
double StrToFloat(const std::string& s);
bool TryStrToFloat(const std::string& s, double& value);

std::string UpperCase(const std::string& s);  // ASCII letters only
std::string LowerCase(const std::string& s);
int CompareStr(const std::string& a, const std::string& b);   // byte order
int CompareText(const std::string& a, const std::string& b);  // ASCII case-insensitive
bool SameText(const std::string& a, const std::string& b);
// Unicode-aware, case-insensitive comparison of UTF-8 text (simple case folding, then code point order).
int AnsiCompareText(const std::string& a, const std::string& b);
int AnsiCompareStr(const std::string& a, const std::string& b);
bool AnsiSameText(const std::string& a, const std::string& b);
std::string AnsiUpperCase(const std::string& s);
std::string AnsiLowerCase(const std::string& s);
std::string Trim(const std::string& s);  // removes characters <= ' ' at both ends
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
std::string QuotedStr(const std::string& s);  // 'it''s'
std::string AnsiQuotedStr(const std::string& s, char quote);
// Reads a quoted string starting at s[pos] == quote; doubled quotes collapse; pos ends after the closing quote.
std::string AnsiExtractQuotedStr(const std::string& s, std::size_t& pos, char quote);
std::string AnsiDequotedStr(const std::string& s, char quote);
bool IsValidIdent(const std::string& ident, bool allowDots = false);

// UTF-8 helpers: code points of text (invalid bytes decode as U+FFFD), and the reverse.
std::vector<char32_t> Utf8ToCodePoints(const std::string& s);
std::string CodePointsToUtf8(const std::u32string& cps);
std::string CodePointToUtf8(char32_t cp);
std::size_t CodePointCount(const std::string& s);

std::string ExtractFileName(const std::string& path);
std::string ExtractFilePath(const std::string& path);  // with the trailing delimiter
std::string ExtractFileExt(const std::string& path);   // with the dot, "" when none
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool DeleteFile(const std::string& path);

template <class T>
void FreeAndNil(T*& p) {
  T* tmp = p;
  p = nullptr;
  delete tmp;
}
