// The end-to-end cases of every platform, each written once.

#include "cases.h"

#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>

#include "expected_output.h"
#include "golden.h"
#include "report.h"

namespace velmorick::e2e {

namespace {

using testing::report;

const std::string complete_input = "5\n3\n9\n3\n-2\n7\n0\n";
const std::string bad_integer = golden_data_error;
const std::string end_of_input = golden_end_error;
const std::string write_failed = golden_device_error;

e2e_case run_of(std::string name, std::string input, std::string out, std::string err, int status) {
  e2e_case c;
  c.name = std::move(name);
  c.run.input = std::move(input);
  c.out = std::move(out);
  c.err = std::move(err);
  c.status = status;
  return c;
}

e2e_case complete_run(std::string name, std::string input) {
  return run_of(std::move(name), std::move(input), golden_run, "", 0);
}

// The case once from a pipe and once from a file.
void from_pipe_and_file(std::vector<e2e_case>& cases, const e2e_case& c) {
  for (const auto in : {input_kind::pipe, input_kind::file}) {
    e2e_case from = c;
    from.name += in == input_kind::pipe ? "_from_a_pipe" : "_from_a_file";
    from.run.in = in;
    cases.push_back(from);
  }
}

// One value a line.
std::string values_input(const std::vector<std::int32_t>& values) {
  std::string input;
  for (const auto v : values) input += std::to_string(v) + "\n";
  return input;
}

}  // namespace

std::vector<e2e_case> complete_run_cases() {
  std::vector<e2e_case> cases;
  // Each layout also with CR LF line ends where marked: CR LF reads as one
  // LF wherever it lies, here with the blanks filling the first 4096-byte
  // read of the input up to the CR.
  const struct {
    const char* name;
    std::string input;
    bool also_crlf;
  } layouts[] = {
      {"one_per_line", complete_input, true},
      {"several_per_line", "5 3 9\n3\t-2\n\n\n   7 0", true},
      {"spellings", "+5\n0003\n16#9#\n2#11#\n-2\n7E0\n-0 and then text that is never read", true},
      {"text_after_the_seventh_value", complete_input + "x\n", false},
      {"crlf_and_lf_mixed", "5\r\n3\n9\r\n3\n-2\r\n7\n0", false},
      {"crlf_across_the_first_read", std::string(4094, ' ') + crlf(complete_input), false},
  };
  for (const auto& layout : layouts) {
    from_pipe_and_file(cases, complete_run(layout.name, layout.input));
    if (layout.also_crlf)
      from_pipe_and_file(cases, complete_run(layout.name + std::string("_crlf"), crlf(layout.input)));
  }

  const struct {
    const char* name;
    std::vector<std::int32_t> values;
  } sequences[] = {
      {"extremes", {INT_MIN, INT_MAX, INT_MIN, 0, INT_MAX, -1, INT_MIN}},
      {"descending", {7, 6, 5, 4, 3, 2, 1}},
      {"ascending", {1, 2, 3, 4, 5, 6, 7}},
      {"all_equal", {4, 4, 4, 4, 4, 4, 4}},
  };
  for (const auto& s : sequences) {
    const std::string out = expected_output(s.values);
    cases.push_back(run_of(std::string(s.name), values_input(s.values), out, "", 0));
    cases.push_back(run_of(std::string(s.name) + "_crlf", crlf(values_input(s.values)), out, "", 0));
  }

  e2e_case with_arguments = complete_run("arguments_change_nothing", complete_input);
  with_arguments.run.args = {"--help", "-x", "16#FF#"};
  cases.push_back(with_arguments);

  cases.push_back(run_of("seventh_value_at_the_end_of_input", "1 2 3 4 5 6 7",
                         expected_output({1, 2, 3, 4, 5, 6, 7}), "", 0));

  // A form feed is skipped only in a file, where the page ends.
  e2e_case form_feed = complete_run("form_feed_first_in_a_file", "\f" + complete_input);
  form_feed.run.in = input_kind::file;
  cases.push_back(form_feed);
  cases.push_back(
      run_of("form_feed_first_in_a_pipe", "\f" + complete_input, expected_output({}), bad_integer, 1));
  return cases;
}

std::vector<e2e_case> failed_run_cases() {
  std::vector<e2e_case> cases;
  const std::vector<std::int32_t> six = {1, 2, 3, 4, 5, 6};
  // What follows the values read before the turn that fails.
  const struct {
    const char* name;
    const char* rest;
    std::string err;
  } endings[] = {
      {"letter", "x\n", bad_integer},
      {"out_of_range", "2147483648\n", bad_integer},
      {"based_mark_at_the_end", "12#\n", report("QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tigeau:59")},
      {"end_of_input", "", end_of_input},
      {"blanks_then_end_of_input", " \n\n\t", end_of_input},
  };
  // Every turn with LF line ends, and the first, a middle and the last with
  // CR LF.
  const struct {
    const char* suffix;
    bool crlf;
    std::vector<std::size_t> turns;
  } line_ends[] = {{"", false, {1, 2, 3, 4, 5, 6, 7}}, {"_crlf", true, {1, 4, 7}}};
  for (const auto& line_end : line_ends) {
    for (const std::size_t turn : line_end.turns) {
      const std::vector<std::int32_t> before(six.begin(), six.begin() + static_cast<long>(turn - 1));
      for (const auto& ending : endings) {
        const std::string input = values_input(before) + ending.rest;
        cases.push_back(
            run_of(std::string(ending.name) + line_end.suffix + "_at_turn_" + std::to_string(turn),
                   line_end.crlf ? crlf(input) : input, expected_output(before), ending.err, 1));
      }
    }
  }
  cases.push_back(
      run_of("end_of_input_after_the_sixth_value", "1 2 3 4 5 6", expected_output(six), end_of_input, 1));
  cases.push_back(run_of("underscore_at_the_end_of_a_field", "\t 5 \t\n8:3:\n9_\n", expected_output({5, 3}),
                         bad_integer, 1));
  // Only CR LF is a line end: a CR alone is an ordinary character.
  cases.push_back(run_of("lone_cr", "1\r2\r\n", expected_output({1}), bad_integer, 1));
  return cases;
}

std::vector<e2e_case> stream_failure_cases() {
  std::vector<e2e_case> cases;
  const struct {
    const char* name;
    output_kind out;
  } sinks[] = {
      {"output_to_a_full_device", output_kind::dev_full},
      {"output_closed", output_kind::closed},
      {"output_to_a_pipe_nobody_reads", output_kind::broken_pipe},
  };
  for (const auto& sink : sinks) {
    e2e_case c = run_of(sink.name, complete_input, "", write_failed, 1);
    c.run.out = sink.out;
    cases.push_back(c);
  }

  // A closed standard error loses the report, not the exit status.
  e2e_case no_report = run_of("error_closed", "1\nx\n", expected_output({1}), "", 1);
  no_report.run.stderr_closed = true;
  cases.push_back(no_report);
  e2e_case neither = run_of("error_closed_and_output_to_a_full_device", complete_input, "", "", 1);
  neither.run.stderr_closed = true;
  neither.run.out = output_kind::dev_full;
  cases.push_back(neither);

  const struct {
    const char* name;
    input_kind in;
  } sources[] = {{"input_a_directory", input_kind::directory}, {"input_closed", input_kind::closed}};
  for (const auto& source : sources) {
    e2e_case c = run_of(source.name, "", expected_output({}),
                        report("QEL.IO_EXCEPTIONS.DEVICE_ERROR", "a-textio:778"), 1);
    c.run.in = source.in;
    cases.push_back(c);
  }
  return cases;
}

std::vector<e2e_case> heap_exhaustion_cases() {
  std::vector<e2e_case> cases;
  const std::vector<std::int32_t> values = {5, 3, 9, 3, -2, 7, 0};
  for (int nth = 1; nth <= 7; ++nth) {
    const std::vector<std::int32_t> before(values.begin(), values.begin() + nth - 1);
    e2e_case c = run_of("at_cell_" + std::to_string(nth), complete_input, expected_output(before),
                        report("STORAGE_ERROR", "heap exhausted"), 1);
    c.probe = true;
    c.run.env = {"VELMORICK_PROBE_FAIL_CELL=" + std::to_string(nth)};
    cases.push_back(c);
  }
  return cases;
}

namespace {

// Each fault the probe commits, under the name a target lists it by, and
// the report it gives. A fault that some kernels report otherwise than as
// itself has a row for each way, named fault:how. Every other row of the
// fault table is checked through the mapping alone, by the unit tests.
struct fault_row {
  std::string_view key;
  const char* name;
  const char* message;
  // The probe's name of the fault: the key up to its colon.
  std::string_view fault() const { return key.substr(0, key.find(':')); }
};

constexpr fault_row fault_rows[] = {
    {"null_read", "PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION"},
    {"guarded_read", "STORAGE_ERROR", "stack overflow (or erroneous memory access)"},
    {"stack_overflow", "STORAGE_ERROR", "EXCEPTION_STACK_OVERFLOW"},
    {"divide_by_zero", "CONSTRAINT_ERROR", "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {"integer_overflow", "CONSTRAINT_ERROR", "EXCEPTION_INT_OVERFLOW"},
    // An address the kernel reports without it (MIPS: an address error).
    {"kernel_address_read", "PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION"},
    {"misaligned", "CONSTRAINT_ERROR", "EXCEPTION_DATATYPE_MISALIGNMENT"},
    // A misaligned interlocked update refused as an invalid operand, SIGILL.
    {"misaligned:invalid_operand", "PROGRAM_ERROR", "unhandled signal"},
    {"single_step", "PROGRAM_ERROR", "EXCEPTION_SINGLE_STEP"},
    {"breakpoint", "PROGRAM_ERROR", "unhandled signal"},
    {"illegal_instruction", "PROGRAM_ERROR", "unhandled signal"},
    // A privileged instruction in user mode: its own code where the
    // processor has one; a general protection fault, which Linux reports as
    // SIGSEGV; an undefined instruction.
    {"privileged_instruction", "PROGRAM_ERROR", "EXCEPTION_PRIV_INSTRUCTION"},
    {"privileged_instruction:protection_fault", "PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION"},
    {"privileged_instruction:undefined", "PROGRAM_ERROR", "unhandled signal"},
    // No instruction commits these in 64-bit mode, only the dispatcher
    // raises them, or Wine does not deliver them: raised as software
    // exceptions with their code, they take the same way through the
    // handler.
    {"raise_stack_overflow", "STORAGE_ERROR", "EXCEPTION_STACK_OVERFLOW"},
    {"raise_int_overflow", "CONSTRAINT_ERROR", "EXCEPTION_INT_OVERFLOW"},
    {"raise_array_bounds_exceeded", "CONSTRAINT_ERROR", "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {"raise_datatype_misalignment", "CONSTRAINT_ERROR", "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {"raise_noncontinuable_exception", "PROGRAM_ERROR", "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {"raise_invalid_disposition", "PROGRAM_ERROR", "EXCEPTION_INVALID_DISPOSITION"},
    {"raise_in_page_error", "PROGRAM_ERROR", "unhandled signal"},
};

// What every machine of a platform commits; each Linux architecture adds
// its own (the column faults of cmake/architectures.tsv).
struct platform_faults {
  std::string_view platform;
  std::vector<std::string_view> faults;
};

const std::vector<platform_faults>& platforms() {
  static const std::vector<platform_faults> all = {
      {"linux", {"null_read", "guarded_read", "stack_overflow", "breakpoint", "illegal_instruction"}},
      // Wine ends a thread whose stack overflows when the exception frame
      // does not fit on the last page, and clears the alignment-check flag
      // and retries the load: those two are raised.
      {"windows",
       {"null_read", "guarded_read", "divide_by_zero", "single_step", "breakpoint", "illegal_instruction",
        "privileged_instruction", "raise_stack_overflow", "raise_int_overflow", "raise_array_bounds_exceeded",
        "raise_datatype_misalignment", "raise_noncontinuable_exception", "raise_invalid_disposition",
        "raise_in_page_error"}},
  };
  return all;
}

const platform_faults* platform_of(std::string_view platform) {
  for (const auto& p : platforms()) {
    if (p.platform == platform) return &p;
  }
  return nullptr;
}

// The platform's faults and the machine's, "-" or words split by "|".
std::vector<std::string_view> faults_of(std::string_view platform, std::string_view machine_faults) {
  std::vector<std::string_view> keys;
  if (const auto* p = platform_of(platform)) keys = p->faults;
  if (machine_faults == "-") return keys;
  while (!machine_faults.empty()) {
    const auto bar = machine_faults.find('|');
    keys.push_back(machine_faults.substr(0, bar));
    machine_faults = bar == std::string_view::npos ? "" : machine_faults.substr(bar + 1);
  }
  return keys;
}

bool listed(const std::vector<std::string_view>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

std::vector<std::string> fault_list_problems(std::string_view platform, std::string_view machine_faults) {
  std::vector<std::string> problems;
  if (platform_of(platform) == nullptr) problems.push_back("no platform called " + std::string(platform));
  std::vector<std::string_view> faults;
  for (const auto key : faults_of(platform, machine_faults)) {
    const auto* row = std::find_if(std::begin(fault_rows), std::end(fault_rows),
                                   [&](const fault_row& r) { return r.key == key; });
    if (row == std::end(fault_rows)) {
      problems.push_back("no fault row called " + std::string(key));
    } else if (listed(faults, row->fault())) {
      problems.push_back(std::string(row->fault()) + " listed twice");
    } else {
      faults.push_back(row->fault());
    }
  }
  return problems;
}

std::vector<e2e_case> processor_fault_cases(std::string_view platform, std::string_view machine_faults) {
  const auto keys = faults_of(platform, machine_faults);
  std::vector<e2e_case> cases;
  for (const auto& row : fault_rows) {
    if (!listed(keys, row.key)) continue;
    // The fault strikes when the first cell is asked for.
    e2e_case c = run_of(std::string(row.fault()), complete_input, expected_output({}),
                        report(row.name, row.message), 1);
    c.probe = true;
    c.run.env = {"VELMORICK_PROBE_FAULT=" + std::string(row.fault())};
    cases.push_back(c);
  }
  return cases;
}

namespace {

// The calls a handler might use to ask whether a byte may be read, or to
// copy one: containers and service managers refuse them, an emulator of
// user space lacks the first.
std::vector<refused_call> answered_with(int error, bool with_pipes) {
  std::vector<refused_call> calls = {{SYS_process_vm_readv, error}};
  if (with_pipes) {
#ifdef SYS_pipe
    calls.push_back({SYS_pipe, error});
#endif
    calls.push_back({SYS_pipe2, error});
  }
  return calls;
}

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

struct hostile_process {
  const char* name;
  hostile_conditions conditions;
};

// RLIMIT_NOFILE 3: no descriptor beyond the standard streams.
std::vector<hostile_process> hostile_processes() {
  const std::vector<int> all_fault_signals(std::begin(fault_signals), std::end(fault_signals));
  std::vector<hostile_process> processes(5);
  processes[0].name = "in_a_sandbox_refusing_process_vm_readv_and_pipes";
  processes[0].conditions.refused_calls = answered_with(EPERM, true);
  processes[1].name = "without_process_vm_readv_and_with_no_descriptor_for_a_pipe";
  processes[1].conditions.refused_calls = answered_with(ENOSYS, false);
  processes[1].conditions.open_files_limit = 3;
  processes[2].name = "with_process_vm_readv_answering_efault";
  processes[2].conditions.refused_calls = answered_with(EFAULT, false);
  processes[3].name = "with_the_fault_signals_blocked";
  processes[3].conditions.blocked_signals = all_fault_signals;
  processes[4].name = "with_the_fault_signals_ignored";
  processes[4].conditions.ignored_signals = all_fault_signals;
  return processes;
}

}  // namespace

std::vector<e2e_case> hostile_process_cases(std::string_view platform, std::string_view machine_faults) {
  std::vector<e2e_case> cases;
  if (platform != "linux") return cases;
  for (const hostile_process& process : hostile_processes()) {
    for (const e2e_case& plain : processor_fault_cases(platform, machine_faults)) {
      e2e_case c = plain;
      c.name += std::string("_") + process.name;
      c.run.hostile = process.conditions;
      cases.push_back(c);
    }
  }
  // A sandbox that answers every write with 0: a write that takes no byte
  // is a failed write, not one to make again. The output and the report
  // are lost, not the exit status.
  e2e_case nothing_taken =
      run_of("complete_run_in_a_sandbox_answering_every_write_with_0", complete_input, "", "", 1);
  nothing_taken.run.hostile.refused_calls = {{SYS_write, 0}};
  cases.push_back(nothing_taken);
  return cases;
}

}  // namespace velmorick::e2e
