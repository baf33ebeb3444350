/*
 * Converts numbers, dates and texts to and from their written form and finds the program's own
 * folder. Floating-point output and input share the decimal separator in FormatSettings, so a text
 * written under one separator may not read back after it is changed. FloatToStr gives a short
 * form, while FloatToStrFixed works on exact decimal digits to control the rounding itself. The
 * parsers trim blanks first and return the caller's default for a text they cannot take as a
 * whole.
 */
#include "platform/runtime/sysutils.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <locale>
#include <system_error>
#include <vector>

namespace platform {

namespace {
std::string& ExeFolderOverride() {
  static std::string folder;
  return folder;
}
}  // namespace

void OverrideExeFolder(const std::string& folder) { ExeFolderOverride() = folder; }

std::string ExeFolder() {
  // Looked up on each call, so an override takes effect at once and an empty one restores the real
  // folder.
  if (!ExeFolderOverride().empty()) return ExeFolderOverride();
  const std::string path = ExePath();
  return path.empty() ? "./" : ExtractFilePath(path);
}

std::string ExePath() {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    // readlink cuts a long path without an error and adds no terminator. A result that fills the
    // buffer may therefore be cut, and is read again with twice the room.
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

std::string ExtractFilePath(const std::string& fileName) {
  const auto pos = fileName.find_last_of('/');
  // The slash stays: "/opt/a/dock" gives "/opt/a/", and a bare name gives an empty text.
  return pos == std::string::npos ? std::string() : fileName.substr(0, pos + 1);
}

namespace {
char LocaleDecimalSeparator() {
  try {
    // The constructor throws when the environment names a locale that is not installed.
    const std::locale user("");
    return std::use_facet<std::numpunct<char>>(user).decimal_point();
  } catch (const std::exception&) {
    return '.';  // no usable locale in the environment
  }
}
}  // namespace

TFormatSettings& FormatSettings() {
  // The environment is asked once, at the first call; callers get a reference, so an assignment
  // changes all later conversions.
  static TFormatSettings settings{LocaleDecimalSeparator()};
  return settings;
}

namespace {

std::string WithLocaleSeparator(std::string text) {
  for (char& c : text)
    if (c == '.') c = FormatSettings().DecimalSeparator;
  return text;
}

}  // namespace

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 gives "0.3" rather
  // than "0.30000000000000004".
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string text(buf, res.ptr);
  // "1e-05" -> "1E-5", "1.5e+20" -> "1.5E20"
  const auto e = text.find('e');
  if (e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      if (exponent[0] == '-') sign = "-";
      exponent.erase(0, 1);
    }
    // Leading zeros go, but one digit stays: "05" becomes "5", and for "00" the search finds
    // nothing, so the size limit leaves "0".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    text = mantissa + "E" + sign + exponent;
  }
  return WithLocaleSeparator(text);
}

namespace {

// The significant digits of |value| (the first one not zero, unless value is 0) and the
// power of ten of the first: value = d.ddd x 10^Exponent.
struct DecimalDigits {
  std::string Digits;
  int Exponent = 0;
};

DecimalDigits ExactDigits(double value) {
  // A double's exact expansion needs at most 767 significant digits.
  char buf[800];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 767);
  const std::string text(buf, res.ptr);
  const auto e = text.find('e');
  DecimalDigits d;
  // The point at index 1 is skipped: 250 is printed as "2.500...e+02" and becomes digits "2500..."
  // with exponent 2.
  d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
  d.Exponent = std::stoi(text.substr(e + 1));
  return d;
}

// Kept to `count` significant digits, halves rounded away from zero (as a person would).
DecimalDigits RoundDigits(DecimalDigits d, int count) {
  // The value is below a tenth of the last place kept, so it rounds to zero.
  if (count < 0) return {"0", d.Exponent};
  const bool up = static_cast<size_t>(count) < d.Digits.size() && d.Digits[static_cast<size_t>(count)] >= '5';
  d.Digits.resize(static_cast<size_t>(count), '0');
  if (up) {
    int i = count - 1;
    // The carry runs left through nines. "9996" with exponent 3 kept to 3 digits turns "999" into
    // "000"; then a 1 goes in front and the last zero is dropped, giving "100" with exponent 4.
    for (; i >= 0 && d.Digits[static_cast<size_t>(i)] == '9'; --i) d.Digits[static_cast<size_t>(i)] = '0';
    if (i >= 0) {
      ++d.Digits[static_cast<size_t>(i)];
    } else {
      d.Digits.insert(0, 1, '1');
      d.Digits.pop_back();
      ++d.Exponent;
      // With no digits kept, the carry is the whole result: 0.6 to no decimals becomes "1" with
      // exponent 0.
      if (count == 0) d.Digits = "1";
    }
  }
  return d;
}

}  // namespace

