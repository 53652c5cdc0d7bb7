// Files written and read back are the same model to the last bit: random
// models with values of every size (ranges on huge right-hand sides among
// them) through LP and free MPS, and what the formats cannot hold (a model
// name with a line break, names longer than a token) replaced with a warning
// instead of a file the reader refuses or misreads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "vexlin.h"

namespace {

struct holder {
  model_rec* lp;
  explicit holder(model_rec* m) : lp(m) {}
  holder(const holder&) = delete;
  ~holder() { delete_lp(lp); }
};

void VX_CALL collect(model_rec*, void* handle, const char* text) { *static_cast<std::string*>(handle) += text; }

enum class format { lp, free_mps, fixed_mps };

std::string write(model_rec* lp, format f) {
  FILE* out = std::tmpfile();
  const vbool ok = f == format::lp ? write_LP(lp, out) : f == format::free_mps ? write_freeMPS(lp, out) : write_MPS(lp, out);
  EXPECT_TRUE(ok);
  std::string text;
  std::rewind(out);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  std::fclose(out);
  return text;
}

model_rec* read(const std::string& text, format f) {
  FILE* in = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), in);
  std::rewind(in);
  model_rec* lp = f == format::lp ? read_lp(in, 1, nullptr) : f == format::free_mps ? read_freemps(in, 1) : read_mps(in, 1);
  std::fclose(in);
  return lp;
}

// The limits lo <= row <= hi that the solver sees.
void limits(model_rec* lp, int i, double& lo, double& hi) {
  const double rhs = get_rh(lp, i), range = get_rh_range(lp, i);
  if (is_constr_type(lp, i, ROW_EQ)) {
    lo = hi = rhs;
  } else if (is_constr_type(lp, i, ROW_GE)) {
    lo = rhs;
    hi = range >= 1e30 ? 1e30 : rhs + range;
  } else {
    hi = rhs;
    lo = range >= 1e30 ? -1e30 : rhs - range;
  }
}

// Exact equality through the getters; an MPS file holds the equivalent
// minimisation.
void expect_identical(model_rec* a, model_rec* b, bool as_minimisation, const std::string& text) {
  ASSERT_EQ(get_Nrows(a), get_Nrows(b)) << text;
  ASSERT_EQ(get_Ncolumns(a), get_Ncolumns(b)) << text;
  const double sense = as_minimisation && is_maxim(a) ? -1 : 1;
  for (int i = 1; i <= get_Nrows(a); ++i) {
    EXPECT_EQ(get_constr_type(a, i), get_constr_type(b, i)) << "row " << i << "\n" << text;
    double la, ha, lb, hb;
    limits(a, i, la, ha);
    limits(b, i, lb, hb);
    EXPECT_EQ(la, lb) << "row " << i << "\n" << text;
    EXPECT_EQ(ha, hb) << "row " << i << "\n" << text;
  }
  EXPECT_EQ(sense * get_rh(a, 0), get_rh(b, 0)) << text;
  for (int j = 1; j <= get_Ncolumns(a); ++j) {
    for (int i = 0; i <= get_Nrows(a); ++i)
      EXPECT_EQ((i == 0 ? sense : 1) * get_mat(a, i, j), get_mat(b, i, j)) << "row " << i << " column " << j;
    EXPECT_EQ(get_lowbo(a, j), get_lowbo(b, j)) << "column " << j << "\n" << text;
    EXPECT_EQ(get_upbo(a, j), get_upbo(b, j)) << "column " << j << "\n" << text;
    EXPECT_EQ(is_int(a, j), is_int(b, j)) << "column " << j;
  }
}

// A value of any size and any number of digits.
double any_value(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> exponent(-8, 13);
  switch (rng() % 4) {
    case 0: return std::round(unit(rng) * 100);
    case 1: return unit(rng) * std::pow(10.0, exponent(rng));
    case 2: return 1.0 / static_cast<double>(rng() % 97 + 3);
    default: return std::round(unit(rng) * 1e13);
  }
}

model_rec* random_model(std::mt19937_64& rng) {
  const int rows = 1 + static_cast<int>(rng() % 6), cols = 1 + static_cast<int>(rng() % 6);
  model_rec* lp = make_lp(rows, cols);
  for (int j = 1; j <= cols; ++j) {
    // Every column gets an objective entry, so that the LP file names the
    // columns in their order.
    set_mat(lp, 0, j, any_value(rng) + 0.5);
    for (int i = 1; i <= rows; ++i)
      if (rng() % 2) set_mat(lp, i, j, any_value(rng));
    switch (rng() % 4) {
      case 0: set_bounds(lp, j, -std::fabs(any_value(rng)) - 1, std::fabs(any_value(rng))); break;
      case 1: set_bounds(lp, j, -1e30, any_value(rng)); break;
      case 2: set_int(lp, j, VX_TRUE); break;
      default: break;
    }
  }
  for (int i = 1; i <= rows; ++i) {
    const int type = static_cast<int>(rng() % 3) + 1;
    set_constr_type(lp, i, type);
    // Huge right-hand sides with small ranges: the cases where too few
    // digits turn a range into another one, or a row into an equality.
    const double rhs = rng() % 3 == 0 ? (rng() % 2 ? 1e12 : 9e12) * (rng() % 2 ? 1 : -1) : any_value(rng);
    set_rh(lp, i, rhs);
    if (type != ROW_EQ && rng() % 2) set_rh_range(lp, i, rng() % 2 ? 83 : 3 + std::fabs(any_value(rng)) * 1e-3);
  }
  set_rh(lp, 0, any_value(rng));
  if (rng() % 2) set_maxim(lp);
  return lp;
}

