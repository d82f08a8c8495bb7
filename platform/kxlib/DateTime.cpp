/*
 * Converts between date-time parts, DICOM text and a single 64-bit count of 100 ns ticks. The
 * count is whole days since 1 January 1601 plus the time within the day; the top two bits lie
 * outside it, and bit 62 carries the flag of the parts. Parts and text are both checked field by
 * field before DaysFromCivil turns the date into days, and DateTimeInfo reverses this through
 * CivilFromDays. Formatting builds on DateTimeInfo but takes the fraction from the raw value. A
 * failed conversion to a value leaves NullDateTime in the output.
 */
#include "DateTime.h"

#include "Error.h"

#include <cstdio>

namespace Kx {
namespace {

// Days are stored unsigned from 1601, so an earlier year would wrap. At the other end, year 9999
// gives about 2.65e18 ticks, which is below 2^62 and keeps the flag bits free.
constexpr int kFirstYear = 1601, kLastYear = 9999;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 1 January 1601 (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March so that a leap day falls at the end; January and February belong
  // to the year before. 1 January 1601 becomes year 1600, era 4, day 306, and 4 * 146097 + 306 -
  // 584694 gives 0.
  y -= m <= 2;
  int64_t era = y / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 584694;  // 584694: days from 0000-03-01 to 1601-01-01
}

void CivilFromDays(int64_t days, int* y, int* m, int* d) {
  days += 584694;
  int64_t era = days / 146097;
  int64_t doe = days - era * 146097;
  // Takes the leap days out before dividing by 365. On the last day of an era, doe 146096, this is
  // (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// Accepts exactly n decimal digits, without sign or space, and leaves out untouched on failure.
// The callers here ask for at most six digits, which fit an int.
bool Digits(std::string_view s, size_t at, size_t n, int* out) {
  if (at + n > s.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

HRESULT Invalid(std::string_view text) {
  // A string_view need not end in a NUL, so the text is copied before it goes to the format.
  return Fail(E_INVALIDARG, "\"%.40s\" is not a valid date or time.", std::string(text).c_str());
}

// HH[MM[SS[.F{1,6}]]] at the start of s; the ticks past midnight.
bool ParseTimeOfDay(std::string_view s, uint64_t* ticks) {
  int h = 0, mi = 0, se = 0;
  size_t pos = 0;
  if (!Digits(s, 0, 2, &h) || h > 23) return false;
  pos = 2;
  if (pos < s.size() && s[pos] != '.') {
    if (!Digits(s, pos, 2, &mi) || mi > 59) return false;
    pos += 2;
    if (pos < s.size() && s[pos] != '.') {
      if (!Digits(s, pos, 2, &se) || se > 59) return false;
      pos += 2;
    }
  }
  uint64_t fraction = 0;
  if (pos < s.size()) {
    // A fraction is accepted only after full seconds, which puts its point at position 6.
    if (s[pos] != '.' || pos != 6) return false;
    size_t digits = s.size() - pos - 1;
    if (digits < 1 || digits > 6) return false;
    int f = 0;
    if (!Digits(s, pos + 1, digits, &f)) return false;
    fraction = static_cast<uint64_t>(f);
    // Scales the fraction to seven digits, the tick unit: .25 is read as 25 and multiplied by ten
    // five times, giving 2,500,000 ticks.
    for (size_t i = digits; i < 7; ++i) fraction *= 10;
  }
  *ticks = ((uint64_t(h) * 60 + uint64_t(mi)) * 60 + uint64_t(se)) * kTicksPerSecond + fraction;
  return true;
}

bool ParseDate(std::string_view s, int* y, int* m, int* d) {
  *m = 1;
  *d = 1;
  if (!Digits(s, 0, 4, y)) return false;
  if (s.size() >= 6 && !Digits(s, 4, 2, m)) return false;
  if (s.size() >= 8 && !Digits(s, 6, 2, d)) return false;
  return *y >= kFirstYear && *y <= kLastYear && *m >= 1 && *m <= 12 && *d >= 1 &&
         *d <= DaysInMonth(*y, *m);
}

}  // namespace

HRESULT MakeDateTime(const DateTimeParts& p, DateTimeValue* value) {
  *value = NullDateTime;
  if (p.hour > 23 || p.minute > 59 || p.second > 59 || p.milliseconds > 999 || p.flag > 1)
    return Fail(E_INVALIDARG, "The time %u:%u:%u.%u is not valid.", p.hour, p.minute, p.second, p.milliseconds);
  uint64_t days = 0;
  // Date parts that are all zero mean a time alone. It is stored on day 0, so DateTimeInfo gives
  // it back with the date 1 January 1601.
  bool timeOnly = p.year == 0 && p.month == 0 && p.day == 0;
  if (!timeOnly) {
    if (p.year < kFirstYear || p.year > kLastYear || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month))
      return Fail(E_INVALIDARG, "The date %u-%u-%u is not valid.", p.year, p.month, p.day);
    days = static_cast<uint64_t>(DaysFromCivil(p.year, p.month, p.day));
  }
  uint64_t time = ((uint64_t(p.hour) * 60 + p.minute) * 60 + p.second) * kTicksPerSecond +
                  uint64_t(p.milliseconds) * 10'000;
  *value = days * kTicksPerDay + time;
  if (p.flag) *value |= 1ull << 62;
  return S_OK;
}

HRESULT DateTimeInfo(DateTimeValue value, DateTimeParts* p) {
  *p = {};
  if (value == NullDateTime) return Fail(E_INVALIDARG, "No date-time value.");
  uint64_t v = value & ~kFlagBits;
  int y, m, d;
  CivilFromDays(static_cast<int64_t>(v / kTicksPerDay), &y, &m, &d);
  uint64_t t = v % kTicksPerDay;
  p->year = static_cast<uint16_t>(y);
  p->month = static_cast<uint8_t>(m);
  p->day = static_cast<uint8_t>(d);
  p->hour = static_cast<uint8_t>(t / (3600 * kTicksPerSecond));
  p->minute = static_cast<uint8_t>(t / (60 * kTicksPerSecond) % 60);
  p->second = static_cast<uint8_t>(t / kTicksPerSecond % 60);
  p->milliseconds = static_cast<uint16_t>(t % kTicksPerSecond / 10'000);
  p->flag = static_cast<uint8_t>((value >> 62) & 1);
  return S_OK;
}

HRESULT ParseDateTime(std::string_view text, uint32_t kind, DateTimeValue* value) {
  *value = NullDateTime;
  std::string_view s = Trim(text);
  int y, m, d;
  uint64_t ticks = 0;
  switch (kind) {
    case DateTimeKindDate:
      if (s.size() < 8 || !ParseDate(s.substr(0, 8), &y, &m, &d)) return Invalid(text);
      if (s.size() > 8) {  // a DT value: its date only
        DateTimeValue whole;
        // Only checks that the rest of the text is valid; the time it yields is dropped.
        if (FAILED(ParseDateTime(s, DateTimeKindDateTime, &whole))) return Invalid(text);
      }
      *value = static_cast<uint64_t>(DaysFromCivil(y, m, d)) * kTicksPerDay;
      return S_OK;
    case DateTimeKindTime:
      if (!ParseTimeOfDay(s, &ticks)) return Invalid(text);
      *value = ticks;
      return S_OK;
    case DateTimeKindDateTime: {
      size_t zone = s.find_first_of("+-");
      if (zone != std::string_view::npos) {
        int offset;
        if (s.size() != zone + 5 || !Digits(s, zone + 1, 4, &offset)) return Invalid(text);
        s = s.substr(0, zone);  // the value stays in its own local time
      }
      // Counts the digits ahead of the fraction. They must come in pairs from 4 to 14, and a
      // fraction needs all 14. Left out parts take their lowest value: 202403 is midnight on 1
      // March 2024.
      size_t whole = s.substr(0, s.find('.')).size();
      if (whole < 4 || whole % 2 || whole > 14 || (whole < s.size() && whole != 14)) return Invalid(text);
      if (!ParseDate(s.substr(0, std::min<size_t>(whole, 8)), &y, &m, &d)) return Invalid(text);
      if (whole > 8 && !ParseTimeOfDay(s.substr(8), &ticks)) return Invalid(text);
      *value = static_cast<uint64_t>(DaysFromCivil(y, m, d)) * kTicksPerDay + ticks;
      return S_OK;
    }
    default:
      return Fail(E_INVALIDARG, "Unknown date-time kind %u.", kind);
  }
}

HRESULT FormatDateTime(DateTimeValue value, uint32_t kind, std::string* text) {
  if (value == NullDateTime) return Fail(E_INVALIDARG, "No date-time value.");
  DateTimeParts p;
  DateTimeInfo(value, &p);
  // The parts stop at milliseconds, so the fraction comes from the value itself. Dividing the
  // ticks by 10 gives the six microsecond digits of the text.
  uint64_t fraction = (value & ~kFlagBits) % kTicksPerSecond;
  char date[16], time[32];
  std::snprintf(date, sizeof date, "%04u%02u%02u", p.year, p.month, p.day);
  std::snprintf(time, sizeof time, "%02u%02u%02u", p.hour, p.minute, p.second);
  if (fraction) std::snprintf(time + 6, sizeof time - 6, ".%06u", static_cast<unsigned>(fraction / 10));
  switch (kind) {
    case DateTimeKindDate: *text = date; return S_OK;
    case DateTimeKindTime: *text = time; return S_OK;
    case DateTimeKindDateTime: *text = std::string(date) + time; return S_OK;
    default: return Fail(E_INVALIDARG, "Unknown date-time kind %u.", kind);
  }
}

}  // namespace Kx
