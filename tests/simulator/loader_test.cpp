#include "loader.hpp"
#include "simfixture.hpp"

#include <cstdio>

namespace {

using Loader = SimTest;

vornsim::Machine sim;  // the tests outside the fixture load into this one

// Loads object-file text; returns the message of a refused file, "" for a loaded one.
std::string load(const std::string& text, Capture& out) {
  vornsim::resetmachine(sim, out.file());
  std::FILE* f = textfile(text);
  std::string message;
  try {
    vornsim::loadfile(sim, f);
  } catch (const vornsim::Exit& e) {
    EXPECT_EQ(e.status, 1);
    message = out.text();
  }
  std::fclose(f);
  return message;
}

TEST(Loader, WrittenLayoutFillsMemory) {
  Capture out;
  ASSERT_EQ(load("586417,\n100, 2,\n15, 1, 0, 5,\n9, 0, 0, 101,\n5000, 2,\n7, \n101, \n0\n", out), "");
  EXPECT_EQ(sim.mem[100], isa::encode(15, 1, 0, 5));
  EXPECT_EQ(sim.mem[101], isa::encode(9, 0, 0, 101));
  EXPECT_EQ(sim.mem[5000], 7);
  EXPECT_EQ(sim.mem[5001], 101);
  EXPECT_EQ(sim.mem[102], 0);
}

TEST(Loader, SeparatorsDoNotMatter) {
  const char* layouts[] = {
      "586417, 100, 1, 51, 0, 0, 0, 5000, 1, -9, 0",
      "586417\n100\n1\n51\n0\n0\n0\n5000\n1\n-9\n",
      "586417,100,1,51,0,0,0,5000,1,-9,",
      "\r\n586417,\r\n\r\n100,\t1,\r\n51, 0, 0, 0,\r\n5000, 1,\r\n-9, \r\n0\r\n",
      "+586417 +100 +1 51 0 0 +0 5000 1 -9",
      "586417,100,1,51,0,0,0,5000,1,-9",  // nothing after the last word is needed
  };
  for (const char* text : layouts) {
    Capture out;
    EXPECT_EQ(load(text, out), "") << text;
    EXPECT_EQ(sim.mem[100], isa::encode(51, 0, 0, 0)) << text;
    EXPECT_EQ(sim.mem[5000], -9) << text;
  }
}

TEST(Loader, ImmKeepsLowBitsAndDataWinsOverCode) {
  Capture out;
  ASSERT_EQ(load("586417, 0, 3, 1, 0, 0, 70000, 1, 0, 0, 40000, 1, 0, 0, -1, 2, 1, 99, 0", out), "");
  EXPECT_EQ(isa::decode(sim.mem[0]).imm, 4464);
  EXPECT_EQ(isa::decode(sim.mem[1]).imm, -25536);
  EXPECT_EQ(sim.mem[2], 99);  // the data word replaced the code word
}

TEST(Loader, SectionsMayTouchBothEndsOfMemory) {
  Capture out;
  EXPECT_EQ(load("586417, 0, 1, 51, 0, 0, 0, 19999, 1, 5,", out), "");
  EXPECT_EQ(sim.mem[19999], 5);
  // An empty section may start anywhere.
  EXPECT_EQ(load("586417, -5, 0, 99999, 0,", out), "");
}

TEST(Loader, RefusedFiles) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  };
  // A file that fails at the magic is "not vorn object"; once the magic is read, a failure is a
  // "bad object file". The range rows miss by one word: 19999 + 2 and 19990 + 11 both end at
  // 20001, while memory has 20000 words.
  const Case cases[] = {
      {"empty file", "", "not vorn object"},
      {"wrong magic", "586418, 100, 0, 5000, 0, 0", "not vorn object"},
      {"assembly text", ".symbol\n.code 100\n", "not vorn object"},
      {"magic beyond 32 bits", "99999999999, 100, 0", "not vorn object"},
      {"lone sign", "-, 100", "not vorn object"},
      {"ends in the code", "586417, 100, 2, 51, 0, 0, 0, 51, 0", "bad object file"},
      {"ends before the data header", "586417, 100, 0,", "bad object file"},
      {"ends in the data", "586417, 100, 0, 5000, 3, 1, 2", "bad object file"},
      {"letter for a number", "586417, 100, 1, 51, x, 0, 0, 5000, 0", "bad object file"},
      {"blank before the comma", "586417 , 100, 0, 5000, 0", "bad object file"},
      {"two commas", "586417,, 100, 0, 5000, 0", "bad object file"},
      {"vertical tab", "586417,\v100, 0, 5000, 0", "bad object file"},
      {"number beyond 32 bits", "586417, 100, 1, 51, 0, 0, 2147483648, 5000, 0", "bad object file"},
      {"code below memory", "586417, -1, 1, 51, 0, 0, 0, 5000, 0", "bad object file"},
      {"code past memory", "586417, 19999, 2, 51, 0, 0, 0, 51, 0, 0, 0, 5000, 0", "bad object file"},
      {"data past memory", "586417, 100, 0, 19990, 11", "bad object file"},
      {"huge count", "586417, 100, 2147483647", "bad object file"},
      // A negative count is no empty section: the numbers after it are no header.
      {"negative code count", "586417, 100, -5, 5000, 0, 0", "bad object file"},
      {"negative data count", "586417, 100, 0, 5000, -1, 0", "bad object file"},
      {"most negative count", "586417, 100, -2147483648, 5000, 0", "bad object file"},
  };
  for (const Case& c : cases) {
    Capture out;
    EXPECT_EQ(load(c.text, out), c.message) << c.what;
  }
}

TEST(Loader, ReadnumTakesTheFullSignedRange) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  };
  const Case cases[] = {{"2147483647", true, 2147483647},
                        {"-2147483648", true, INT32_MIN},
                        {"-2147483649", false, 0},
                        {"0007", true, 7},
                        {"-0", true, 0},
                        {"+-1", false, 0}};
  for (const Case& c : cases) {
    std::FILE* f = textfile(c.text);
    const std::optional<std::int32_t> got = vornsim::readnum(f);
    std::fclose(f);
    // Must stop the test on a mismatch, since the value is dereferenced below.
    ASSERT_EQ(got.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(*got, c.value) << c.text;
    }
  }
}

TEST(Loader, ReadnumConsumesOneCommaOnly) {
  std::FILE* f = textfile("5,,6");
  EXPECT_EQ(vornsim::readnum(f), 5);
  // The first call took the 5 and one comma, so this one starts at the second comma and finds no
  // number.
  EXPECT_EQ(vornsim::readnum(f), std::nullopt);
  std::fclose(f);
  f = textfile("5-6");  // a sign starts the next number
  EXPECT_EQ(vornsim::readnum(f), 5);
  EXPECT_EQ(vornsim::readnum(f), -6);
  std::fclose(f);
}

}  // namespace
