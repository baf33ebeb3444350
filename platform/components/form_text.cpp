/*
 * Converts between form text and a tree of FormObject, FormProperty and FormValue. The Parser is a
 * recursive descent over one string with a single position: objects hold properties and child
 * objects, and the first character of a value decides which routine reads it. Errors go through
 * Fail, which adds the current line, so code that steps over a newline has to count it. The
 * printing functions walk the tree the same way and choose a notation that keeps the kind of the
 * value, such as a decimal point on whole floats.
 */
#include "platform/components/form_text.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

#include "platform/runtime/errors.h"

namespace platform {

// Like the other factories, sets the kind and the one field that belongs to it; the remaining
// fields keep their defaults.
FormValue FormValue::OfInteger(std::int64_t v) {
  FormValue f;
  f.kind = Kind::Integer;
  f.Integer = v;
  return f;
}
FormValue FormValue::OfFloat(double v) {
  FormValue f;
  f.kind = Kind::Float;
  f.Float = v;
  return f;
}
FormValue FormValue::OfString(std::string v) {
  FormValue f;
  f.kind = Kind::String;
  f.Text = std::move(v);
  return f;
}
FormValue FormValue::OfIdentifier(std::string v) {
  FormValue f;
  f.kind = Kind::Identifier;
  f.Text = std::move(v);
  return f;
}
FormValue FormValue::OfSet(std::vector<std::string> names) {
  FormValue f;
  f.kind = Kind::Set;
  f.Names = std::move(names);
  return f;
}
FormValue FormValue::OfCollection(std::vector<FormItem> items) {
  FormValue f;
  f.kind = Kind::Collection;
  f.Items = std::move(items);
  return f;
}
FormValue FormValue::OfBinary(std::vector<std::uint8_t> bytes) {
  FormValue f;
  f.kind = Kind::Binary;
  f.Bytes = std::move(bytes);
  return f;
}

FormValue FormValue::OfList(std::vector<std::string> strings) {
  FormValue f;
  f.kind = Kind::List;
  f.Strings = std::move(strings);
  return f;
}

// Values of different kinds are never equal, so Integer 1 differs from Float 1.0. Within a kind
// just the field in use is compared, and floats are compared exactly.
bool operator==(const FormValue& a, const FormValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case FormValue::Kind::Integer: return a.Integer == b.Integer;
    case FormValue::Kind::Float: return a.Float == b.Float;
    case FormValue::Kind::String:
    case FormValue::Kind::Identifier: return a.Text == b.Text;
    case FormValue::Kind::Set: return a.Names == b.Names;
    case FormValue::Kind::Collection: return a.Items == b.Items;
    case FormValue::Kind::Binary: return a.Bytes == b.Bytes;
    case FormValue::Kind::List: return a.Strings == b.Strings;
  }
  return false;
}

