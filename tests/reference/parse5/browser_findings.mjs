// What a browser runs and loads in a snippet, read from the document parse5 builds (scripting
// on, as in a browser), with the CSS of style attributes and style elements read by css-tree and
// addresses read by Node's URL parser. The result is a set of "rule element attribute" strings,
// as the page check's findings name them (tests/check/check_findings.cpp).
import { parse } from "parse5";
import * as csstree from "css-tree";

const SVG = "http://www.w3.org/2000/svg";
const HTML = "http://www.w3.org/1999/xhtml";

const ACTIVE_ELEMENTS = new Set([
  "script", "iframe", "frame", "frameset", "portal", "object", "embed", "applet", "form", "input",
  "button", "select", "textarea", "keygen", "base",
]);
const ADDRESS_ATTRIBUTES = new Set([
  "href", "src", "action", "formaction", "background", "poster", "data", "codebase", "cite",
  "lowsrc", "dynsrc", "longdesc", "ping", "xlink:href",
]);

// The scheme and (for data:) the media type of an address, as the URL standard reads it.
function addressStart(address) {
  let url;
  try {
    url = new URL(address, "https://base.invalid/");
  } catch {
    return { scheme: "", mediaType: "" };
  }
  const scheme = url.protocol.slice(0, -1);
  if (url.href.startsWith("https://base.invalid/") && !/^\s*https:/i.test(address)) {
    return { scheme: "", mediaType: "" };  // relative
  }
  let mediaType = "";
  if (scheme === "data") {
    const body = url.href.slice("data:".length);
    mediaType = body.split(/[;,]/)[0].replace(/^[\t\n\f\r ]+|[\t\n\f\r ]+$/g, "").toLowerCase();
  }
  return { scheme, mediaType };
}

const runsScript = (s) => s.scheme === "javascript" || s.scheme === "vbscript";
const activeData = (s) =>
  s.scheme === "data" && (!s.mediaType.startsWith("image/") || s.mediaType === "image/svg+xml");

// A CSS name with its escapes decoded, in lower case.
function cssName(name) {
  return name
    .replace(/\\([0-9a-fA-F]{1,6})[ \t\n\r\f]?|\\(.)/gs, (_, hex, other) =>
      hex ? String.fromCodePoint(Math.min(parseInt(hex, 16) || 0xfffd, 0x10ffff)) : other)
    .toLowerCase();
}

function cssFindings(css, declarations, element, attribute, found) {
  let ast;
  try {
    ast = csstree.parse(css, {
      context: declarations ? "declarationList" : "stylesheet",
      onParseError() {},
    });
  } catch {
    return;
  }
  const address = (value) => {
    const start = addressStart(value);
    if (runsScript(start)) {
      found.add(`active-content ${element} ${attribute}`);
    } else if (start.scheme === "http") {
      found.add(`insecure-resource ${element} ${attribute}`);
    }
  };
  csstree.walk(ast, (node) => {
    if (node.type === "Url") {
      address(node.value);
    } else if (node.type === "Atrule" && cssName(node.name) === "import" && node.prelude) {
      const first = node.prelude.children?.first;
      if (first?.type === "String") {
        address(first.value);
      }
    } else if (node.type === "Function") {
      const name = cssName(node.name);
      if (name === "expression") {
        found.add(`active-content ${element} ${attribute}`);
      } else if (name === "image-set" || name === "-webkit-image-set") {
        node.children.forEach((child) => {
          if (child.type === "String") {
            address(child.value);
          }
        });
      }
    } else if (node.type === "Declaration") {
      const property = cssName(node.property);
      if (property === "behavior" || property === "-moz-binding") {
        found.add(`active-content ${element} ${attribute}`);
      }
    }
  });
}

function attributeName(attribute) {
  return (attribute.prefix ? `${attribute.prefix}:${attribute.name}` : attribute.name).toLowerCase();
}

function loads(element, name) {
  if (element.namespaceURI === SVG) {
    return (name === "href" || name === "xlink:href") &&
      ["use", "image", "feimage"].includes(element.tagName.toLowerCase());
  }
  return ["src", "background", "poster", "lowsrc", "dynsrc"].includes(name) ||
    (name === "data" && element.tagName === "object") ||
    (name === "href" && element.tagName === "link");
}

function textOf(node) {
  if (node.nodeName === "#text") {
    return node.value;
  }
  return (node.childNodes ?? []).map(textOf).join("");
}

function elementFindings(element, found) {
  const name = element.tagName.toLowerCase();
  const attributes = new Map(element.attrs.map((a) => [attributeName(a), a.value]));
  if (element.namespaceURI === HTML) {
    if (ACTIVE_ELEMENTS.has(name)) {
      found.add(`active-content ${name} `);
    }
    if (name === "link" && /(^|[\t\n\f\r ])import($|[\t\n\f\r ])/i.test(attributes.get("rel") ?? "")) {
      found.add(`active-content ${name} `);
    }
  } else if (element.namespaceURI === SVG && name === "script") {
    found.add(`active-content ${name} `);
  }
  if ((element.namespaceURI === HTML || element.namespaceURI === SVG) && name === "style") {
    cssFindings(textOf(element), false, "style", "", found);
  }
  const animatesAddress = element.namespaceURI === SVG && (name === "animate" || name === "set") &&
    ["href", "xlink:href"].includes((attributes.get("attributename") ?? "").trim());
  const address = (attribute, value, loaded) => {
    const start = addressStart(value);
    if (runsScript(start) || activeData(start)) {
      found.add(`active-content ${name} ${attribute}`);
    } else if (start.scheme === "http" && loaded) {
      found.add(`insecure-resource ${name} ${attribute}`);
    }
  };
  for (const [attribute, value] of attributes) {
    if (attribute.length > 2 && attribute.startsWith("on")) {
      found.add(`active-content ${name} ${attribute}`);
    } else if (element.namespaceURI === HTML && name === "meta" && attribute === "http-equiv") {
      if (value.replace(/^[\t\n\f\r ]+|[\t\n\f\r ]+$/g, "").toLowerCase() === "refresh") {
        found.add(`active-content ${name} ${attribute}`);
      }
    } else if (attribute === "style") {
      cssFindings(value, true, name, "style", found);
    } else if (attribute === "srcset") {
      for (const candidate of value.split(",")) {
        const url = candidate.trim().split(/[\t\n\f\r ]+/)[0];
        if (url) {
          address(attribute, url, true);
        }
      }
    } else if (animatesAddress && ["values", "to", "from"].includes(attribute)) {
      for (const item of value.split(";")) {
        address(attribute, item, false);
      }
    } else if (ADDRESS_ATTRIBUTES.has(attribute) && value !== "") {
      address(attribute, value, loads(element, attribute));
    }
  }
}

function walk(node, found) {
  if (node.tagName !== undefined) {
    elementFindings(node, found);
  }
  for (const child of node.childNodes ?? []) {
    walk(child, found);
  }
  if (node.content) {
    walk(node.content, found);  // a template's content
  }
}

export function browserFindings(snippet) {
  const found = new Set();
  walk(parse(snippet, { scriptingEnabled: true }), found);
  return found;
}
