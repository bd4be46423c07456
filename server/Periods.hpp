#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::server {

// The spans a leaderboard ranks over. Every score counts in each period of its board; a week starts on
// Monday 00:00 UTC, a day at 00:00 UTC, and a new one starts empty.
enum class Period { All, Week, Day };

// "all", "week", "day": the query's "period" member.
std::string_view PeriodName(Period period);
std::optional<Period> ParsePeriod(std::string_view name);

// The periods a board has, widest first: all three, but only the day on the daily challenge's board.
const std::vector<Period>& PeriodsOf(std::string_view board);
// The period a query names when it names none: the widest the board has.
Period DefaultPeriod(std::string_view board);

// Where the period that holds `now` starts and where the next one starts (microseconds since the Unix
// epoch); all time has no end.
std::int64_t PeriodStart(Period period, std::int64_t now);
std::optional<std::int64_t> PeriodEnd(Period period, std::int64_t now);

// The UTC date of a time, "2027-01-02".
std::string DateOf(std::int64_t micros);

// One period of one board: all time, or the week or the day that starts at `start`.
struct BoardPeriod {
    std::string board;
    Period period = Period::All;
    std::int64_t start = 0;

    friend bool operator==(const BoardPeriod&, const BoardPeriod&) = default;
};

// The period of the board that holds `now`.
BoardPeriod CurrentPeriod(const std::string& board, Period period, std::int64_t now);
// The periods of the board that hold `now`, widest first.
std::vector<BoardPeriod> CurrentPeriods(const std::string& board, std::int64_t now);

// The name the stores keep a period's rows under: the board's short code for all time (so rows from
// before periods existed are the all-time rows), "CODE/week/2026-12-28" and "CODE/day/2027-01-02"
// (the first day of the period). Short codes never hold a "/".
std::string StoredBoardName(const BoardPeriod& where);
// Nothing for a name that is not one of the above.
std::optional<BoardPeriod> ParseStoredBoardName(std::string_view name);

} // namespace zeroin::server
