// A C++ exception with the fault handler in force, in a child process: the
// vectored handler lets it pass to the catch clause that takes it. Only the
// test programs throw one: theirs is how a raised error reaches a test.

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/text_stream.h"
#include "failure/exception_data.h"
#include "failure/fault_handler.h"
#include "failure/raise.h"
#include "fake_stream.h"

namespace velmorick::testing {
namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;

TEST(windows_failure_path, a_thrown_error_is_no_fault) {
  EXPECT_EXIT(
      {
        fake_stream in;
        fake_stream out;
        reset_floating_point();
        install_SEH_handler();
        init_standard_streams({&in, &out, platform_standard_streams().error});
        try {
          raise_exception(&data_error, "caught");
        } catch (const exception_occurrence&) {
          std::_Exit(7);
        }
      },
      ExitedWithCode(7), Eq(""));
}

}  // namespace
}  // namespace velmorick::testing