TEST(FileRoundTrip, RandomModelsComeBackToTheLastBit) {
  std::mt19937_64 rng(20261226);
  for (int k = 0; k < 300; ++k) {
    SCOPED_TRACE("model " + std::to_string(k));
    holder original(random_model(rng));
    for (format f : {format::lp, format::free_mps}) {
      const std::string text = write(original.lp, f);
      holder back(read(text, f));
      ASSERT_NE(back.lp, nullptr) << text;
      expect_identical(original.lp, back.lp, f != format::lp, text);
    }
  }
}

TEST(FileRoundTrip, FixedMpsSaysWhenValuesLoseDigits) {
  holder lp(make_lp(1, 2));
  set_mat(lp.lp, 1, 1, 1.0 / 3);
  set_mat(lp.lp, 1, 2, 2);
  set_rh(lp.lp, 1, 9e12 + 3);
  std::string messages;
  put_logfunc(lp.lp, collect, &messages);
  set_verbose(lp.lp, 2);
  write(lp.lp, format::fixed_mps);
  EXPECT_NE(messages.find("write_MPS: 2 values lose digits in the 12-character fields of fixed MPS"),
            std::string::npos)
      << messages;
  messages.clear();
  set_mat(lp.lp, 1, 1, 0.25);
  set_rh(lp.lp, 1, 1e12);
  write(lp.lp, format::fixed_mps);
  EXPECT_EQ(messages, "");
}

TEST(FileRoundTrip, WhatTheFormatCannotHoldIsReplacedWithAWarning) {
  holder lp(make_lp(1, 2));
  set_mat(lp.lp, 1, 1, 1);
  set_mat(lp.lp, 1, 2, 2);
  set_rh(lp.lp, 1, 4);
  set_lp_name(lp.lp, "n\nENDATA");
  // A name beyond the LP scanner's token limit.
  const std::string long_name(9000, 'x');
  set_col_name(lp.lp, 2, long_name.c_str());
  std::string messages;
  put_logfunc(lp.lp, collect, &messages);
  set_verbose(lp.lp, 2);
  for (format f : {format::lp, format::free_mps, format::fixed_mps}) {
    messages.clear();
    const std::string text = write(lp.lp, f);
    holder back(read(text, f));
    ASSERT_NE(back.lp, nullptr) << text.substr(0, 400);
    ASSERT_EQ(get_Nrows(back.lp), 1);
    ASSERT_EQ(get_Ncolumns(back.lp), 2);
    EXPECT_EQ(get_mat(back.lp, 1, 2), 2);
    if (f != format::lp) {
      EXPECT_NE(messages.find("model name 'n\nENDATA' cannot be written"), std::string::npos) << messages;
      EXPECT_STREQ(get_lp_name(back.lp), "");
    } else {
      EXPECT_NE(messages.find("cannot be written in LP format; written as 'C2'"), std::string::npos) << messages;
    }
  }
  // The free format holds the long name.
  holder back(read(write(lp.lp, format::free_mps), format::free_mps));
  EXPECT_EQ(get_col_name(back.lp, 2), long_name);
}

TEST(FileRead, BinaryInputIsRefusedAtOnce) {
  // Endless devices: each reader stops at the first byte no text holds
  // (before, /dev/zero was gathered without end).
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    SCOPED_TRACE(device);
    FILE* probe = std::fopen(device, "r");
    if (!probe) continue;
    std::fclose(probe);
    EXPECT_EQ(read_LP(device, 0, nullptr), nullptr);
    EXPECT_EQ(read_MPS(device, 0), nullptr);
    EXPECT_EQ(read_freeMPS(device, 0), nullptr);
  }
  // A NUL inside an otherwise valid file, with the line it is on.
  const std::string mps = "NAME\nROWS\n N obj\n L r1\nCOLUMNS\n x obj 1 r1 1\nRHS\n RHS r1 4\nENDATA\n";
  holder good(read(mps, format::free_mps));
  ASSERT_NE(good.lp, nullptr);
  std::string bad = mps;
  bad.insert(bad.find(" x obj"), std::string("\0", 1));
  testing::internal::CaptureStdout();
  EXPECT_EQ(read(bad, format::free_mps), nullptr);
  const std::string mps_messages = testing::internal::GetCapturedStdout();
  EXPECT_NE(mps_messages.find("Binary byte 0x00 on line 6: not an MPS file"), std::string::npos) << mps_messages;

  const std::string lp = "max: x;\nc1: x <= 4;\n/* \x01 */ x <= 3;\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(read(lp, format::lp), nullptr);
  const std::string lp_messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(lp_messages.find("Binary byte 0x01 on line 3: not an LP file"), std::string::npos) << lp_messages;
}

}  // namespace
