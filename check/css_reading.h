#pragma once

// Reads CSS (a style sheet or a style attribute's declarations) as CSS's tokenizer does, far
// enough to find what it loads and what runs: the addresses of url(...) (quoted or not), of
// @import (a string or url(...)) and of the strings in image-set(); and the legacy script hooks
// expression(...), behavior: and -moz-binding:. Names may be written in any case and with CSS
// escapes ("\75rl(" is "url("); comments and other strings are passed over, so an address
// written inside them is none. Each byte is looked at a bounded number of times.
//
// Example: in `/* url(a) */ b { content: 'url(b)'; background: \55 RL( "c" ) }` the only address
// is "c".

#include <cstddef>
#include <string>
#include <string_view>

namespace bidquill::css {

class CssHandler {
 public:
  virtual ~CssHandler() = default;

  // An address (with its escapes decoded) written from `begin` to `end` in the CSS text; `what`
  // is "url()", "@import" or "image-set()".
  virtual void Address(std::string_view what, const std::string& address, std::size_t begin,
                       std::size_t end) = 0;
  // A script hook ("expression(", "behavior:" or "-moz-binding:") from `begin` to `end`.
  virtual void ScriptHook(std::string_view what, std::size_t begin, std::size_t end) = 0;
};

void ReadCss(std::string_view css, CssHandler& handler);

}  // namespace bidquill::css
