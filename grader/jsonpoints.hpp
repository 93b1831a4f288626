// Points in the JSON reports: a whole number of points as an integer, else the decimal, so
// that JSON shows them as every other report does (2, 1.5, 0.001; never 2.0).
#pragma once

#include <nlohmann/json.hpp>

#include "results.hpp"

namespace grader {

inline nlohmann::json pointsjson(Points p) {
  if (p % pointsPerUnit == 0) return p / pointsPerUnit;
  return pointsvalue(p);
}

}  // namespace grader