std::string FloatToStrFixed(double value, int precision, int digits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  precision = std::clamp(precision, 1, 18);
  digits = std::clamp(digits, 0, 18);
  const DecimalDigits exact = ExactDigits(value);
  const std::string sign = value < 0 ? "-" : "";
  // Whole digits, counted after rounding to the significant digits (9999.9 has five).
  const DecimalDigits significant = RoundDigits(exact, precision);
  // More whole digits than the precision allows need the exponent form: 12345 with precision 3 and
  // digits 2 gives "1.23E+04", where digits is the least width of the exponent.
  if (value != 0 && significant.Exponent + 1 > precision) {
    std::string exp = std::to_string(std::abs(significant.Exponent));
    if (static_cast<int>(exp.size()) < digits) exp.insert(0, static_cast<size_t>(digits) - exp.size(), '0');
    return WithLocaleSeparator(sign + significant.Digits.substr(0, 1) + "." + significant.Digits.substr(1) + "E" +
                               (significant.Exponent < 0 ? "-" : "+") + exp);
  }
  // Rounded at whichever comes first: the last decimal or the last significant digit.
  const int decimals =
      significant.Exponent >= 0 ? std::min(digits, precision - 1 - significant.Exponent) : digits;
  // Rounds the exact digits again instead of the already rounded ones, as rounding twice could
  // push a value up wrongly. For 1234.567 with precision 5 and digits 2, one decimal is left, so 5
  // digits are kept, "12346", and the text is "1234.60".
  DecimalDigits kept = value == 0 ? DecimalDigits{"0", 0} : RoundDigits(exact, exact.Exponent + 1 + decimals);
  if (kept.Digits.empty() || kept.Digits.find_first_not_of('0') == std::string::npos) kept = {"0", 0};
  // Digits laid out around the point: Exponent + 1 whole digits, then the decimals.
  std::string whole, fraction;
  // pos is the power of ten being written. Starting at 0 or above gives values below 1 their
  // leading zero, and places outside the kept digits are filled with '0': "5" with exponent -2
  // gives "0.05".
  for (int pos = std::max(kept.Exponent, 0); pos >= -digits; --pos) {
    const int index = kept.Exponent - pos;
    const char c = index >= 0 && index < static_cast<int>(kept.Digits.size()) ? kept.Digits[static_cast<size_t>(index)] : '0';
    (pos >= 0 ? whole : fraction) += c;
  }
  const bool zero = kept.Digits == "0";
  // A negative value that rounds to zero loses its sign: -0.001 with two decimals is "0.00".
  std::string text = (zero ? "" : sign) + whole;
  if (digits > 0) text += "." + fraction;
  return WithLocaleSeparator(text);
}

double StrToFloatDef(const std::string& text, double def) {
  const std::string s = Trim(text);
  const char sep = FormatSettings().DecimalSeparator;
  // Only sign, digits, one separator and an exponent are accepted; the text is then
  // rewritten with '.' so that the conversion does not depend on the C locale.
  std::string normal;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) normal += s[i++], ++digits;
  // With ',' as the separator "1,5" is read as 1.5, while "1.5" stops at the point and gives the
  // default.
  if (i < s.size() && s[i] == sep) {
    normal += '.';
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) normal += s[i++], ++digits;
  }
  // Digits on both sides count together, so ".5" and "5." pass and a lone separator does not.
  if (digits == 0) return def;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
    size_t expDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) normal += s[i++], ++expDigits;
    if (expDigits == 0) return def;
  }
  if (i != s.size()) return def;
  const char* first = normal.c_str();
  // from_chars accepts a leading minus but no plus.
  if (*first == '+') ++first;
  double value = 0;
  const auto res = std::from_chars(first, normal.c_str() + normal.size(), value);
  // A number out of range, such as "1e999", also ends here.
  if (res.ec != std::errc() || res.ptr != normal.c_str() + normal.size()) return def;
  return value;
}

std::int32_t StrToIntDef(const std::string& text, std::int32_t def) {
  const std::string s = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  // At least one character must follow the prefix; a bare "0x" is read as decimal, stops at the x
  // and gives the default.
  if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return def;
  std::uint64_t magnitude = 0;
  // An unsigned target takes no sign of its own, so "--5" is refused.
  const auto res = std::from_chars(s.data() + i, s.data() + s.size(), magnitude, base);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return def;
  if (base == 16) {
    // Hexadecimal names the 32 bits themselves: 0xFFFFFFFF is -1.
    if (magnitude > 0xFFFFFFFFull) return def;
    const auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    // Negated as unsigned, because negating -2147483648 as a signed 32-bit value would overflow.
    return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(bits)) : bits;
  }
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" gives the
  // default.
  const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  if (magnitude > limit) return def;
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                  : static_cast<std::int32_t>(magnitude);
}

std::string IntToStr(long long value) { return std::to_string(value); }

TDateTime Now() { return std::chrono::system_clock::now(); }

std::string DateTimeToStr(TDateTime when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  // strftime follows the process's LC_TIME, which the desktop takes from the user.
  auto format = [&](const char* pattern) {
    char buf[128];
    return std::string(buf, std::strftime(buf, sizeof buf, pattern, &local));
  };
  std::string text = format("%x");
  // Exactly midnight is shown as the date alone.
  if (local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0) text += " " + format("%X");
  return text;
}

std::string Trim(const std::string& text) {
  // Only spaces and tabs count as blanks; line breaks stay.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool SameText(const std::string& a, const std::string& b) {
  // Equal sizes also keep the index into b in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace platform
