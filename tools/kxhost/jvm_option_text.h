// JVM options written into an environment variable (_JAVA_OPTIONS,
// JAVA_TOOL_OPTIONS), as the JVM reads them: words separated by white
// space, where a part in single or double quotes may hold white space and
// the other quote character. There is no escape character.
#pragma once

#include <string>
#include <vector>

namespace kxhost {

// The options as one value that the JVM splits back into exactly them.
std::string JoinJvmOptions(const std::vector<std::string>& options);

// The options the JVM reads from such a value; false for an unmatched quote
// (the JVM refuses the value then).
bool SplitJvmOptions(const std::string& value, std::vector<std::string>* options);

}  // namespace kxhost
