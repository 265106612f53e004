#pragma once

#include <string>

#include <gtest/gtest.h>

#include "console/text_stream.h"
#include "fake_stream.h"

namespace velmorick::testing {

// The three standard streams on fakes, made ready as at start-up.
class console_fixture : public ::testing::Test {
 protected:
  void SetUp() override { start(""); }

  void start(std::string input) {
    in = fake_stream(std::move(input));
    out = fake_stream();
    err = fake_stream();
    init_standard_streams({&in, &out, &err});
  }

  fake_stream in;
  fake_stream out;
  fake_stream err;
};

}  // namespace velmorick::testing
