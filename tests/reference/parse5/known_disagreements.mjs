// The snippets of the corpus on which the page check and parse5 (with css-tree for CSS) are known
// to disagree, each with the reason.
const escapedUrl =
  "css-tree reads an escaped url( as text; CSS's tokenizer decodes the escapes of a name before it " +
  "compares it with \"url\", so browsers load the address, and the check reports it";
const selectContent =
  "parse5 drops an img inside select, as the older parsing of select did; today's HTML standard " +
  "and browsers keep it (and its event attribute), and so does the check";

export const knownDisagreements = new Map([
  ['<p style="background:u\\rl(http://x/a.png)">x</p>', escapedUrl],
  ["<style>p { background:u\\rl(http://x/a.png) }</style>", escapedUrl],
  ['<p style="background:\\75rl(http://x/a.png)">x</p>', escapedUrl],
  ["<style>p { background:\\75rl(http://x/a.png) }</style>", escapedUrl],
  ['<p style="background:\\000075rl(http://x/a.png)">x</p>', escapedUrl],
  ["<style>p { background:\\000075rl(http://x/a.png) }</style>", escapedUrl],
  ["<select><option><img src=x onerror=alert(1)></select>", selectContent],
]);
