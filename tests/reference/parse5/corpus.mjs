// The snippets the page check is compared with parse5 on: hostile markup in every family that
// breaks HTML readers, and benign markup as sellers write it. Each is [family, snippet].

const tabs = "\t".repeat(70);

// Ways of writing a script address, as browsers read them.
const scriptAddresses = [
  "javascript:alert(1)",
  "JaVaScRiPt:alert(1)",
  " javascript:alert(1)",
  "&#32;javascript:alert(1)",
  "&#x20;javascript:alert(1)",
  "&#1;javascript:alert(1)",
  "&#14;javascript:alert(1)",
  "&#x1F;javascript:alert(1)",
  "&#0000000000106;avascript:alert(1)",
  "&#x000000000006A;avascript:alert(1)",
  "&#106avascript:alert(1)",
  "&#x6A avascript:alert(1)",
  "java&#x09;script:alert(1)",
  `java${tabs}script:alert(1)`,
  "java\nscript:alert(1)",
  "java&Tab;script&colon;alert(1)",
  "java&NewLine;script:alert(1)",
  "&NewLine;javascript:alert(1)",
  "javascript&colon;alert(1)",
  "javascript&#58alert(1)",
  "&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;alert(1)",
  "&#X6a;&#X61;&#X76;&#X61;script:alert(1)",
  "vbscript:msgbox(1)",
  "\u0001\u0002javascript:alert(1)",
  "javascript:alert(1)\u0000",
];

// Addresses that look close but run nothing.
const harmlessAddresses = [
  "https://example.com/a.png",
  "/images/a.png?x=1&not=2",
  "?a=1&amp;b=2&copy=3",
  "java script:alert(1)",
  "javascript&colon alert(1)",
  "&#0;javascript:alert(1)",
  "java\u0000script:alert(1)",
  "&amp;#106;avascript:alert(1)",
  "&#x6Aavascript:alert(1)",
  "#javascript:alert(1)",
  "mailto:seller@example.com",
];

