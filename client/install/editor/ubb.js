/* UBB code <-> HTML for the description editor. No DOM needed: the same functions run in the
 * page and under node for the tests. Only what UBB can say survives a conversion; every other
 * tag, attribute and address is dropped, so the visual area never holds script or styles from
 * outside. */
(function (root) {
  'use strict';

  var TAGS = /\[(\/?)(b|i|u|color|url|img|quote|list|\*)(?:=([^\]\r\n]*))?\]/gi;

  var NAMED_COLORS = [
    'black', 'white', 'gray', 'silver', 'red', 'maroon', 'orange', 'yellow', 'olive', 'lime',
    'green', 'teal', 'aqua', 'cyan', 'blue', 'navy', 'purple', 'fuchsia', 'magenta', 'brown', 'pink'
  ];

  function isColor(value) {
    if (typeof value !== 'string') return false;
    var v = value.trim().toLowerCase();
    return /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/.test(v) || NAMED_COLORS.indexOf(v) >= 0;
  }

  function isLinkAddress(value) {
    return typeof value === 'string' &&
      /^(?:https?:\/\/|ftp:\/\/)[^\s"'<>\\]+$|^mailto:[^\s"'<>\\]+$/i.test(value.trim());
  }

  function isImageAddress(value) {
    return typeof value === 'string' && /^https?:\/\/[^\s"'<>\\]+$/i.test(value.trim());
  }

  function escapeHtml(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
      .replace(/"/g, '&quot;').replace(/'/g, '&#39;');
  }

  // ---- UBB -> HTML -------------------------------------------------------------------------

  // Block tags carry their own line breaks: one newline on each side of them, and at the inner
  // edges of a list, belongs to the layout, not to the text.
  function dropLayoutNewlines(ubb) {
    return ubb
      .replace(/\n?(\[(?:quote|list(?:=[^\]\r\n]*)?)\])/gi, '$1')
      .replace(/(\[\/(?:quote|list)\])\n?/gi, '$1')
      .replace(/(\[list(?:=[^\]\r\n]*)?\])\n/gi, '$1');
  }

  function parse(ubb) {
    var top = { tag: null, children: [] };
    var stack = [top];
    var at = 0;
    var match;
    TAGS.lastIndex = 0;
    function text(t) { if (t) stack[stack.length - 1].children.push(t); }
    while ((match = TAGS.exec(ubb)) !== null) {
      text(ubb.slice(at, match.index));
      at = TAGS.lastIndex;
      var closing = match[1] === '/';
      var tag = match[2].toLowerCase();
      if (tag === '*') {
        if (closing) { text(match[0]); continue; }
        stack[stack.length - 1].children.push({ tag: '*', raw: match[0] });
        continue;
      }
      if (!closing) {
        var node = { tag: tag, arg: match[3], raw: match[0], children: [] };
        stack[stack.length - 1].children.push(node);
        // Addresses are plain text up to their closing tag.
        if ((tag === 'img' || (tag === 'url' && match[3] === undefined))) {
          var end = ubb.toLowerCase().indexOf('[/' + tag + ']', at);
          if (end >= 0) {
            node.children.push(ubb.slice(at, end));
            node.closed = true;
            at = end + tag.length + 3;
            TAGS.lastIndex = at;
            continue;
          }
        }
        stack.push(node);
        continue;
      }
      var depth = stack.length - 1;
      while (depth > 0 && stack[depth].tag !== tag) depth--;
      if (depth === 0) { text(match[0]); continue; }
      stack[depth].closed = true;
      stack.length = depth;
    }
    text(ubb.slice(at));
    return top;
  }

  function textToHtml(text) {
    return escapeHtml(text).replace(/\n/g, '<br>');
  }

  function renderChildren(children) {
    var out = '';
    for (var k = 0; k < children.length; k++) out += renderNode(children[k]);
    return out;
  }

  // A tag that cannot be shown as written stays visible as its own text.
  function literal(node) {
    return textToHtml(node.raw) + renderChildren(node.children) +
      (node.closed ? textToHtml('[/' + node.tag + ']') : '');
  }

  function renderList(node) {
    var kind = node.arg === undefined ? '' : node.arg.trim();
    var open;
    if (kind === '') open = '<ul>';
    else if (kind === '1') open = '<ol>';
    else if (/^[aAiI]$/.test(kind)) open = '<ol type="' + kind + '">';
    else return literal(node);
    var close = kind === '' ? '</ul>' : '</ol>';
    var items = [];
    var current = null;
    node.children.forEach(function (child) {
      if (typeof child !== 'string' && child.tag === '*') {
        current = [];
        items.push(current);
      } else if (current) {
        current.push(child);
      } else if (typeof child !== 'string' || child.trim() !== '') {
        current = [child];
        items.push(current);
      }
    });
    return open + items.map(function (item) {
      var last = item.length - 1;
      if (last >= 0 && typeof item[last] === 'string') item[last] = item[last].replace(/\n+$/, '');
      return '<li>' + renderChildren(item) + '</li>';
    }).join('') + close;
  }

  function renderNode(node) {
    if (typeof node === 'string') return textToHtml(node);
    if (!node.closed && node.tag !== '*') return literal(node);
    switch (node.tag) {
      case 'b': return '<b>' + renderChildren(node.children) + '</b>';
      case 'i': return '<i>' + renderChildren(node.children) + '</i>';
      case 'u': return '<u>' + renderChildren(node.children) + '</u>';
      case 'color':
        if (!isColor(node.arg)) return literal(node);
        return '<font color="' + escapeHtml(node.arg.trim()) + '">' + renderChildren(node.children) + '</font>';
      case 'url': {
        if (node.arg === undefined) {
          var address = node.children.join('').trim();
          if (!isLinkAddress(address)) return literal(node);
          return '<a href="' + escapeHtml(address) + '">' + escapeHtml(address) + '</a>';
        }
        if (!isLinkAddress(node.arg)) return literal(node);
        return '<a href="' + escapeHtml(node.arg.trim()) + '">' + renderChildren(node.children) + '</a>';
      }
      case 'img': {
        var source = node.children.join('').trim();
        if (node.arg !== undefined || !isImageAddress(source)) return literal(node);
        return '<img src="' + escapeHtml(source) + '" alt="">';
      }
      case 'quote':
        if (node.arg !== undefined) return literal(node);
        return '<blockquote>' + renderChildren(node.children) + '</blockquote>';
      case 'list': return renderList(node);
      case '*': return textToHtml(node.raw);
    }
    return literal(node);
  }

  function ubbToHtml(ubb) {
    var text = String(ubb == null ? '' : ubb).replace(/\r\n?/g, '\n');
    return renderChildren(parse(dropLayoutNewlines(text)).children);
  }

  // ---- HTML -> UBB -------------------------------------------------------------------------

  var ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: ' ' };

  function decodeEntities(text) {
    return text.replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi, function (all, name) {
      if (name[0] === '#') {
        var code = name[1] === 'x' || name[1] === 'X' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
        if (code === 0xa0) return ' ';
        return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : all;
      }
      var known = ENTITIES[name.toLowerCase()];
      return known === undefined ? all : known;
    }).replace(/\u00a0/g, ' ');
  }

  function parseAttributes(source) {
    var attributes = {};
    var pattern = /([^\s=\/"'>]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))?/g;
    var match;
    while ((match = pattern.exec(source)) !== null) {
      var value = match[2] !== undefined ? match[2] : match[3] !== undefined ? match[3] : match[4];
      attributes[match[1].toLowerCase()] = decodeEntities(value === undefined ? '' : value);
    }
    return attributes;
  }

  function styleOf(attributes) {
    var style = {};
    (attributes.style || '').split(';').forEach(function (declaration) {
      var colon = declaration.indexOf(':');
      if (colon > 0) style[declaration.slice(0, colon).trim().toLowerCase()] = declaration.slice(colon + 1).trim().toLowerCase();
    });
    return style;
  }

  function hex2(n) { return ('0' + Math.max(0, Math.min(255, n)).toString(16)).slice(-2); }

  // Colours as the visual area writes them: #rrggbb, rgb(r, g, b) or a name.
  function normalColor(value) {
    if (!value) return null;
    var v = value.trim().toLowerCase();
    var rgb = /^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*[\d.]+\s*)?\)$/.exec(v);
    if (rgb) return '#' + hex2(+rgb[1]) + hex2(+rgb[2]) + hex2(+rgb[3]);
    return isColor(v) ? v : null;
  }

  var BLOCKS = { div: 1, p: 1, h1: 1, h2: 1, h3: 1, h4: 1, h5: 1, h6: 1, pre: 1, table: 1, tr: 1 };
  var SKIPPED = { script: 1, style: 1, head: 1, title: 1, template: 1, noscript: 1, textarea: 1, select: 1 };
  var VOID = { br: 1, img: 1, hr: 1, input: 1, meta: 1, link: 1, wbr: 1, col: 1, area: 1, source: 1 };

  function htmlToUbb(html) {
    var out = '';
    var lineStart = true;   // at the start of a line or just inside a block tag
    var pendingBreak = false;
    var skipping = 0;
    var open = [];          // per open element: the UBB text that closes it
    var listKinds = [];

    function emitInline(text) {
      if (!text) return;
      if (pendingBreak && !lineStart) out += '\n';
      pendingBreak = false;
      out += text;
      lineStart = /\n$/.test(text);
    }
    function startLine() {
      if (!lineStart) out += '\n';
      pendingBreak = false;
      lineStart = true;
    }
    function emitBlockOpen(tag) {
      startLine();
      out += tag;
      lineStart = true;
    }
    function emitBlockClose(tag) {
      out = out.replace(/\n$/, '');
      out += tag;
      lineStart = false;
      pendingBreak = true;
    }

    function openElement(name, attributes) {
      var close = '';
      var style = styleOf(attributes);
      switch (name) {
        case 'b': case 'strong': emitInline('[b]'); close = '[/b]'; break;
        case 'i': case 'em': emitInline('[i]'); close = '[/i]'; break;
        case 'u': case 'ins': emitInline('[u]'); close = '[/u]'; break;
        case 'font': case 'span': {
          var color = normalColor(name === 'font' ? attributes.color : style.color);
          if (name === 'span' && /^(bold|bolder|[6-9]00)$/.test(style['font-weight'] || '')) { emitInline('[b]'); close = '[/b]' + close; }
          if (name === 'span' && style['font-style'] === 'italic') { emitInline('[i]'); close = '[/i]' + close; }
          if (name === 'span' && /underline/.test(style['text-decoration'] || style['text-decoration-line'] || '')) { emitInline('[u]'); close = '[/u]' + close; }
          if (color) { emitInline('[color=' + color + ']'); close = '[/color]' + close; }
          break;
        }
        case 'a': {
          var href = (attributes.href || '').trim();
          if (isLinkAddress(href)) {
            // Filled in on close: [url]address[/url] when the text is the address itself.
            emitInline('\u0000');
            close = { link: href, from: out.length };
          }
          break;
        }
        case 'img': {
          var src = (attributes.src || '').trim();
          if (isImageAddress(src)) emitInline('[img]' + src + '[/img]');
          break;
        }
        case 'br':
          if (pendingBreak && !lineStart) out += '\n';
          pendingBreak = false;
          out += '\n';
          lineStart = true;
          break;
        case 'blockquote': emitBlockOpen('[quote]'); close = { block: '[/quote]' }; break;
        case 'ul': case 'ol': {
          var type = name === 'ul' ? '' : (attributes.type && /^[aAiI]$/.test(attributes.type) ? attributes.type : '1');
          emitBlockOpen(type ? '[list=' + type + ']' : '[list]');
          listKinds.push(type);
          close = { block: '\n[/list]', list: true };
          break;
        }
        case 'li':
          out = out.replace(/\n$/, '');
          out += '\n[*]';
          lineStart = true;
          pendingBreak = false;
          break;
        default:
          if (BLOCKS[name]) { startLine(); close = { block: '' }; }
      }
      return close;
    }

    function closeElement(close) {
      if (!close) return;
      if (typeof close === 'string') { emitInline(close); return; }
      if (close.link !== undefined) {
        var marker = out.lastIndexOf('\u0000');
        var inner = out.slice(marker + 1);
        var head = out.slice(0, marker);
        if (inner === close.link) out = head + '[url]' + close.link + '[/url]';
        else out = head + '[url=' + close.link + ']' + inner + '[/url]';
        lineStart = false;
        return;
      }
      if (close.list) listKinds.pop();
      if (close.block === '') { pendingBreak = !lineStart; return; }
      emitBlockClose(close.block);
    }

    var token = /<!--[\s\S]*?-->|<(\/?)([a-zA-Z][a-zA-Z0-9]*)((?:[^>"']|"[^"]*"|'[^']*')*)>|([^<]+|<)/g;
    var match;
    var source = String(html == null ? '' : html);
    while ((match = token.exec(source)) !== null) {
      if (match[0].slice(0, 4) === '<!--') continue;
      if (match[4] !== undefined) {
        // Source line breaks are layout; runs of spaces are the user's (the area keeps them).
        if (!skipping) emitInline(decodeEntities(match[4].replace(/ *[\r\n\t]+[ \r\n\t]*/g, ' ')));
        continue;
      }
      var name = match[2].toLowerCase();
      var closing = match[1] === '/';
      if (SKIPPED[name]) {
        if (!closing) skipping++;
        else if (skipping) skipping--;
        continue;
      }
      if (skipping) continue;
      if (!closing) {
        var close = openElement(name, parseAttributes(match[3]));
        if (!VOID[name] && !/\/\s*$/.test(match[3])) open.push({ name: name, close: close });
        continue;
      }
      for (var depth = open.length - 1; depth >= 0; depth--) {
        if (open[depth].name !== name) continue;
        while (open.length > depth) closeElement(open.pop().close);
        break;
      }
    }
    while (open.length) closeElement(open.pop().close);
    return out.replace(/\u0000/g, '').replace(/[ \n]+$/, '');
  }

  var api = {
    ubbToHtml: ubbToHtml,
    htmlToUbb: htmlToUbb,
    isColor: isColor,
    isLinkAddress: isLinkAddress,
    isImageAddress: isImageAddress
  };
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
  else root.VeltroUbb = api;
})(this);
