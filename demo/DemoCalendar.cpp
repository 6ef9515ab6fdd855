/*
 * Turns day and minute offsets into date texts, with the same result on every run.
 */
#include "demo/DemoCalendar.h"

#include <chrono>
#include <cstdio>

std::string DemoDate(int day)
{
    using namespace std::chrono;
    // Counting in sys_days carries across months and years: day 31 is 2021-02-04, day -4 is
    // 2020-12-31.
    const year_month_day date{sys_days{year{2021} / January / 4} + days{day}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string DemoDateTime(int day, int minuteOfDay)
{
    char time[16];
    std::snprintf(time, sizeof time, " %02d:%02d:00", minuteOfDay / 60 % 24, minuteOfDay % 60);
    return DemoDate(day) + time;
}
