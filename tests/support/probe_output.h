// The "key=value" lines through which probe hosts report to the tests that
// run them, on Linux and under Wine alike.
#pragma once

#include <string>
#include <vector>

#include "kxjvm170/ikx_string.h"

namespace kx_test {

// Prints "key=value" and a line end on standard output, flushed at once (a
// probe may end without returning from main).
void PrintValue(const std::string& key, const std::string& value);

// UTF-8 text of a string ("<null>" for none); releases the reference.
std::string TakeText(IKX_String* string);

// The value on the output's line "key=value", or "<missing>".
std::string LineValue(const std::string& output, const std::string& key);

// Runs program with the arguments and returns its standard output and error
// together; the exit status goes to *status when given.
std::string RunWithOutput(const std::string& program, const std::vector<std::string>& args,
                          int* status = nullptr);

}  // namespace kx_test
