/*
 * Converts between calendar fields and an automation date, and keeps a status beside the value.
 * Dates built from fields go through the SYSTEMTIME assignment, which sets both members; the
 * getters go back through GetAsSystemTime, which checks the status first.
 */
#include "framework/COleDateTime.h"

namespace {

// Milliseconds and the weekday are left out, so a difference in them does not make a time invalid.
bool SameToTheSecond(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

}  // namespace

COleDateTime& COleDateTime::operator=(const SYSTEMTIME& time) {
  // SystemTimeToVariantTime rolls some out-of-range fields over instead of
  // refusing them; the round trip catches that.
  SYSTEMTIME copy = time;
  SYSTEMTIME back{};
  DATE value = 0.0;
  // If 30 February came back as a day in March, the months would differ and the status would
  // become invalid.
  bool ok = SystemTimeToVariantTime(&copy, &value) && VariantTimeToSystemTime(value, &back) &&
            SameToTheSecond(time, back);
  m_dt = ok ? value : 0.0;
  m_status = ok ? valid : invalid;
  return *this;
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  // Checked before the casts to WORD, where a year of 67536 would turn into 2000. The day is only
  // held to 31 here; the length of the month is left to the round trip.
  bool inRange = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                 hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
  if (!inRange) {
    m_dt = 0.0;
    m_status = invalid;
    return 1;
  }
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  *this = time;
  return m_status == valid ? 0 : 1;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& out) const {
  return m_status == valid && VariantTimeToSystemTime(m_dt, &out);
}

int COleDateTime::GetYear() const {
  SYSTEMTIME t;
  return GetAsSystemTime(t) ? t.wYear : -1;
}

int COleDateTime::GetMonth() const {
  SYSTEMTIME t;
  return GetAsSystemTime(t) ? t.wMonth : -1;
}

int COleDateTime::GetDay() const {
  SYSTEMTIME t;
  return GetAsSystemTime(t) ? t.wDay : -1;
}

int COleDateTime::GetHour() const {
  SYSTEMTIME t;
  return GetAsSystemTime(t) ? t.wHour : -1;
}

int COleDateTime::GetMinute() const {
  SYSTEMTIME t;
  return GetAsSystemTime(t) ? t.wMinute : -1;
}

int COleDateTime::GetSecond() const {
  SYSTEMTIME t;
  return GetAsSystemTime(t) ? t.wSecond : -1;
}

int COleDateTime::GetDayOfWeek() const {
  SYSTEMTIME t;
  // SYSTEMTIME counts from Sunday as 0, so Saturday, 6, becomes 7.
  return GetAsSystemTime(t) ? t.wDayOfWeek + 1 : -1;
}

COleDateTime COleDateTime::GetCurrentTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  now.wMilliseconds = 0;
  return COleDateTime(now);
}
