// The machine explained: what an instruction does, in a sentence written from the instruction
// set's table, and filled with a step's values where there is a step ("stores 4 (r3) into word
// 10507 (fp 10506 + 1)"), naming what lives at an address from the compiler's record (a
// global, an array's element, a word of a frame, the argument stack, the heap); and what a
// line of the source became.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "run/session.hpp"

namespace toolchain {

// What lives at an address of a program's memory, in words ("total", "marks[2]", "the return
// address in fact's frame", "the argument stack", "the heap", "code of main"); fp and pc, when
// given, name the words of the frame of the function at pc.
std::string whatlives(const Program& p, const CodeIndex& index, std::int32_t addr,
                      std::optional<std::int32_t> fp = std::nullopt, std::int32_t pc = -1);

// What the instruction word at pc does, without values: "stores r3 into the word at fp + 1".
std::string explain(const Program& p, const CodeIndex& index, std::int32_t word, std::int32_t pc);

// What a step did, with its values: the registers before it for the operands, those after it
// and the word it wrote for what it made.
std::string explainstep(const Program& p, const CodeIndex& index, const StepRecord& r);

// What a line of the source became: its instructions with their addresses, and the registers
// its function's locals live in. "" for a line that made no code.
std::string explainline(const Program& p, const CodeIndex& index, int line);

}  // namespace toolchain