namespace {

// The cast matters here and below: the ctype functions are undefined for negative values, which a
// plain char can hold for bytes above 127.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// The dot counts as part of a name, so a path such as Font.Style is read as one word.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// Keeps a reference to the text, which must outlive the parser; ParseFormText uses it within a
// single expression. After Fail has thrown, the parser's state is not restored and it must not be
// used again.
class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}

  FormObject ParseRoot() {
    SkipBlanks();
    FormObject root = ParseObject();
    SkipBlanks();
    // Exactly one root object is allowed; blanks and // comments may follow it.
    if (pos_ != s_.size()) Fail("text after the last 'end'");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError("Invalid form text at line " + std::to_string(line_) + ": " + what);
  }

  // Skips white space and // comments. A comment stops in front of its newline, which the next
  // turn of the loop then counts.
  void SkipBlanks() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  bool AtEnd() const { return pos_ >= s_.size(); }
  // Yields a zero character at the end, so callers can compare against an expected character
  // without a bounds check of their own.
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }

  std::string Identifier() {
    SkipBlanks();
    if (!IsIdentStart(Peek())) Fail("name expected");
    const size_t start = pos_;
    while (!AtEnd() && IsIdentChar(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  void Expect(char c) {
    SkipBlanks();
    if (Peek() != c) Fail(std::string("'") + c + "' expected");
    ++pos_;
  }

  // Looks at the next word without taking it.
  std::string PeekWord() {
    SkipBlanks();
    // Works on a copy of the position, so the word stays in place for whichever routine handles
    // it.
    size_t p = pos_;
    while (p < s_.size() && IsIdentChar(s_[p])) ++p;
    return s_.substr(pos_, p - pos_);
  }

  // One level of objects or collections; the text decides how deep we recurse.
  class Level {
   public:
    explicit Level(Parser& p) : p_(p) {
      // Level 64 is still accepted and level 65 fails. ParseObject and ParseCollection share the
      // counter, so a collection inside the root object is level 2. When Fail throws here the
      // destructor does not run, which is harmless because the parse is over.
      if (++p_.depth_ > kMaxFormNesting) p_.Fail("nesting deeper than " + std::to_string(kMaxFormNesting) + " levels");
    }
    ~Level() { --p_.depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    Parser& p_;
  };

  // Reads from "object" through its matching "end". Properties and child objects may be mixed in
  // the text, but they go into separate lists, so their order relative to each other is not kept.
  FormObject ParseObject() {
    const Level level(*this);
    if (Identifier() != "object") Fail("'object' expected");
    FormObject obj;
    obj.Name = Identifier();
    Expect(':');
    obj.ClassName = Identifier();
    for (;;) {
      const std::string word = PeekWord();
      if (word.empty()) Fail("property, 'object' or 'end' expected");
      // Whole words are compared, with case, so a property called endPoint is not taken for the
      // end. The words "end" and "object" themselves cannot be property names here.
      if (word == "end") {
        Identifier();
        return obj;
      }
      if (word == "object") {
        obj.Children.push_back(ParseObject());
      } else {
        obj.Properties.push_back(ParseProperty());
      }
    }
  }

  FormProperty ParseProperty() {
    FormProperty p;
    p.Name = Identifier();
    Expect('=');
    // Remembers the name for BadNumber. Collections nest properties, so the outer name is put back
    // afterwards; the pointer refers to the local `p` and must not remain once this function
    // returns.
    const std::string* outer = std::exchange(property_, &p.Name);
    p.Value = ParseValue();
    property_ = outer;
    return p;
  }

  // The first character settles the kind. A leading '+' means a number here; as a joiner it is met
  // only inside ParseString.
  FormValue ParseValue() {
    SkipBlanks();
    const char c = Peek();
    if (c == '\'' || c == '#') return FormValue::OfString(ParseString());
    if (c == '[') return ParseSet();
    if (c == '<') return ParseCollection();
    if (c == '{') return ParseBinary();
    if (c == '(') return ParseList();
    if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c))) return ParseNumber();
    if (IsIdentStart(c)) return FormValue::OfIdentifier(Identifier());
    Fail("value expected");
  }

  // Quoted parts, #codes and '+' continuations, e.g. 'a'#13#10'b' + 'c'. In a list, blanks
  // separate the strings: parts join only when they touch or with a '+'.
  std::string ParseString(bool inList = false) {
    std::string out;
    bool started = false;
    for (;;) {
      // Tested before any blanks are skipped, since in a list this is what tells a further part
      // from a new string. For 'a' 'b'#9'c' the blank after 'a' ends the first string, while the
      // parts of b, tab, c touch and become the second.
      const bool touching = Peek() == '\'' || Peek() == '#';
      if (!touching) {
        SkipBlanks();
        if (inList && started && Peek() != '+') return out;
      }
      const char c = Peek();
      if (c == '\'') {
        ++pos_;
        for (;;) {
          // A string may not run over a line end; a newline has to be written as #10. This also
          // means no line is passed uncounted here.
          if (AtEnd() || s_[pos_] == '\n') Fail("unterminated string");
          const char ch = s_[pos_++];
          if (ch != '\'') {
            out += ch;
          } else if (Peek() == '\'') {
            // Two quotes in a row stand for one, so 'it''s' gives it's.
            out += '\'';
            ++pos_;
          } else {
            break;
          }
        }
      } else if (c == '#') {
        ++pos_;
        unsigned code = 0;
        // Takes as many digits as follow, so #1310 is the single code 1310 and fails, while #13#10
        // gives two characters. Signs are not accepted for an unsigned value.
        const auto res = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), code);
        if (res.ec != std::errc() || code > 255) Fail("character code expected");
        pos_ = static_cast<size_t>(res.ptr - s_.data());
        out += static_cast<char>(code);
      } else if (c == '+') {
        ++pos_;
        SkipBlanks();
        // A '+' must lead to another part, though blanks, comments and line breaks may come
        // between, which lets a long string span several lines.
        if (Peek() != '\'' && Peek() != '#') Fail("text expected after '+'");
        continue;
      } else {
        return out;
      }
      started = true;
    }
  }

  // First gathers the characters that could belong to a number, then lets from_chars judge them. A
  // dot or exponent makes it a Float, so 3 is an Integer while 3.0 and 3e2 are Floats.
  FormValue ParseNumber() {
    const size_t start = pos_;
    if (Peek() == '-' || Peek() == '+') ++pos_;
    bool isFloat = false;
    while (!AtEnd()) {
      const char c = s_[pos_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (c == '.' || c == 'e' || c == 'E') {
        isFloat = true;
        ++pos_;
        if ((c == 'e' || c == 'E') && (Peek() == '-' || Peek() == '+')) ++pos_;
      } else {
        break;
      }
    }
    std::string text = s_.substr(start, pos_ - start);
    // from_chars rejects a leading '+', so it is stepped over.
    const char* first = text.c_str() + (text[0] == '+' ? 1 : 0);
    const char* last = text.c_str() + text.size();
    if (isFloat) {
      double v = 0;
      const auto res = std::from_chars(first, last, v);
      // Requiring the whole text to be used catches input such as 1.2.3, where conversion stops at
      // the second dot. Values out of range are refused as well, not clamped.
      if (res.ec != std::errc() || res.ptr != last) BadNumber(text);
      return FormValue::OfFloat(v);
    }
    std::int64_t v = 0;
    const auto res = std::from_chars(first, last, v);
    if (res.ec != std::errc() || res.ptr != last) BadNumber(text);
    return FormValue::OfInteger(v);
  }

  // Accepts [] and names separated by commas. After a comma another name is required, so [a,] is
  // an error.
  FormValue ParseSet() {
    Expect('[');
    std::vector<std::string> names;
    SkipBlanks();
    if (Peek() == ']') {
      ++pos_;
      return FormValue::OfSet(names);
    }
    for (;;) {
      names.push_back(Identifier());
      SkipBlanks();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      Expect(']');
      return FormValue::OfSet(names);
    }
  }

  // Strings one after another, each possibly made of parts: ( 'a' 'b'#9'c' ).
  FormValue ParseList() {
    Expect('(');
    std::vector<std::string> strings;
    for (;;) {
      SkipBlanks();
      // An empty list () is valid and gives no strings.
      if (Peek() == ')') {
        ++pos_;
        return FormValue::OfList(std::move(strings));
      }
      if (Peek() != '\'' && Peek() != '#') Fail("text or ')' expected");
      strings.push_back(ParseString(true));
    }
  }

  [[noreturn]] void BadNumber(const std::string& text) const {
    Fail("bad number '" + text + "'" + (property_ ? " for " + *property_ : std::string()));
  }

  FormValue ParseCollection() {
    const Level level(*this);
    Expect('<');
    std::vector<FormItem> items;
    for (;;) {
      SkipBlanks();
      if (Peek() == '>') {
        ++pos_;
        return FormValue::OfCollection(std::move(items));
      }
      if (Identifier() != "item") Fail("'item' expected");
      FormItem item;
      // Reads the item's properties up to its "end". The check for an empty word gives a clear
      // error at the end of the text or at a stray symbol.
      while (PeekWord() != "end") {
        if (PeekWord().empty()) Fail("property or 'end' expected");
        item.Properties.push_back(ParseProperty());
      }
      Identifier();
      items.push_back(std::move(item));
    }
  }

  // Handles its own characters instead of calling SkipBlanks, so newlines are counted here and //
  // comments are not allowed between the braces.
  FormValue ParseBinary() {
    Expect('{');
    std::vector<std::uint8_t> bytes;
    // Holds the first digit of a pair, or -1 between pairs. For "89", high becomes 8, then 8 << 4
    // | 9 gives 137. A pair may be split by blanks or a line break.
    int high = -1;
    for (;;) {
      if (AtEnd()) Fail("unterminated binary value");
      const char c = s_[pos_++];
      if (c == '}') break;
      if (c == '\n') {
        ++line_;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') continue;
      int nibble;
      if (c >= '0' && c <= '9') nibble = c - '0';
      else if (c >= 'a' && c <= 'f') nibble = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') nibble = c - 'A' + 10;
      else Fail("hexadecimal digit expected");
      if (high < 0) {
        high = nibble;
      } else {
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | nibble));
        high = -1;
      }
    }
    // A digit left without a partner would be half a byte, so the value is refused.
    if (high >= 0) Fail("odd number of hexadecimal digits");
    return FormValue::OfBinary(std::move(bytes));
  }

  const std::string& s_;
  size_t pos_ = 0;
  int line_ = 1;
  int depth_ = 0;
  const std::string* property_ = nullptr;  // the property whose value is being read
};

