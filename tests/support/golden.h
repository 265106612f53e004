#pragma once

// The program's texts as the tests expect them. C reads this header too: the
// benchmark's floor program (bench/floor.c) writes the same texts.
#ifdef __cplusplus
#define GOLDEN_TEXT(name) inline constexpr const char* name
#else
#define GOLDEN_TEXT(name) static const char name[]
#endif

// Standard output of a complete run with 5, 3, 9, 3, -2, 7 and 0, the final
// line terminator included.
GOLDEN_TEXT(golden_run) =
    "This program takes in 7 integers and organizes them in ascending order as it takes them. "
    "The prompts provide instructions.\n"
    "Enter the value you wish to add to the list. \n"
    "\n"
    "This is the List\n"
    "          5\n"
    "Enter the value you wish to add to the list. \n"
    "\n"
    "This is the List\n"
    "          3          5\n"
    "Enter the value you wish to add to the list. \n"
    "\n"
    "This is the List\n"
    "          3          5          9\n"
    "Enter the value you wish to add to the list. \n"
    "\n"
    "This is the List\n"
    "          3          3          5          9\n"
    "Enter the value you wish to add to the list. \n"
    "\n"
    "This is the List\n"
    "         -2          3          3          5          9\n"
    "Enter the value you wish to add to the list. \n"
    "\n"
    "This is the List\n"
    "         -2          3          3          5          7          9\n"
    "Enter the value you wish to add to the list. \n"
    "\n"
    "This is the List\n"
    "         -2          0          3          3          5          7          9\n"
    "this Program ended normally\n";

// The reports on standard error of an input that is no integer where a value
// is expected, of an input that ends there, and of a write to standard output
// that fails.
GOLDEN_TEXT(golden_data_error) =
    "\nraised QEL.IO_EXCEPTIONS.DATA_ERROR : a-tiinio:89 instantiated at a-inteio:18\n";
GOLDEN_TEXT(golden_end_error) = "\nraised QEL.IO_EXCEPTIONS.END_ERROR : a-textio:409\n";
GOLDEN_TEXT(golden_device_error) = "\nraised QEL.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1083\n";
