// A fresh machine for each test, printing into memory.
#pragma once

#include "capture.hpp"
#include "isa.hpp"
#include "machine.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

class SimTest : public ::testing::Test {
 protected:
  // Also called inside table loops: every case starts from a fresh machine and output.
  void SetUp() override {
    out_.emplace();
    vornsim::resetmachine(sim, out_->file());
    vornsim::startstate(sim);
    sim.core[0].active = true;
  }

  vornsim::Core& core(int n = 0) { return sim.core[static_cast<std::size_t>(n)]; }
  std::int32_t& mem(int addr) { return sim.mem[static_cast<std::size_t>(addr)]; }
  std::int32_t& reg(int r, int n = 0) { return core(n).reg[static_cast<std::size_t>(r)]; }

  // Stores instructions from `addr` on.
  void code(int addr, std::initializer_list<isa::Fields> words) {
    for (const isa::Fields& f : words) mem(addr++) = isa::encode(f.op, f.r1, f.r2, f.imm);
  }

  // Executes one instruction of core n; returns the error text if the run ended.
  std::string step(int n = 0) {
    try {
      vornsim::execute(sim, n);
    } catch (const vornsim::Exit& e) {
      EXPECT_EQ(e.status, 1);
      return out_->text();
    }
    return "";
  }

  // Runs the loop; returns everything printed, with "<exit 1>" appended after an error.
  std::string runall() {
    try {
      vornsim::run(sim);
    } catch (const vornsim::Exit& e) {
      return out_->text() + "<exit " + std::to_string(e.status) + ">";
    }
    return out_->text();
  }

  std::string printed() { return out_->text(); }

 protected:
  vornsim::Machine sim;  // each test its own machine

 private:
  std::optional<Capture> out_;
};
