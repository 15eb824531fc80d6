// The page check against parse5 on the corpus (corpus.mjs): for each snippet, the set of
// active-content and insecure-resource findings the check reports (element and attribute) must
// be what the document parse5 builds shows a browser runs and loads (browser_findings.mjs).
// Disagreements that are understood are listed, with their reason, in known_disagreements.mjs;
// any other disagreement, or a listed one that no longer happens, fails the test.
//
// Usage: node differential.mjs <path of the check_findings program>
import { execFileSync } from "node:child_process";
import { browserFindings } from "./browser_findings.mjs";
import { corpus } from "./corpus.mjs";
import { knownDisagreements } from "./known_disagreements.mjs";

const program = process.argv[2];
if (!program) {
  console.error("usage: node differential.mjs <path of the check_findings program>");
  process.exit(2);
}

const snippets = corpus();
const input = Buffer.concat(
  snippets.flatMap(([, snippet]) => {
    const bytes = Buffer.from(snippet, "utf8");
    return [Buffer.from(`${bytes.length}\n`), bytes];
  }),
);
const lines = execFileSync(program, { input, maxBuffer: 1 << 26 }).toString("utf8").split("\n");

const show = (set) => (set.size === 0 ? "(nothing)" : [...set].sort().join(", "));
const printable = (text) => JSON.stringify(text.length > 160 ? `${text.slice(0, 160)}...` : text);

const families = new Map();
const unexplained = [];
const explained = [];
const stale = [];
snippets.forEach(([family, snippet], i) => {
  const check = new Set(lines[i] === "" ? [] : lines[i].split("\t"));
  const browser = browserFindings(snippet);
  const agree = check.size === browser.size && [...check].every((f) => browser.has(f));
  const counts = families.get(family) ?? { agree: 0, disagree: 0 };
  counts[agree ? "agree" : "disagree"] += 1;
  families.set(family, counts);
  const reason = knownDisagreements.get(snippet);
  if (!agree) {
    const line = `${printable(snippet)}\n      check: ${show(check)}\n    browser: ${show(browser)}`;
    (reason ? explained : unexplained).push(reason ? `${line}\n     reason: ${reason}` : line);
  } else if (reason) {
    stale.push(printable(snippet));
  }
});

let agreeing = 0;
console.log(`The page check against parse5 on ${snippets.length} snippets:`);
for (const [family, counts] of families) {
  agreeing += counts.agree;
  console.log(`  ${family.padEnd(40)} ${String(counts.agree).padStart(4)} agree, ${counts.disagree} disagree`);
}
console.log(`  ${"all".padEnd(40)} ${String(agreeing).padStart(4)} agree, ${snippets.length - agreeing} disagree`);
if (explained.length > 0) {
  console.log(`\nDisagreements understood (${explained.length}):`);
  explained.forEach((d) => console.log(`  ${d}`));
}
if (unexplained.length > 0) {
  console.log(`\nDisagreements not understood (${unexplained.length}):`);
  unexplained.forEach((d) => console.log(`  ${d}`));
}
if (stale.length > 0) {
  console.log(`\nListed as disagreeing, but they agree now (${stale.length}):`);
  stale.forEach((d) => console.log(`  ${d}`));
}
process.exit(unexplained.length > 0 || stale.length > 0 ? 1 : 0);
