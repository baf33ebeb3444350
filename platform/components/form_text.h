#pragma once
// The readable text form of stored components, as a tree, with its parser and printer.
//
//   object Form1: TForm1
//     Left = 203
//     Caption = 'Form1'            strings in single quotes, '' for a quote, #13 for a code
//     Font.Style = [fsBold]        sets
//     Items.Strings = (            lists of strings
//       'first'
//       'second')
//     Effect.StretchNormal = 0.75  nested objects by dotted path; floats always with '.'
//     OnCreate = FormCreate        identifiers: True/False, enumeration values, component
//                                  references and event handlers by name
//     Images = <                   collections of items
//       item
//         Bitmap32.Bitmap = {89504E47...}   binary values in hexadecimal
//       end>
//     object Child: TClass ... end
//   end
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct FormProperty;

struct FormItem {
  std::vector<FormProperty> Properties;
};

struct FormValue {
  enum class Kind { Integer, Float, String, Identifier, Set, Collection, Binary, List };
  Kind kind = Kind::Integer;
  std::int64_t Integer = 0;
  double Float = 0;
  std::string Text;                  // String, Identifier
  std::vector<std::string> Names;    // Set
  std::vector<FormItem> Items;       // Collection
  std::vector<std::uint8_t> Bytes;   // Binary
  std::vector<std::string> Strings;  // List

  static FormValue OfInteger(std::int64_t v);
  static FormValue OfFloat(double v);
  static FormValue OfString(std::string v);
  static FormValue OfIdentifier(std::string v);
  static FormValue OfSet(std::vector<std::string> names);
  static FormValue OfCollection(std::vector<FormItem> items);
  static FormValue OfBinary(std::vector<std::uint8_t> bytes);
  static FormValue OfList(std::vector<std::string> strings);
  friend bool operator==(const FormValue&, const FormValue&);
};

struct FormProperty {
  std::string Name;  // may be a dotted path
  FormValue Value;
  friend bool operator==(const FormProperty&, const FormProperty&) = default;
};

inline bool operator==(const FormItem& a, const FormItem& b) { return a.Properties == b.Properties; }

struct FormObject {
  std::string Name;
  std::string ClassName;
  std::vector<FormProperty> Properties;
  std::vector<FormObject> Children;
  friend bool operator==(const FormObject&, const FormObject&) = default;
};

// Objects, collections and their items nested deeper than this are a read error: stored
// forms come from outside and must not exhaust the stack.
inline constexpr int kMaxFormNesting = 64;

// Throws EReadError with the line number on malformed text.
FormObject ParseFormText(const std::string& text);
std::string PrintFormText(const FormObject& object);

}  // namespace platform
