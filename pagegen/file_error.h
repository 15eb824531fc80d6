#pragma once

#include <stdexcept>
#include <string>

namespace bidquill {

// A failure to open the template or to create or write the page file. what() is the message
// shown to the seller, without a final full stop (the general error display adds it).
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace bidquill
