/*
 * Checks how DbDateTime is written as text and read back, which shortened forms it reads, and how
 * today() relates to now(). No database is involved, and text that cannot be read comes back as an
 * empty optional, not as an error.
 */
#include "db/DbValue.h"

#include <gtest/gtest.h>

TEST(DbDateTime, IsoTextRoundTrips)
{
    DbDateTime stamp{2024, 2, 29, 7, 5, 9};
    EXPECT_EQ(stamp.toIso(), "2024-02-29 07:05:09");
    EXPECT_EQ(DbDateTime::fromIso(stamp.toIso()), stamp);
}

TEST(DbDateTime, ReadsTheIsoForms)
{
    // A missing time, or missing seconds, reads as zero. The calendar counts as well as the
    // layout: 2023-02-29 is refused although 2024-02-29 is read above.
    struct Case {
        const char* text;
        std::optional<DbDateTime> expected;
    } cases[] = {
        {"2023-12-31", DbDateTime{2023, 12, 31, 0, 0, 0}},
        {"2023-12-31 23:59", DbDateTime{2023, 12, 31, 23, 59, 0}},
        {"2023-12-31T23:59:58", DbDateTime{2023, 12, 31, 23, 59, 58}},
        {"2023-02-29", std::nullopt},
        {"2023-13-01", std::nullopt},
        {"2023-12-31 24:00:00", std::nullopt},
        {"2023-12-31 10:00:00x", std::nullopt},
        {"31/12/2023", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DbDateTime::fromIso(c.text), c.expected) << c.text;
}

TEST(DbDateTime, TodayIsTheDateOfNowAtMidnight)
{
    DbDateTime before = DbDateTime::today();
    DbDateTime now = DbDateTime::now();
    DbDateTime today = DbDateTime::today();
    EXPECT_EQ(today.hour + today.minute + today.second, 0);
    if (before == today) {  // the clock did not pass midnight meanwhile
        EXPECT_EQ((DbDateTime{now.year, now.month, now.day, 0, 0, 0}), today);
    }
    EXPECT_TRUE(DbDateTime::fromIso(now.toIso()).has_value());
}
