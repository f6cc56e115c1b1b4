// The class path as the java launcher hands it to the JVM: an entry "DIR/*"
// (or "*") stands for the jar files in that folder, not in its sub-folders;
// -cp and -jar replace $CLASSPATH instead of adding to it.
#pragma once

#include <optional>
#include <string>

namespace kxhost {

// The class path with each wildcard entry replaced by the folder's jars
// (in the folder's own order); an entry that names no jar stays as it is.
std::string ExpandClassPath(const std::string& class_path);

// CLASSPATH, which the module adds to the class path, as the launcher would
// use it while the JVM starts: gone when the command line gives a class
// path, else with its wildcards expanded. It is as it was afterwards.
class ClassPathVariable {
 public:
  // given: the command line gives the class path (-cp or -jar).
  explicit ClassPathVariable(bool given);
  ~ClassPathVariable();
  ClassPathVariable(const ClassPathVariable&) = delete;
  ClassPathVariable& operator=(const ClassPathVariable&) = delete;

 private:
  bool changed_ = false;
  std::optional<std::string> before_;
};

}  // namespace kxhost
