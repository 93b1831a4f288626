#include "run/schedule.hpp"

#include <charconv>

namespace toolchain {

namespace {

constexpr std::string_view replayPrefix = "replay:";
constexpr const char* replayForm =
    "a replay schedule is replay: and CORE:COUNT pairs joined by commas, each CORE 0 or 1 and each COUNT a decimal "
    "number from 1, as in replay:0:12,1:3,0:40";

// A decimal number of the whole text, digits only, or nothing.
std::optional<std::uint64_t> decimal(std::string_view digits) {
  if (digits.empty() || digits.size() > 20) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// One "CORE:COUNT" pair, or nothing.
std::optional<Turn> turnof(std::string_view pair) {
  const std::size_t colon = pair.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view core = pair.substr(0, colon);
  if (core != "0" && core != "1") return std::nullopt;
  const std::optional<std::uint64_t> count = decimal(pair.substr(colon + 1));
  if (!count || *count == 0) return std::nullopt;
  return Turn{core[0] - '0', *count};
}

}  // namespace

Result<ScheduleText> scheduleof(std::string_view text) {
  if (const std::optional<Schedule> s = schedulenamed(text)) return ScheduleText{*s, {}};
  if (text.substr(0, replayPrefix.size()) != replayPrefix) {
    return Failure{std::string("the schedule is alternate, random or replay:CORE:COUNT,...")};
  }
  ScheduleText result{Schedule::replay, {}};
  std::string_view list = text.substr(replayPrefix.size());
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::optional<Turn> t = turnof(list.substr(0, comma));
    if (!t || (comma != std::string_view::npos && comma + 1 == list.size())) return Failure{std::string(replayForm)};
    result.replay.push_back(*t);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return result;
}

std::optional<Schedule> schedulenamed(std::string_view name) {
  if (name == "alternate") return Schedule::alternate;
  if (name == "random") return Schedule::random;
  return std::nullopt;
}

std::string_view schedulename(Schedule s) {
  switch (s) {
    case Schedule::alternate: return "alternate";
    case Schedule::random: return "random";
    case Schedule::replay: break;
  }
  return "replay";
}

std::string replaytext(const Replay& r) {
  std::string text;
  for (const Turn& t : r) {
    if (!text.empty()) text += ',';
    text += std::to_string(t.core);
    text += ':';
    text += std::to_string(t.count);
  }
  return text;
}

std::string scheduletext(Schedule s, const Replay& r) {
  if (s != Schedule::replay) return std::string(schedulename(s));
  return std::string(replayPrefix) + replaytext(r);
}

void addturn(Replay& r, int core) {
  if (!r.empty() && r.back().core == core) {
    ++r.back().count;
  } else {
    r.push_back(Turn{core, 1});
  }
}

}  // namespace toolchain
