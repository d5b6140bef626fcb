// The editor page's own conversions, run under node: each UBB tag to HTML and back, the markup
// the visual area writes, and what must never get through.
// usage: node ubb_conversion_test.js PATH/TO/ubb.js
'use strict';

const assert = require('assert');
const ubb = require(require('path').resolve(process.argv[2]));

let failures = 0;
function check(name, run) {
  try {
    run();
  } catch (error) {
    failures++;
    console.error('FAIL ' + name + '\n' + error.message);
  }
}

// Both ways: ubbToHtml(code) gives html exactly, and htmlToUbb(html) gives code back.
const bothWays = [
  ['bold', '[b]粗体[/b]', '<b>粗体</b>'],
  ['italic', '[i]slanted[/i]', '<i>slanted</i>'],
  ['underline', 'x[u]y[/u]z', 'x<u>y</u>z'],
  ['colour by value', '[color=#1478a0]蓝绿[/color]', '<font color="#1478a0">蓝绿</font>'],
  ['colour by name', '[color=red]warm[/color]', '<font color="red">warm</font>'],
  ['link with text', '[url=http://www.veltro.example/a?b=1&c=2]站点[/url]',
    '<a href="http://www.veltro.example/a?b=1&amp;c=2">站点</a>'],
  ['bare link', '[url]https://veltro.example/x[/url]',
    '<a href="https://veltro.example/x">https://veltro.example/x</a>'],
  ['image', '[img]http://veltro.example/cover.jpg[/img]', '<img src="http://veltro.example/cover.jpg" alt="">'],
  ['quote between lines', 'before\n[quote]said\nthis[/quote]\nafter', 'before<blockquote>said<br>this</blockquote>after'],
  ['bulleted list', '[list]\n[*]一\n[*]二\n[/list]', '<ul><li>一</li><li>二</li></ul>'],
  ['numbered list', 'top\n[list=1]\n[*]first\n[*]second\n[/list]\nend', 'top<ol><li>first</li><li>second</li></ol>end'],
  ['lettered list', '[list=a]\n[*]x\n[/list]', '<ol type="a"><li>x</li></ol>'],
  ['nesting', '[b][i]both[/i] bold[/b] [color=blue][u]u[/u][/color]',
    '<b><i>both</i> bold</b> <font color="blue"><u>u</u></font>'],
  ['lines and blank lines', 'a\nb\n\nc', 'a<br>b<br><br>c'],
  ['text that looks like markup', 'a < b && c > "d" \'e\'', 'a &lt; b &amp;&amp; c &gt; &quot;d&quot; &#39;e&#39;'],
  ['unknown tags stay as text', '[size=4]big[/size]', '[size=4]big[/size]'],
  ['spaces kept', 'two  spaces', 'two  spaces'],
];

for (const [name, code, html] of bothWays) {
  check('ubbToHtml: ' + name, () => assert.strictEqual(ubb.ubbToHtml(code), html));
  check('htmlToUbb: ' + name, () => assert.strictEqual(ubb.htmlToUbb(html), code));
}

// Markup the visual area produces (execCommand, Enter, paste) and what it reads as.
const fromVisual = [
  ['strong and em', '<strong>s</strong><em>e</em>', '[b]s[/b][i]e[/i]'],
  ['styled spans', '<span style="color: rgb(20, 120, 160); font-weight: bold;">x</span>', '[b][color=#1478a0]x[/color][/b]'],
  ['italic and underline spans', '<span style="font-style: italic">i</span><span style="text-decoration: underline">u</span>',
    '[i]i[/i][u]u[/u]'],
  ['Enter makes divs', 'one<div>two</div><div><br></div><div>four</div>', 'one\ntwo\n\nfour'],
  ['paragraphs', '<p>a</p><p>b</p>', 'a\nb'],
  ['trailing placeholder break', 'text<br>', 'text'],
  ['entities and no-break spaces', 'a&nbsp;&nbsp;b&amp;&#x4e2d;&#25991;', 'a  b&中文'],
  ['source line breaks are layout', '<b>a\n   b</b>', '[b]a b[/b]'],
  ['div inside a quote', '<blockquote><div>q</div></blockquote>', '[quote]q[/quote]'],
  ['unclosed tags close at the end', '<b>open <i>both', '[b]open [i]both[/i][/b]'],
  ['font colour in capitals', '<FONT COLOR="#FF0000">r</FONT>', '[color=#ff0000]r[/color]'],
];
for (const [name, html, code] of fromVisual) {
  check('htmlToUbb: ' + name, () => assert.strictEqual(ubb.htmlToUbb(html), code));
}

// Nothing outside UBB survives: scripts, handlers, unsafe addresses, odd colours.
const refused = [
  ['script element', '<script>alert(1)</script>ok<style>b{}</style>', 'ok'],
  ['javascript link', '<a href="javascript:alert(1)">x</a>', 'x'],
  ['data image', '<img src="data:image/png;base64,AAAA">y', 'y'],
  ['event handler attribute', '<b onclick="evil()">z</b>', '[b]z[/b]'],
  ['style colour with expression', '<span style="color: expression(alert(1))">c</span>', 'c'],
  ['comment', 'a<!-- [b]x[/b] -->b', 'ab'],
];
for (const [name, html, code] of refused) {
  check('htmlToUbb refuses ' + name, () => assert.strictEqual(ubb.htmlToUbb(html), code));
}

const literal = [
  ['javascript url', '[url=javascript:alert(1)]x[/url]', '[url=javascript:alert(1)]x[/url]'],
  ['bare javascript url', '[url]javascript:alert(1)[/url]', '[url]javascript:alert(1)[/url]'],
  ['quote in an address', '[url=http://a/"onmouseover=x]y[/url]', '[url=http://a/&quot;onmouseover=x]y[/url]'],
  ['image by javascript', '[img]javascript:alert(1)[/img]', '[img]javascript:alert(1)[/img]'],
  ['colour with markup', '[color=red" onclick="x]c[/color]', '[color=red&quot; onclick=&quot;x]c[/color]'],
  ['unclosed tag', '[b]never closed', '[b]never closed'],
  ['crossed tags', '[b][i]x[/b][/i]', '<b>[i]x</b>[/i]'],
  ['item outside a list', '[*]alone', '[*]alone'],
  ['html in ubb', '<img src=x onerror=alert(1)>', '&lt;img src=x onerror=alert(1)&gt;'],
];
for (const [name, code, html] of literal) {
  check('ubbToHtml keeps as text: ' + name, () => assert.strictEqual(ubb.ubbToHtml(code), html));
}

check('CR LF line ends read as lines', () => assert.strictEqual(ubb.ubbToHtml('a\r\nb'), 'a<br>b'));
check('empty input', () => {
  assert.strictEqual(ubb.ubbToHtml(''), '');
  assert.strictEqual(ubb.htmlToUbb(''), '');
});

if (failures) {
  console.error(failures + ' check(s) failed');
  process.exit(1);
}
console.log('all conversions agree');
