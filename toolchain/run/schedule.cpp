#include "run/schedule.hpp"

namespace toolchain {

std::optional<Schedule> schedulenamed(std::string_view name) {
  if (name == "alternate") return Schedule::alternate;
  if (name == "random") return Schedule::random;
  return std::nullopt;
}

std::string_view schedulename(Schedule s) { return s == Schedule::alternate ? "alternate" : "random"; }

}  // namespace toolchain