const quoted = (value) => [`"${value}"`, `'${value}'`, ...(/[\s"'=<>`]/.test(value) ? [] : [value])];

const carriers = [
  (v) => `<a href=${v}>x</a>`,
  (v) => `<img src=${v}>`,
  (v) => `<form action=${v}></form>`,
  (v) => `<svg><a xlink:href=${v}><text>x</text></a></svg>`,
];

function addressFamily(out) {
  for (const address of [...scriptAddresses, ...harmlessAddresses]) {
    for (const carrier of carriers) {
      for (const value of quoted(address)) {
        out.push(["references and controls in addresses", carrier(value)]);
      }
    }
  }
  // Insecure loads spelled with references and controls.
  for (const address of [
    "http://x/a.png", "HTTP://x/a.png", "&#104;ttp://x/a.png", "&#x68;ttp&colon;//x/a.png",
    " http://x/a.png", "h\ttt\np://x/a.png", "&#1;http://x/a.png", "https://x/a.png", "//x/a.png",
  ]) {
    for (const value of quoted(address)) {
      out.push(["references and controls in addresses", `<img src=${value}>`]);
      out.push(["references and controls in addresses", `<link rel=stylesheet href=${value}>`]);
      out.push(["references and controls in addresses", `<a href=${value}>x</a>`]);
      out.push(["references and controls in addresses", `<img srcset="${address} 1x, https://x/b.png 2x">`]);
    }
  }
  // Names without ";" in attribute values and in text.
  for (const snippet of [
    '<a href="?a=1&not=2">x</a>', '<a href="?a=1&notin=2">x</a>', '<a href="&ampjavascript:x">x</a>',
    '<p title="&lt&gt&amp">&lt&gt&amp x &notit; &notin;</p>', '<img src="&#x68;ttp://x/&amp;a">',
    '<a href="&NotNestedGreaterGreater;">x</a>',
  ]) {
    out.push(["references without ;", snippet]);
  }
}

function foreignFamily(out) {
  const payload = "<img src=x onerror=alert(1)>";
  for (const raw of ["style", "title", "noscript", "xmp", "noembed", "noframes", "textarea", "iframe"]) {
    out.push(["foreign content", `<svg><${raw}>${payload}</${raw}></svg>`]);
    out.push(["foreign content", `<math><${raw}>${payload}</${raw}></math>`]);
    out.push(["raw text", `<${raw}>${payload}</${raw}>`]);
    out.push(["raw text", `<${raw}>${payload}`]);
    out.push(["foreign content", `<svg><desc><${raw}>${payload}</${raw}></desc></svg>`]);
    out.push(["foreign content", `<svg><foreignObject><${raw}>${payload}</${raw}></foreignObject></svg>`]);
    out.push(["foreign content", `<math><mi><${raw}>${payload}</${raw}></mi></math>`]);
    out.push(["foreign content", `<math><annotation-xml encoding="text/html"><${raw}>${payload}</${raw}></annotation-xml></math>`]);
    out.push(["foreign content", `<math><annotation-xml><${raw}><a onclick=x>a</a></${raw}></annotation-xml></math>`]);
  }
  for (const inner of ["iframe", "script", "object", "form", "embed"]) {
    const tag = `<${inner} src=x>`;
    out.push(["foreign content", `<svg>${tag}</svg>`]);
    out.push(["foreign content", `<math>${tag}</math>`]);
    out.push(["foreign content", `<svg><p>${tag}</svg>`]);
    out.push(["foreign content", `<svg><font color=red>${tag}</svg>`]);
    out.push(["foreign content", `<svg><font>${tag}</svg>`]);
    out.push(["foreign content", `<svg></p>${tag}</svg>`]);
    out.push(["foreign content", `<svg></br>${tag}</svg>`]);
    out.push(["foreign content", `<div><svg></div>${tag}`]);
    out.push(["foreign content", `<svg></div>${tag}`]);
    out.push(["foreign content", `<math><mi>${tag}</mi></math>`]);
    out.push(["foreign content", `<math><mi><mglyph>${tag}</mi></math>`]);
    out.push(["foreign content", `<svg><desc>${tag}</desc></svg>`]);
    out.push(["foreign content", `<svg><desc></desc>${tag}</svg>`]);
    out.push(["foreign content", `<svg><g/>${tag}</svg>`]);
    out.push(["foreign content", `<svg/>${tag}`]);
    out.push(["foreign content", `<table><svg>${tag}</svg></table>`]);
    out.push(["foreign content", `<math><annotation-xml><svg>${tag}</svg></annotation-xml></math>`]);
  }
  for (const cdata of [
    "<svg><![CDATA[<img src=x onerror=alert(1)>]]></svg>",
    "<![CDATA[<img src=x onerror=alert(1)>]]>",
    "<![CDATA[ x ]]><iframe src=x>",
    "<svg><![CDATA[ ]]><p><iframe></svg>",
    "<math><mi><![CDATA[<img src=x onerror=alert(1)>]]></mi></math>",
    "<svg><![cdata[<img src=x onerror=alert(1)>]]></svg>",
    "<svg><foreignObject><![CDATA[<img src=x onerror=alert(1)>]]></foreignObject></svg>",
  ]) {
    out.push(["CDATA", cdata]);
  }
}

function svgFamily(out) {
  for (const element of ["animate", "set"]) {
    for (const name of ["href", "xlink:href", "HREF", "fill"]) {
      for (const [attribute, value] of [
        ["values", "javascript:alert(1)"], ["values", "https://x;javascript:alert(1)"],
        ["to", "javascript:alert(1)"], ["from", "&#106;avascript:alert(1)"], ["to", "https://x"],
      ]) {
        out.push(["SVG animation", `<svg><a><${element} attributeName="${name}" ${attribute}="${value}"/><text>x</text></a></svg>`]);
      }
    }
  }
  for (const element of ["use", "image", "feImage", "a", "script"]) {
    for (const attribute of ["href", "xlink:href"]) {
      for (const value of ["http://x/a.svg#i", "https://x/a.svg#i", "javascript:alert(1)"]) {
        out.push(["SVG references", `<svg><${element} ${attribute}="${value}"/></svg>`]);
      }
    }
  }
  for (const value of [
    "data:image/svg+xml,<svg onload=alert(1)>", "data:image/SVG+xml;base64,PHN2Zz4=",
    "data:image/svg&plus;xml,x", "data: image/svg+xml ,x", "data:image/png;base64,AAAA",
    "data:image/gif,x", "data:text/html,<script>alert(1)</script>", "data:,hello",
    "DATA:text/html,x", "da&#116;a:text/html,x",
  ]) {
    out.push(["data addresses", `<img src="${value}">`]);
    out.push(["data addresses", `<a href="${value}">x</a>`]);
    out.push(["data addresses", `<svg><image href="${value}"/></svg>`]);
    out.push(["data addresses", `<p style="background:url('${value}')">x</p>`]);
  }
}

function metaFamily(out) {
  for (const value of [
    "refresh", "Refresh", " REFRESH ", "&#114;efresh", "refresh&#x20;", "re&#x66;resh",
    "&NewLine;refresh&Tab;", "refresh;", "content-type", "re fresh",
  ]) {
    out.push(["meta refresh and imports", `<meta http-equiv="${value}" content="0;url=https://x">`]);
  }
  for (const rel of ["import", "IMPORT stylesheet", "&#105;mport", "stylesheet", "imports"]) {
    out.push(["meta refresh and imports", `<link rel="${rel}" href="https://x/a">`]);
  }
  out.push(["meta refresh and imports", '<portal src="https://x"></portal>']);
  out.push(["meta refresh and imports", '<svg><portal src="https://x"></portal></svg>']);
}

function cssFamily(out) {
  const declarations = [
    "background:url(&#106;avascript:alert(1))",
    "background:url(&quot;http://x/a.png&quot;)",
    "background:url(http://x/a.png)",
    "background:URL( 'http://x/a.png' )",
    "background:u\\rl(http://x/a.png)",
    "background:\\75rl(http://x/a.png)",
    "background:\\000075rl(http://x/a.png)",
    "background:url(h\\74tp://x/a.png)",
    "background:image-set('http://x/a.png' 1x, 'https://x/b.png' 2x)",
    "background:-webkit-image-set(url(http://x/a.png) 1x)",
    "background:image-set(\"https://x/a.png\" 1x)",
    "width:expression(alert(1))",
    "width:EXPRESSION(alert(1))",
    "width:expr\\65ssion(alert(1))",
    "behavior:url(x.htc)",
    "BEHAVIOR : url(x.htc)",
    "-moz-binding:url(https://x/b.xml#x)",
    "color:red /* url(http://x/a.png) */",
    "content:'url(http://x/a.png)'",
    "content:\"expression(alert(1))\"",
    "font-family:'behavior:x'",
    "background:url(data:text/html,x)",
    "background:url(data:image/svg+xml,x)",
    "background:url(https://x/a.png)",
    "background:url(javascript:alert(1))",
    "background:url( javascript:alert(1) )",
    "background:url(java\\73 cript:alert(1))",
    "background:url('http://x/a.png",
    "background:url(http://x/a.png",
    "background:url(ht tp://x/a.png)",
  ];
  for (const declaration of declarations) {
    out.push(["CSS", `<p style="${declaration.replaceAll('"', "&quot;")}">x</p>`]);
    out.push(["CSS", `<style>p { ${declaration.replaceAll("&quot;", '"')} }</style>`]);
  }
  for (const rule of [
    "@import url(http://x/s.css);", "@import 'http://x/s.css';", '@import "http://x/s.css";',
    "@IMPORT url( \"http://x/s.css\" );", "@\\69mport 'http://x/s.css';", "@import/*c*/'http://x/s.css';",
    "@import 'https://x/s.css';", "/* @import 'http://x/s.css'; */", "p{content:\"@import 'http://x'\"}",
    "@import url(javascript:alert(1));",
  ]) {
    out.push(["CSS", `<style>${rule}</style>`]);
    out.push(["CSS", `<svg><style>${rule.replaceAll('"', "&quot;")}</style></svg>`]);
  }
  out.push(["CSS", "<svg><style>p{background:url(&quot;http://x/a.png&quot;)}</style></svg>"]);
  out.push(["CSS", "<svg><style><![CDATA[p{background:url(&quot;http://x/a.png&quot;)}]]></style></svg>"]);
}

function falseAlarmFamily(out) {
  for (const snippet of [
    "<p>x</p><frameset><frame src=https://x></frameset>",
    "<frameset><frame src=https://x></frameset>",
    "<head><title>x</title></head><frameset><frame src=https://x></frameset>",
    "<body><frameset><frame src=https://x></frameset>",
    "<div></div><frameset><frame src=https://x></frameset>",
    "<img src=https://x/a.png><frameset><frame src=https://x></frameset>",
    "<frame src=https://x>",
    "<frameset><frame src=https://x></frameset><script>x</script><noframes><img onerror=x></noframes>",
    "<td background=http://x/a.png>x</td>",
    "<table><tr><td background=http://x/a.png>x</td></tr></table>",
    "<img src=https://x/a.png src=http://y/b.png>",
    "<a href=https://x href=\"javascript:alert(1)\">x</a>",
    "<p ONCLICK=x onclick=y>x</p>",
    "<p style=\"background:url(data:text/html,x)\">x</p>",
    "<img src=x onerror=alert(1)",
    "<img src=\"http://x/a.png",
    "<script src=x",
  ]) {
    out.push(["false alarms", snippet]);
  }
  out.push(["NUL in names", "<p on\u0000click=x>x</p>"]);
  out.push(["NUL in names", "<p \u0000onclick=x>x</p>"]);
  out.push(["NUL in names", "<img s\u0000rc=http://x/a.png>"]);
  out.push(["NUL in names", "<scr\u0000ipt>x</scr\u0000ipt>"]);
}

function markupFamily(out) {
  const payload = "<img src=x onerror=alert(1)>";
  for (const before of [
    "<!-->", "<!--->", "<!-- --!>", "<!-- -- >", "<!-- --!->", "<!---->", "<? x ?>", "<!x>",
    "</ x>", "</>", "</p onclick=x>", "<!DOCTYPE html>", "<!doctype html public \"a>b\">",
    "<!-- <!-- -->", "<!-- x -- y -->",
  ]) {
    out.push(["comments and declarations", `${before}${payload}`]);
    out.push(["comments and declarations", `${before} x -->${payload}`]);
  }
  for (const script of [
    `<script><!--<script></script>${payload}--></script>`,
    `<script><!--</script>${payload}`,
    `<script><!--<script>--></script>${payload}`,
    `<script><!--<script></script>x</script>${payload}`,
    `<script><!--<scripts></script>${payload}`,
    `<script>a</scrip></script>${payload}`,
    `<script>x</SCRIPT >${payload}`,
    `<script>x</script${payload}`,
    `<style>x</style/>${payload}`,
    `<textarea>x</textarea x=">">${payload}`,
    `<title>x</titles>${payload}</title>`,
    `<plaintext>${payload}`,
    `<noscript>${payload}</noscript>`,
    `<template>${payload}</template>`,
    `<select><option>${payload}</select>`,
  ]) {
    out.push(["raw text", script]);
  }
  for (const tag of [
    "<p/onclick=x>x</p>", "<p\tonclick=x>x</p>", "<p onclick = 'x'>x</p>", "<p onclick=x/>x</p>",
    "<p =onclick=x>x</p>", "<p \"onclick=x>x</p>", "<p title=\"a\"onclick=x>x</p>",
    "<img src=x/onerror=alert(1)>", "<IMG SRC=http://x/a.png>", "<image src=http://x/a.png>",
    "<p title='>' onclick=x>x</p>", "<p title=a>b onclick=x>x</p>",
  ]) {
    out.push(["tags", tag]);
  }
}

function benignFamily(out) {
  for (const snippet of [
    "<p>Solid brass, 1930s. 5 &lt; 6 &amp; 7 &gt; 3, caf&eacute; &copy; 2024</p>",
    "<table width=\"100%\"><tr><td><img src=\"https://pictures.example.com/a.jpg\"></td></tr></table>",
    "<a href=\"http://auctions.example.com/seller\">My other auctions</a>",
    "<div style=\"background:url(https://x/a.png); color:#202020\">x</div>",
    "<style>body{background:#fff url('https://x/p.gif')} a{color:blue}</style>",
    "<h1>Lamp</h1><ul><li>Brass</li><li>Glass</li></ul><hr><b>Shipping</b>: 12.50 EUR",
    "<font color=red face=Arial size=3>Sale!</font>",
    "<svg width=10 height=10><circle r=5 fill=red /></svg>",
    "<math><mi>x</mi><mo>=</mo><mn>2</mn></math>",
    "<p>50% off, 20% more</p><center><img src=https://x/b.png alt=\"a > b\"></center>",
    "<meta charset=utf-8><title>Lamp</title><link rel=stylesheet href=https://x/s.css>",
    "<a href=\"mailto:seller@example.com?subject=Lamp&amp;body=Hi\">Mail</a>",
    "<img srcset=\"https://x/a.png 1x, https://x/b.png 2x\" src=https://x/a.png>",
    "<!-- a seller's note --><p>x</p>",
    "<p style=\"font-family:'Trebuchet MS', sans-serif\">x</p>",
  ]) {
    out.push(["benign", snippet]);
  }
}

export function corpus() {
  const out = [];
  addressFamily(out);
  foreignFamily(out);
  svgFamily(out);
  metaFamily(out);
  cssFamily(out);
  falseAlarmFamily(out);
  markupFamily(out);
  benignFamily(out);
  return out;
}
