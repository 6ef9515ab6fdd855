// The demo's calendar: day 0 is the demo practices' first day of business,
// Monday 4 January 2021; a negative day lies before it.
#pragma once

#include <string>

std::string DemoDate(int day);                       // "YYYY-MM-DD"
std::string DemoDateTime(int day, int minuteOfDay);  // "YYYY-MM-DD HH:MM:SS"
