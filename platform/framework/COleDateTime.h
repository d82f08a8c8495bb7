// An OLE automation date (days since 30 December 1899) with a status.
#pragma once

#include <windows.h>
#include <oleauto.h>

// winbase.h keeps a 16-bit alias of GetTickCount under this name.
#ifdef GetCurrentTime
#undef GetCurrentTime
#endif

class COleDateTime {
public:
  enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

  COleDateTime() = default;
  COleDateTime(DATE value) : m_dt(value) {}
  // Invalid when the system time has no date value or does not survive the
  // round trip through one (fields out of range).
  COleDateTime(const SYSTEMTIME& time) { *this = time; }
  COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
  }
  COleDateTime& operator=(const SYSTEMTIME& time);
  COleDateTime& operator=(DATE value) {
    m_dt = value;
    m_status = valid;
    return *this;
  }

  // Zero on success as the class library gives it; the status says the rest.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }

  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus status) { m_status = status; }
  operator DATE() const { return m_dt; }
  bool GetAsSystemTime(SYSTEMTIME& out) const;
  // -1 for a date that is not valid.
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday

  static COleDateTime GetCurrentTime();

  DATE m_dt = 0.0;
  DateTimeStatus m_status = valid;
};
