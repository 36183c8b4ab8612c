/*
 * Carries out one command line: RunProp matches the first word, hands the second to the registry
 * and lets Report turn the result code into lines on Out. The registry call runs while Report's
 * arguments are evaluated, so Report itself just prints. A standard exception on the way ends as
 * one line with its class name and text, and as exit code 1.
 */
#include "apps/prop/Prop.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "core/StringUtils.h"

namespace {

// Folds ASCII letters alone, whatever the locale. Both words must end together: "reg" stops at i =
// 3 with B[3] = 'i' left over, so it does not match "register".
bool SameWordIgnoringCase(const std::string& A, const char* B) {
  std::size_t i = 0;
  for (; i < A.size() && B[i]; ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(A[i]) != lower(B[i])) return false;
  }
  return i == A.size() && !B[i];
}

std::string HexCode(TResultCode Code) {
  // Eight digits and the terminating zero.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(Code));
  return text;
}

// The readable name of the exception's class.
std::string ClassName(const std::exception& E) {
  // E refers to a polymorphic class, so typeid gives the class that was thrown, not
  // std::exception.
  const char* raw = typeid(E).name();
  int status = 0;
  // __cxa_demangle allocates with malloc, so the name must be released with free.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(raw);
}

// One call and its outcome lines; true on success.
bool Report(TResultCode Code, const char* Done, const char* Failed, const std::string& FileName,
            std::ostream& Out) {
  if (Code == kResultOk) {
    Out << ConcatWords(Done, FileName, ".") << "\n";
    return true;
  }
  Out << ConcatWords(Failed, FileName, ".") << "\n";
  Out << ConcatWords("Error code:", HexCode(Code)) << "\n";
  return false;
}

}  // namespace

int RunProp(const std::vector<std::string>& Args, TPropertySchemaRegistry& Registry,
            std::ostream& Out) {
  try {
    // Words after the second are ignored.
    if (Args.size() < 2) {
      Out << "ERROR - Not enough parameters.\n"
             "\n"
             "Supported commands:\n"
             "register <filename>        Register a property schema file.\n"
             "unregister <filename>      Unregister a property schema file.\n";
      return 1;
    }
    const std::string& command = Args[0];
    const std::string& fileName = Args[1];
    // The two command words are tested independently; a word that is
    // neither does nothing.
    if (SameWordIgnoringCase(command, "register"))
      return Report(Registry.RegisterSchema(fileName), "Successfully registered schema file",
                    "Error registering schema file", fileName, Out)
                 ? 0
                 : 1;
    if (SameWordIgnoringCase(command, "unregister"))
      return Report(Registry.UnregisterSchema(fileName), "Successfully unregistered schema file",
                    "Error unregistering schema file", fileName, Out)
                 ? 0
                 : 1;
    return 1;
  } catch (const std::exception& e) {
    Out << ConcatWords(ConcatWords(ClassName(e), ":"), e.what()) << "\n";
    return 1;
  }
}
