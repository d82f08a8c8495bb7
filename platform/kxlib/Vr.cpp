/*
 * Describes the value representations in a constant table and checks, parses and formats their
 * values. CheckTextValue applies the table's length and backslash rules first, then the format
 * rule of the VR. The parsers yield a double or a 64-bit integer without knowing the VR, so a
 * caller that needs the range of a VR has to ask IntegerFits or UnsignedFits as well.
 */
#include "Vr.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Kx::Dicom {
namespace {

// FindVr scans this table from the start, so the order of rows carries no meaning. DS and IS have
// a numeric kind but unit size 0, because their numbers are kept as text. UI is the one text VR
// padded with a null instead of a space.
constexpr VrInfo kVrs[] = {
    {VR_AE, ValueKindText, 16, false, 0, true, ' '},
    {VR_AS, ValueKindText, 4, false, 0, true, ' '},
    {VR_AT, ValueKindUnsigned, 0, false, 4, false, 0},
    {VR_CS, ValueKindText, 16, false, 0, true, ' '},
    {VR_DA, ValueKindText, 8, false, 0, true, ' '},
    {VR_DS, ValueKindReal, 16, false, 0, true, ' '},
    {VR_DT, ValueKindText, 26, false, 0, true, ' '},
    {VR_FD, ValueKindReal, 0, false, 8, false, 0},
    {VR_FL, ValueKindReal, 0, false, 4, false, 0},
    {VR_IS, ValueKindSigned, 12, false, 0, true, ' '},
    {VR_LO, ValueKindText, 64, false, 0, true, ' '},
    {VR_LT, ValueKindText, 10240, false, 0, false, ' '},
    {VR_OB, ValueKindBinary, 0, true, 1, false, 0},
    {VR_OD, ValueKindBinary, 0, true, 8, false, 0},
    {VR_OF, ValueKindBinary, 0, true, 4, false, 0},
    {VR_OL, ValueKindBinary, 0, true, 4, false, 0},
    {VR_OV, ValueKindBinary, 0, true, 8, false, 0},
    {VR_OW, ValueKindBinary, 0, true, 2, false, 0},
    {VR_PN, ValueKindText, 194, false, 0, true, ' '},
    {VR_SH, ValueKindText, 16, false, 0, true, ' '},
    {VR_SL, ValueKindSigned, 0, false, 4, false, 0},
    {VR_SQ, ValueKindSequence, 0, true, 0, false, 0},
    {VR_SS, ValueKindSigned, 0, false, 2, false, 0},
    {VR_ST, ValueKindText, 1024, false, 0, false, ' '},
    {VR_SV, ValueKindSigned, 0, true, 8, false, 0},
    {VR_TM, ValueKindText, 16, false, 0, true, ' '},
    {VR_UC, ValueKindText, 0, true, 0, true, ' '},
    {VR_UI, ValueKindText, 64, false, 0, true, '\0'},
    {VR_UL, ValueKindUnsigned, 0, false, 4, false, 0},
    {VR_UN, ValueKindBinary, 0, true, 1, false, 0},
    {VR_UR, ValueKindText, 0, true, 0, false, ' '},
    {VR_US, ValueKindUnsigned, 0, false, 2, false, 0},
    {VR_UT, ValueKindText, 0, true, 0, false, ' '},
    {VR_UV, ValueKindUnsigned, 0, true, 8, false, 0},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// Expects digits only; the callers check that first and pass two at a time, so the sum cannot
// overflow.
int Number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

bool ValidDate(std::string_view s) {
  if (s.size() != 8 || !AllDigits(s)) return false;
  int month = Number(s.substr(4, 2)), day = Number(s.substr(6, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// HH[MM[SS[.F{1,6}]]]
bool ValidTime(std::string_view s) {
  // Without a dot, find gives npos and whole is the entire text.
  std::string_view whole = s.substr(0, s.find('.'));
  if (whole.size() < 2 || whole.size() > 6 || whole.size() % 2 || !AllDigits(whole)) return false;
  if (Number(whole.substr(0, 2)) > 23) return false;
  if (whole.size() >= 4 && Number(whole.substr(2, 2)) > 59) return false;
  // Second 60 is let through for leap seconds.
  if (whole.size() == 6 && Number(whole.substr(4, 2)) > 60) return false;
  if (whole.size() == s.size()) return true;
  std::string_view fraction = s.substr(whole.size() + 1);
  // A fraction needs full seconds before it: 123015.5 passes, 1230.5 does not.
  return whole.size() == 6 && !fraction.empty() && fraction.size() <= 6 && AllDigits(fraction);
}

// YYYY[MM[DD[HH[MM[SS[.F{1,6}]]]]]][&ZZXX]
bool ValidDateTime(std::string_view s) {
  // The zone is cut off before the rest is checked. In 20240131123015.25+0100 the offset is 0100,
  // the date 20240131 and the time 123015.25.
  size_t zone = s.find_first_of("+-");
  if (zone != std::string_view::npos) {
    std::string_view offset = s.substr(zone + 1);
    if (offset.size() != 4 || !AllDigits(offset)) return false;
    s = s.substr(0, zone);
  }
  std::string_view whole = s.substr(0, s.find('.'));
  if (whole.size() < 4 || whole.size() > 14 || whole.size() % 2 || !AllDigits(whole)) return false;
  if (whole.size() >= 8 && !ValidDate(whole.substr(0, 8))) return false;
  if (whole.size() > 8 && !ValidTime(s.substr(8))) return false;
  // Rejects a dot after a shorter form such as 2024.5, which never reaches ValidTime.
  return whole.size() == s.size() || whole.size() == 14;
}

bool ValidAge(std::string_view s) {
  // strchr also finds the terminating null of its list, so the last test is needed to refuse a
  // null character as the unit.
  return s.size() == 4 && AllDigits(s.substr(0, 3)) && std::strchr("DWMY", s[3]) && s[3];
}

bool ValidUid(std::string_view s) {
  if (s.empty()) return true;
  if (s.front() == '.' || s.back() == '.') return false;
  char previous = '.';
  for (char c : s) {
    if (c != '.' && !IsDigit(c)) return false;
    if (c == '.' && previous == '.') return false;
    previous = c;
  }
  return true;
}

bool ValidCodeString(std::string_view s) {
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || IsDigit(c) || c == ' ' || c == '_')) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

const VrInfo* FindVr(uint16_t code) {
  for (const VrInfo& vr : kVrs)
    if (vr.code == code) return &vr;
  return nullptr;
}

// Gives the two letters, low byte first, so 0x5355 reads as US; a code that is not two capital
// letters comes out as four hex digits.
std::string VrName(uint16_t code) {
  char a = static_cast<char>(code & 0xFF), b = static_cast<char>(code >> 8);
  if (a >= 'A' && a <= 'Z' && b >= 'A' && b <= 'Z') return std::string{a, b};
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", code);
  return hex;
}

bool CheckTextValue(uint16_t vr, std::string_view value, std::string* reason) {
  const VrInfo* info = FindVr(vr);
  auto fail = [&](const char* why) {
    *reason = why;
    return false;
  };
  if (!info) return fail("unknown VR");
  // The length is counted in bytes, padding included, since the value is not trimmed yet.
  if (info->maxLength && value.size() > info->maxLength) return fail("value too long for its VR");
  bool freeText = vr == VR_LT || vr == VR_ST || vr == VR_UT;
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    if (u == '\\' && info->multiValued) return fail("backslash inside a value");
    // Escape (0x1B) is allowed in every text VR because it introduces character set switches; line
    // breaks, tabs and form feeds only in free text.
    if (u < 0x20 && u != 0x1B && !(freeText && (u == '\r' || u == '\n' || u == '\t' || u == '\f')))
      return fail("control character in a value");
  }
  std::string_view trimmed = Trim(value);
  // A blank value passes for any known VR, so the format checks below see only values with
  // content.
  if (trimmed.empty()) return true;
  switch (vr) {
    // CS and UI are checked untrimmed: spaces are legal in CS, while a UID with a space around it
    // fails.
    case VR_CS: return ValidCodeString(value) || fail("CS allows only A-Z, 0-9, space and _");
    case VR_UI: return ValidUid(value) || fail("not a UID");
    case VR_DA: return ValidDate(trimmed) || fail("not a date YYYYMMDD");
    case VR_TM: return ValidTime(trimmed) || fail("not a time HHMMSS.FFFFFF");
    case VR_DT: return ValidDateTime(trimmed) || fail("not a date-time");
    case VR_AS: return ValidAge(trimmed) || fail("not an age nnnD, W, M or Y");
    case VR_PN: {
      size_t start = 0;
      // Running while start <= size also visits an empty group after a final '=', so A=B=C= counts
      // as four groups and fails. Three groups of 64 and two separators make the table's limit of
      // 194.
      for (int group = 0; start <= value.size(); ++group) {
        size_t end = value.find('=', start);
        if (end == std::string_view::npos) end = value.size();
        if (group > 2) return fail("more than three name groups");
        if (end - start > 64) return fail("name group longer than 64 characters");
        start = end + 1;
      }
      return true;
    }
    default: return true;
  }
}

bool ParseDecimal(std::string_view text, double* value) {
  text = Trim(text);
  if (text.empty() || text.size() > 64) return false;
  // Keeps out forms that strtod would accept, such as hex, inf and nan.
  for (char c : text)
    if (!(IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return false;
  // strtod needs a terminated string, which a string_view does not promise.
  std::string copy(text);
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool ParseInteger(std::string_view text, int64_t* value) {
  text = Trim(text);
  // Twenty characters hold a sign and the 19 digits of the largest 64-bit magnitudes; longer digit
  // strings that still get through are caught by ERANGE.
  if (text.empty() || text.size() > 20) return false;
  size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size() || !AllDigits(text.substr(i))) return false;
  std::string copy(text);
  errno = 0;
  long long v = std::strtoll(copy.c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  *value = v;
  return true;
}

std::string FormatDecimal(double value, size_t maxLength, double* stored) {
  // Enough for the longest fixed form: sign, 309 digits, dot and 17 decimals.
  char text[400];
  // Plain decimals first: they read best and are what other writers use.
  for (int decimals = 0; decimals <= 17; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (std::strlen(text) > maxLength) break;
    // Takes the first text that reads back exactly, so 0.1 is tried as 0 and then returned as 0.1.
    if (std::strtod(text, nullptr) == value) {
      *stored = value;
      return text;
    }
  }
  std::string best;
  // No plain decimal was exact within the limit, so this keeps the most precise general form that
  // fits. For 1/3 and 16 characters that is 0.33333333333333, and *stored receives this rounded
  // value.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*G", precision, value);
    if (std::strlen(text) > maxLength) break;
    best = text;
    if (std::strtod(text, nullptr) == value) break;
  }
  // Reached when not even one significant digit fits; *stored then becomes 0.
  if (best.empty()) best = "0";
  *stored = std::strtod(best.c_str(), nullptr);
  return best;
}

bool IntegerFits(uint16_t vr, int64_t v) {
  switch (vr) {
    case VR_SS: return v >= -32768 && v <= 32767;
    case VR_US: return v >= 0 && v <= 65535;
    case VR_SL: case VR_IS: return v >= INT32_MIN && v <= INT32_MAX;
    case VR_UL: case VR_AT: return v >= 0 && v <= static_cast<int64_t>(UINT32_MAX);
    // A signed 64-bit value cannot exceed the UV maximum, so only the sign matters.
    case VR_UV: return v >= 0;
    default: return true;
  }
}

// Covers values above INT64_MAX, which IntegerFits cannot be given; each uint64_t fits UV, so it
// takes the default.
bool UnsignedFits(uint16_t vr, uint64_t v) {
  switch (vr) {
    case VR_US: return v <= 65535;
    case VR_UL: case VR_AT: return v <= UINT32_MAX;
    default: return true;
  }
}

}  // namespace Kx::Dicom
