#pragma once
// Runtime routines: the executable's folder, number formats with the user's decimal
// separator, and date-time text.
#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

// The folder of the running executable with its trailing separator.
std::string ExeFolder();
// The running executable's absolute path, links resolved (not changed by OverrideExeFolder).
std::string ExePath();
// Makes ExeFolder answer `folder` (with its trailing separator) instead; an empty text
// restores the real one. For tests that stage a program's files in a folder of their own.
void OverrideExeFolder(const std::string& folder);
// Everything up to and including the last path separator ("" when there is none).
std::string ExtractFilePath(const std::string& fileName);

struct TFormatSettings {
  char DecimalSeparator = '.';
};
// Taken from the user's locale at first use; tests may change it.
TFormatSettings& FormatSettings();

// General format with 15 significant digits: no trailing zeros, no separator for whole
// numbers, an exponent only below 1E-4 or from 1E15 on (1E-5, 1.5E20).
std::string FloatToStr(double value);
// Fixed-point text with `digits` decimals (padded with zeros) and at most `precision`
// significant digits, with the locale's separator: (0.7, 4, 2) gives "0.70", (123.456, 4, 2)
// "123.50". A number with more than `precision` whole digits comes in scientific form with
// `precision` significant digits and an exponent of at least `digits` digits ("1.235E+04").
std::string FloatToStrFixed(double value, int precision, int digits);
// Decimal text with the locale's separator and an optional exponent; `def` when the text
// is empty or does not parse as a whole.
double StrToFloatDef(const std::string& text, double def);
// Decimal, or hexadecimal after "0x"/"0X"; `def` when the text does not parse or does not
// fit in 32 bits.
std::int32_t StrToIntDef(const std::string& text, std::int32_t def);
std::string IntToStr(long long value);

using TDateTime = std::chrono::system_clock::time_point;
TDateTime Now();
// The user's short date, a blank and the long time; the time is left out at midnight.
std::string DateTimeToStr(TDateTime when);

// Blanks (spaces, tabs) removed from both ends.
std::string Trim(const std::string& text);
// Case-insensitive comparison of single-byte texts.
bool SameText(const std::string& a, const std::string& b);

}  // namespace platform
