#include "server/Periods.hpp"

#include "server/Storage.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace zeroin::server {

namespace {

constexpr std::int64_t DayMicros = 86400LL * 1000000;
constexpr std::int64_t WeekDays = 7;
// 1970-01-01 was a Thursday: three days after a Monday.
constexpr std::int64_t EpochAfterMonday = 3;
constexpr const char* DailyBoard = "LEADERBOARD_DAILY";

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const auto q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::optional<std::int64_t> ParseDate(std::string_view text) {
    // "YYYY-MM-DD", read back only from names this file wrote.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    const auto read = [&](std::size_t at, std::size_t n, auto& out) {
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + n, out);
        return error == std::errc{} && end == text.data() + at + n;
    };
    if (!read(0, 4, y) || !read(5, 2, m) || !read(8, 2, d)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    if (!date.ok()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::chrono::sys_days{date}.time_since_epoch().count()) * DayMicros;
}

} // namespace

std::string_view PeriodName(Period period) {
    switch (period) {
    case Period::Week:
        return "week";
    case Period::Day:
        return "day";
    case Period::All:
        break;
    }
    return "all";
}

std::optional<Period> ParsePeriod(std::string_view name) {
    for (const auto period : {Period::All, Period::Week, Period::Day}) {
        if (name == PeriodName(period)) {
            return period;
        }
    }
    return std::nullopt;
}

const std::vector<Period>& PeriodsOf(std::string_view board) {
    // Never destroyed: threads of a process that exits without stopping them may still ask.
    static const auto& all = *new std::vector<Period>{Period::All, Period::Week, Period::Day};
    static const auto& dayOnly = *new std::vector<Period>{Period::Day};
    return board == DailyBoard ? dayOnly : all;
}

Period DefaultPeriod(std::string_view board) {
    return PeriodsOf(board).front();
}

std::int64_t PeriodStart(Period period, std::int64_t now) {
    const auto day = FloorDiv(now, DayMicros);
    switch (period) {
    case Period::Day:
        return day * DayMicros;
    case Period::Week:
        return (day - (((day + EpochAfterMonday) % WeekDays) + WeekDays) % WeekDays) * DayMicros;
    case Period::All:
        break;
    }
    return 0;
}

std::optional<std::int64_t> PeriodEnd(Period period, std::int64_t now) {
    switch (period) {
    case Period::Day:
        return PeriodStart(period, now) + DayMicros;
    case Period::Week:
        return PeriodStart(period, now) + WeekDays * DayMicros;
    case Period::All:
        break;
    }
    return std::nullopt;
}

std::string DateOf(std::int64_t micros) {
    const std::chrono::sys_days day{std::chrono::days{FloorDiv(micros, DayMicros)}};
    const std::chrono::year_month_day date{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

BoardPeriod CurrentPeriod(const std::string& board, Period period, std::int64_t now) {
    return BoardPeriod{board, period, PeriodStart(period, now)};
}

std::vector<BoardPeriod> CurrentPeriods(const std::string& board, std::int64_t now) {
    std::vector<BoardPeriod> out;
    for (const auto period : PeriodsOf(board)) {
        out.push_back(CurrentPeriod(board, period, now));
    }
    return out;
}

std::string StoredBoardName(const BoardPeriod& where) {
    if (where.period == Period::All) {
        return where.board;
    }
    return where.board + "/" + std::string(PeriodName(where.period)) + "/" + DateOf(where.start);
}

std::optional<BoardPeriod> ParseStoredBoardName(std::string_view name) {
    const auto dateAt = name.rfind('/');
    if (dateAt == std::string_view::npos) {
        return name.empty() ? std::nullopt : std::optional{BoardPeriod{std::string(name), Period::All, 0}};
    }
    const auto periodAt = name.rfind('/', dateAt - 1);
    if (periodAt == std::string_view::npos || periodAt == 0 || dateAt == 0) {
        return std::nullopt;
    }
    const auto period = ParsePeriod(name.substr(periodAt + 1, dateAt - periodAt - 1));
    const auto start = ParseDate(name.substr(dateAt + 1));
    if (!period || *period == Period::All || !start || PeriodStart(*period, *start) != *start) {
        return std::nullopt;
    }
    return BoardPeriod{std::string(name.substr(0, periodAt)), *period, *start};
}

std::string ShortCodeOf(std::string_view storedName) {
    const auto where = ParseStoredBoardName(storedName);
    return where ? where->board : std::string(storedName);
}

std::vector<Period> ImprovedPeriods(const std::string& board, WriteOutcome outcome) {
    const auto& periods = PeriodsOf(board);
    const auto from = [&](Period widest) {
        std::vector<Period> out;
        for (const auto period : periods) {
            if (period == widest || !out.empty()) {
                out.push_back(period);
            }
        }
        return out;
    };
    switch (outcome) {
    case WriteOutcome::NewBest:
        return periods;
    case WriteOutcome::NewWeekBest:
        return from(Period::Week);
    case WriteOutcome::NewDayBest:
        return from(Period::Day);
    default:
        return {};
    }
}

WriteOutcome RefusedSpend(TicketSpend why) {
    switch (why) {
    case TicketSpend::Used:
        return WriteOutcome::TicketUsed;
    case TicketSpend::Expired:
        return WriteOutcome::TicketExpired;
    case TicketSpend::OtherPlay:
        return WriteOutcome::TicketOtherPlay;
    case TicketSpend::Spent:
    case TicketSpend::Unknown:
        break;
    }
    return WriteOutcome::TicketUnknown;
}

std::optional<TicketSpend> RefusedSpendOf(WriteOutcome outcome) {
    switch (outcome) {
    case WriteOutcome::TicketUnknown:
        return TicketSpend::Unknown;
    case WriteOutcome::TicketUsed:
        return TicketSpend::Used;
    case WriteOutcome::TicketExpired:
        return TicketSpend::Expired;
    case WriteOutcome::TicketOtherPlay:
        return TicketSpend::OtherPlay;
    default:
        return std::nullopt;
    }
}

WriteOutcome OutcomeOf(const std::vector<BoardPeriod>& periods, const std::vector<bool>& improved) {
    for (std::size_t i = 0; i < periods.size() && i < improved.size(); ++i) {
        if (!improved[i]) {
            continue;
        }
        if (i == 0) {
            return WriteOutcome::NewBest;
        }
        return periods[i].period == Period::Week ? WriteOutcome::NewWeekBest : WriteOutcome::NewDayBest;
    }
    return WriteOutcome::NotBest;
}

} // namespace zeroin::server
