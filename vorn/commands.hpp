// The commands of vorn, each returning the exit status it ends with.
#pragma once

#include "commandline.hpp"

namespace vorn {

int runcommand(const RunArgs& a);
int checkcommand(const CheckArgs& a);
int tracecommand(const RunArgs& a);
int discommand(const DisArgs& a);
int racecommand(const RunArgs& a);
int gradecommand(const GradeArgs& a);
int similarcommand(const SimilarArgs& a);

}  // namespace vorn
