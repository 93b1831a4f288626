// A traced step and a run's summary as `vorn trace --json` writes them, and a step's
// instruction as its columns show it: shared by trace and by debug's answers.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "run/tracer.hpp"

namespace vorn {

// One step as a JSON object.
nlohmann::ordered_json stepjson(const toolchain::TracedStep& s, const toolchain::Program& p,
                                const toolchain::CodeIndex& map);

// The summary of a traced run that has ended.
nlohmann::ordered_json summaryjson(const toolchain::Tracer& t);

// The exit status of a traced run, and how it ended in trace's words.
int tracestatus(const toolchain::Session& s);
std::string traceoutcome(const toolchain::Session& s);

}  // namespace vorn
