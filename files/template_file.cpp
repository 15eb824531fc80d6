#include "files/template_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/errors.h"
#include "files/file_error.h"
#include "files/os_files.h"

namespace bidquill {

namespace {

// The most bytes converted between two looks at the stop request.
constexpr std::size_t kPart = std::size_t{4} << 20;

// Finds the line breaks of a text that are not CR LF pairs (lone CRs and lone LFs), left to
// right. Both bytes are looked for with memchr, and where each was found last is remembered until
// the search has passed it: a text with only one kind of break (LF only, CR only) would otherwise
// search to its end for the other kind at every line. So every byte is looked at once for each.
class LoneBreaks {
 public:
  LoneBreaks(const char* begin, const char* end)
      : end_(end), at_(begin), cr_(Find(begin, '\r')), lf_(Find(begin, '\n')) {}

  // The next lone break before `limit`, or nullptr when there is none: the search then goes on
  // from `limit` (or just past it, after a CR LF pair that `limit` splits).
  const char* NextBefore(const char* limit) {
    while (at_ < limit) {
      if (cr_ < at_) {
        cr_ = Find(at_, '\r');
      }
      if (lf_ < at_) {
        lf_ = Find(at_, '\n');
      }
      if (std::min(cr_, lf_) >= limit) {
        at_ = limit;
        return nullptr;
      }
      if (lf_ < cr_) {
        at_ = lf_ + 1;
        return lf_;  // no CR right before it: that CR would have been found first
      }
      if (lf_ == end_ || cr_ + 1 != lf_) {
        at_ = cr_ + 1;
        return cr_;
      }
      at_ = lf_ + 1;  // a CR LF pair
    }
    return nullptr;
  }

 private:
  const char* Find(const char* from, char byte) const {
    const void* found = from >= end_ ? nullptr : std::memchr(from, byte, end_ - from);
    return found != nullptr ? static_cast<const char*>(found) : end_;
  }

  const char* end_;
  const char* at_;  // where the search goes on
  const char* cr_;  // the first CR at or after where the search last looked for one
  const char* lf_;  // the same for LF
};

void CheckStop(const std::stop_token& stop) {
  if (stop.stop_requested()) {
    throw BuildCancelled();
  }
}

// Calls onBreak with each lone break of the bytes in turn, looking at the stop request before each
// part of kPart bytes.
template <typename OnBreak>
void ForEachLoneBreak(std::string_view bytes, const std::stop_token& stop, OnBreak&& onBreak) {
  const char* const end = bytes.data() + bytes.size();
  LoneBreaks breaks(bytes.data(), end);
  for (const char* limit = bytes.data(); limit < end;) {
    CheckStop(stop);
    limit += std::min<std::size_t>(kPart, end - limit);
    while (const char* at = breaks.NextBefore(limit)) {
      onBreak(at);
    }
  }
}

std::size_t CountLoneBreaks(std::string_view bytes, const std::stop_token& stop) {
  std::size_t count = 0;
  ForEachLoneBreak(bytes, stop, [&count](const char*) { ++count; });
  return count;
}

// The bytes with each of their `loneBreaks` lone breaks made CR LF.
std::string WithCrLfBreaks(std::string_view bytes, std::size_t loneBreaks,
                           const std::stop_token& stop) {
  // The text's memory is reserved, not filled: it is first touched as the text is written, a
  // part at a time, so that a stop between the parts is not held up by the system handing out
  // fresh memory for the whole text at once (slow on some machines, virtual ones above all).
  std::string text;
  os::ReserveBuffer(text, bytes.size() + loneBreaks);
  const char* next = bytes.data();
  ForEachLoneBreak(bytes, stop, [&](const char* at) {
    text.append(next, at);
    text += "\r\n";
    next = at + 1;
  });
  text.append(next, bytes.data() + bytes.size());
  return text;
}

std::string_view UpToFirstZero(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

}  // namespace

std::string ToWorkText(std::string_view bytes, std::stop_token stop) {
  bytes = UpToFirstZero(bytes);
  return WithCrLfBreaks(bytes, CountLoneBreaks(bytes, stop), stop);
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
  bytes.resize(UpToFirstZero(bytes).size());
  const std::size_t loneBreaks = CountLoneBreaks(bytes, stop);
  CheckStop(stop);
  // A template whose breaks are all CR LF already is used as it was read.
  return loneBreaks == 0 ? std::move(bytes) : WithCrLfBreaks(bytes, loneBreaks, stop);
}

}  // namespace bidquill