void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

// Writes printable ASCII inside quotes and every other byte as #code, so text beyond ASCII is
// stored byte by byte. The text it's followed by a newline becomes 'it''s'#10.
std::string QuoteString(const std::string& s) {
  if (s.empty()) return "''";
  std::string out;
  bool inQuotes = false;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      // A digit after a code also opens quotes, as in #13'1', so it cannot be read as part of the
      // code.
      if (!inQuotes) out += '\'', inQuotes = true;
      if (c == '\'') out += '\'';
      out += static_cast<char>(c);
    } else {
      if (inQuotes) out += '\'', inQuotes = false;
      out += '#' + std::to_string(c);
    }
  }
  if (inQuotes) out += '\'';
  return out;
}

// Declared early because PrintValue and PrintProperties call each other for collections.
void PrintProperties(std::string& out, const std::vector<FormProperty>& props, int depth);

void PrintValue(std::string& out, const FormValue& v, int depth) {
  switch (v.kind) {
    case FormValue::Kind::Integer: out += std::to_string(v.Integer); break;
    case FormValue::Kind::Float: {
      char buf[64];
      // Without a precision, to_chars gives the shortest text that reads back as the same double,
      // well within the buffer.
      const auto res = std::to_chars(buf, buf + sizeof buf, v.Float);
      std::string text(buf, res.ptr);
      // A whole number such as 3 prints without a dot and would be read back as an Integer, so it
      // becomes 3.0. Text with an exponent, such as 1e+30, is already read as a Float.
      if (text.find_first_of(".eE") == std::string::npos && text.find_first_of("ni") == std::string::npos)
        text += ".0";
      out += text;
      break;
    }
    case FormValue::Kind::String: out += QuoteString(v.Text); break;
    case FormValue::Kind::Identifier: out += v.Text; break;
    case FormValue::Kind::Set: {
      out += '[';
      for (size_t i = 0; i < v.Names.size(); ++i) out += (i ? ", " : "") + v.Names[i];
      out += ']';
      break;
    }
    case FormValue::Kind::Collection: {
      out += '<';
      // Items go one level deeper than the property and their contents two. The closing bracket
      // directly follows the last "end", and an empty collection is just <>.
      for (const FormItem& item : v.Items) {
        out += '\n';
        Indent(out, depth + 1);
        out += "item\n";
        PrintProperties(out, item.Properties, depth + 2);
        Indent(out, depth + 1);
        out += "end";
      }
      out += '>';
      break;
    }
    case FormValue::Kind::List: {
      out += '(';
      for (const std::string& text : v.Strings) {
        out += '\n';
        Indent(out, depth + 1);
        out += QuoteString(text);
      }
      out += ')';
      break;
    }
    case FormValue::Kind::Binary: {
      static const char* hex = "0123456789ABCDEF";
      out += '{';
      for (size_t i = 0; i < v.Bytes.size(); ++i) {
        // Starts a new line every 64 bytes, that is 128 digits; ParseBinary ignores the breaks.
        if (i % 64 == 0) {
          out += '\n';
          Indent(out, depth + 1);
        }
        // High digit first, the order ParseBinary expects: 137 is written as 89.
        out += hex[v.Bytes[i] >> 4];
        out += hex[v.Bytes[i] & 15];
      }
      out += '}';
      break;
    }
  }
}

void PrintProperties(std::string& out, const std::vector<FormProperty>& props, int depth) {
  for (const FormProperty& p : props) {
    Indent(out, depth);
    out += p.Name + " = ";
    PrintValue(out, p.Value, depth);
    out += '\n';
  }
}

// Puts the properties before the children, each one level deeper, and ends with "end" at the
// object's own indentation.
void PrintObject(std::string& out, const FormObject& obj, int depth) {
  Indent(out, depth);
  out += "object " + obj.Name + ": " + obj.ClassName + '\n';
  PrintProperties(out, obj.Properties, depth + 1);
  for (const FormObject& child : obj.Children) PrintObject(out, child, depth + 1);
  Indent(out, depth);
  out += "end\n";
}

}  // namespace

FormObject ParseFormText(const std::string& text) { return Parser(text).ParseRoot(); }

std::string PrintFormText(const FormObject& object) {
  std::string out;
  PrintObject(out, object, 0);
  return out;
}

}  // namespace platform
