// What vorn race --all prints of an exploration of every schedule: the report of its outcomes
// as text or as one JSON object, and the story of one outcome's witness in two lanes.
#pragma once

#include <string>

#include "build/program.hpp"
#include "explore/explorer.hpp"
#include "explore/story.hpp"

namespace vorn {

// The report: whether every schedule was explored, the states and the time, then each
// outcome, numbered, with its preemptions, each core's end and count, the output, and its
// witness as a replay schedule.
std::string exploredtext(const toolchain::Program& p, const toolchain::Exploration& e);
std::string exploredjson(const toolchain::Exploration& e);

// The story of outcome k (from 1) of the report.
std::string storytext(const toolchain::Exploration& e, std::size_t k, const toolchain::Story& s);

}  // namespace vorn
