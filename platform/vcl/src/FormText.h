// Syntax tree of the form-file text notation, its parser and its formatter (private to vcl).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/Streaming.h"

enum class TFormValueKind { Integer, Float, String, Ident, Set, List, Collection, Binary };

struct TFormItem {
  int Line = 0;
  std::vector<TFormProp> Props;
};

struct TFormValue {
  TFormValueKind Kind = TFormValueKind::Integer;
  int Line = 0;
  std::int64_t Int = 0;
  double Float = 0;
  std::string Str;  // String (UTF-8) or Ident
  std::vector<std::string> SetItems;
  std::vector<TFormValue> List;
  std::vector<TFormItem> Items;
  std::vector<std::uint8_t> Bytes;
};

struct TFormProp {
  std::string Name;  // may be dotted: Font.Name
  int Line = 0;
  TFormValue Value;
};

struct TFormObject {
  std::string Name;
  std::string ClassName;
  int Line = 0;
  std::vector<TFormProp> Props;
  std::vector<TFormObject> Children;
};

TFormObject ParseFormText(const std::string& Text, const TFormReadLimits& Limits);
std::string FormatFormText(const TFormObject& Root);
std::string FormatFloatValue(double Value);
