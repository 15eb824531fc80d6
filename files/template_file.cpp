#include "files/template_file.h"

#include <cstring>

#include "engine/errors.h"
#include "files/file_error.h"
#include "files/os_files.h"

namespace bidquill {

namespace {

const char* Find(const char* from, const char* end, char byte) {
  const void* found = from == end ? nullptr : std::memchr(from, byte, end - from);
  return found != nullptr ? static_cast<const char*>(found) : end;
}

// The first line break in [from, end) that is not a CR LF pair, that is a lone CR or a lone LF,
// or end when there is none. Both bytes are looked for with memchr, a line at a time.
const char* FindLoneBreak(const char* from, const char* end) {
  for (;;) {
    const char* const cr = Find(from, end, '\r');
    const char* const lf = Find(from, end, '\n');
    if (lf < cr) {
      return lf;  // no CR right before it: that CR would have been found first
    }
    if (cr == end || lf == end || cr + 1 != lf) {
      return cr;  // a lone CR, or none at all
    }
    from = lf + 1;
  }
}

std::string_view UpToFirstZero(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

}  // namespace

std::string ToWorkText(std::string_view bytes) {
  bytes = UpToFirstZero(bytes);
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  // Each lone break grows by one byte; they are counted first so that the text is sized once.
  std::size_t loneBreaks = 0;
  for (const char* at = FindLoneBreak(begin, end); at != end; at = FindLoneBreak(at + 1, end)) {
    ++loneBreaks;
  }
  std::string text;
  os::ReserveBuffer(text, bytes.size() + loneBreaks);
  const char* next = begin;
  for (const char* at = FindLoneBreak(next, end); at != end; at = FindLoneBreak(next, end)) {
    text.append(next, at);
    text += "\r\n";
    next = at + 1;
  }
  text.append(next, end);
  return text;
}

std::string ReadTemplateFile(const std::filesystem::path& file, std::stop_token stop) {
  std::string bytes;
  const auto status = os::ReadWholeFile(file, bytes, stop);
  if (stop.stop_requested()) {
    throw BuildCancelled();
  }
  if (!status.ok) {
    throw FileFailure(FileAction::kOpen, file, status.reason);
  }
  // A template whose breaks are all CR LF already, the common case, is used as it was read.
  bytes.resize(UpToFirstZero(bytes).size());
  if (FindLoneBreak(bytes.data(), bytes.data() + bytes.size()) == bytes.data() + bytes.size()) {
    return bytes;
  }
  return ToWorkText(bytes);
}

}  // namespace bidquill
