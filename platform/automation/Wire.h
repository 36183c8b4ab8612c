#pragma once
// The wire of the automation: one JSON object per line over a Unix domain
// socket in the user's private runtime folder.
//
//   request  {"id":1,"object":7,"key":"..","member":"Emin","kind":"get","args":[...]}
//            ("member" may be a DISPID; object 0 is the server process; an
//            object is reached only with the key it was created with)
//   reply    {"id":1,"result":...,"out":[...]}   or
//            {"id":1,"error":{"code":-2147352570,"source":"..","description":".."}}
//
// Values: true/false, integers (I4), numbers (R8), strings and null (Empty);
// others tagged: {"vt":"i2","v":3}, {"vt":"r8","v":"NaN"}, {"vt":"null"},
// {"vt":"date","v":45275.25,"iso":"2023-12-15T06:00:00"}, {"vt":"stream","base64":".."},
// {"vt":"dispatch","endpoint":"..","object":7,"key":"<32 hex>","class":"Zorvik.Target"},
// arrays {"lbound":0,"vt":"r8","data":[...]} (2-D: "lbound":[1,1] and nested
// rows; byte arrays "base64" in place of "data").

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/automation/Variant.h"

namespace zorvik::platform::automation {

// Longest line read; a longer one is answered with an error and skipped.
inline constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;
// Deepest nesting of lists and objects in a line, the line itself counted.
inline constexpr int kMaxNesting = 64;
// Most JSON values (scalars, lists and objects) in a line.
inline constexpr std::size_t kMaxValues = 2097152;

enum class TLineParse { Ok, NoJson, TooDeep, TooManyValues };
// Parses one line within kMaxNesting and kMaxValues; nothing is built of a
// line beyond them, and no step recurses per level.
TLineParse ParseLine(const std::string& line, nlohmann::json& value);
// "nested deeper than 64 levels." or "holds more than 2097152 values." after
// What ("The request"), or "is no JSON object." for NoJson.
std::string LineParseError(const std::string& what, TLineParse result);

// Makes the handle of an object reference read from the wire.
using TObjectResolver = std::function<std::shared_ptr<TObjectHandle>(
    const std::string& endpoint, std::int64_t object, const std::string& key,
    const std::string& className)>;

nlohmann::json VariantToJson(const TVariant& value);
// False with Error for a value that is no variant of the wire.
bool VariantFromJson(const nlohmann::json& json, const TObjectResolver& resolve, TVariant& value,
                     std::string& error);

std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
bool Base64Decode(const std::string& text, std::vector<std::uint8_t>& bytes);

// ------------------------------------------------------------ the runtime folder

// $XDG_RUNTIME_DIR/zorvik, else /tmp/zorvik-<uid>.
std::string RuntimeFolder();
// The folder exists (created 0700 when Create), is a folder of this user and
// has mode 0700; otherwise false with a message.
bool CheckRuntimeFolder(bool create, std::string& error);
// Socket of a server process: <folder>/<library>-<pid>.sock.
std::string SocketPath(const std::string& library, pid_t pid);

// User of the peer of a connected Unix socket.
bool PeerUid(int fd, uid_t& uid);
// Connects to the socket at Path (close-on-exec, blocking); -1 with Errno.
int ConnectSocket(const std::string& path, int& errorNumber);
// Writes all of Data, waiting at most TimeoutMs for room (negative: no limit).
bool WriteAll(int fd, const std::string& data, int timeoutMs);
// 128 random bits as 32 hexadecimal digits.
std::string RandomKey();

// Splits what a socket delivers into lines of at most kMaxLineBytes.
class TLineReader {
 public:
  enum class TRead { Data, WouldBlock, Closed };
  // Reads what is available (one read); Closed at the end or an error.
  TRead Read(int fd);
  // The next complete line; Overlong is true for a line that was too long
  // (its text is dropped).
  bool NextLine(std::string& line, bool& overlong);
  bool HasLine() const { return !FLines.empty(); }
  // Part of a line has come (or a long one is being skipped).
  bool HasPartial() const { return !FPartial.empty() || FDiscarding; }

 private:
  struct TItem {
    std::string Text;
    bool Overlong = false;
  };
  std::string FPartial;
  bool FDiscarding = false;
  std::deque<TItem> FLines;
};

}  // namespace zorvik::platform::automation
