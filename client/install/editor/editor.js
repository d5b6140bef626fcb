/* The description editor: a visual area and a UBB code area over one text area,
 * "posteditor_textarea", whose value always holds the description as UBB code. "bbcodemode"
 * shows the code (the client clicks it before reading or clearing the text area), "wysiwygmode"
 * the visual area. No dialog boxes: addresses and colours are asked in a popover in the page. */
(function () {
  'use strict';

  var ubb = window.VeltroUbb;
  var form = document.getElementById('posteditor');
  var visual = document.getElementById('posteditor_visual');
  var code = document.getElementById('posteditor_textarea');
  var codeButton = document.getElementById('bbcodemode');
  var visualButton = document.getElementById('wysiwygmode');
  var modeHint = document.getElementById('mode_hint');
  var lengthHint = document.getElementById('length_hint');
  var swatch = document.getElementById('current_color');
  var popover = document.getElementById('popover');
  var popoverLabel = document.getElementById('popover_label');
  var popoverInput = document.getElementById('popover_input');
  var popoverError = document.getElementById('popover_error');
  var tools = Array.prototype.slice.call(document.querySelectorAll('.tool'));

  var mode = 'visual';
  var lastColor = '#c00000';
  var savedRange = null;
  var pending = null;  // what the open popover will do with its answer

  // ---- the text area: its value is the description ------------------------------------------

  // The text area's children mirror its value, so whatever the client reads or writes
  // (value, innerHTML, innerText) sees the same description.
  function takeHostWrite() {
    if (code.value !== code.defaultValue) code.value = code.defaultValue;
    if (mode === 'visual') showInVisual(code.value);
    updateLength();
  }
  var observer = new MutationObserver(takeHostWrite);

  function mirrorValue() {
    if (code.defaultValue !== code.value) {
      code.defaultValue = code.value;
      observer.takeRecords();
    }
  }

  function setCode(text) {
    code.value = text;
    mirrorValue();
    updateLength();
  }

  function showInVisual(text) {
    visual.innerHTML = ubb.ubbToHtml(text);
  }

  function updateLength() {
    lengthHint.textContent = lengthHint.getAttribute('data-template').replace('{n}', String(code.value.length));
    // An emptied area still holds a <br>, so :empty alone would not bring the hint back.
    visual.classList.toggle('is-empty', code.value === '');
  }

  // ---- modes -------------------------------------------------------------------------------

  function setMode(next) {
    // A write to the text area just before the click has not been taken in yet.
    if (observer.takeRecords().length) takeHostWrite();
    closePopover();
    if (next === 'code') {
      if (mode === 'visual') setCode(ubb.htmlToUbb(visual.innerHTML));
    } else if (mode === 'code') {
      showInVisual(code.value);
    }
    mode = next;
    form.setAttribute('data-mode', next);
    codeButton.classList.toggle('active', next === 'code');
    visualButton.classList.toggle('active', next === 'visual');
    codeButton.setAttribute('aria-selected', String(next === 'code'));
    visualButton.setAttribute('aria-selected', String(next === 'visual'));
    modeHint.textContent = modeHint.getAttribute(next === 'code' ? 'data-code' : 'data-visual');
    updateToolStates();
  }

  // ---- formatting in the visual area ---------------------------------------------------------

  function rememberSelection() {
    var selection = window.getSelection();
    if (selection.rangeCount && visual.contains(selection.getRangeAt(0).commonAncestorContainer)) {
      savedRange = selection.getRangeAt(0).cloneRange();
    }
  }

  function restoreSelection() {
    visual.focus();
    if (!savedRange) return;
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(savedRange);
  }

  function visualCommand(name, value) {
    restoreSelection();
    document.execCommand(name, false, value);
    syncFromVisual();
    rememberSelection();
    updateToolStates();
  }

  function selectedVisualText() {
    return savedRange ? savedRange.toString() : '';
  }

  function syncFromVisual() {
    setCode(ubb.htmlToUbb(visual.innerHTML));
  }

  var VISUAL = {
    bold: function () { visualCommand('bold'); },
    italic: function () { visualCommand('italic'); },
    underline: function () { visualCommand('underline'); },
    color: function (value) { visualCommand('foreColor', value); },
    link: function (address) {
      if (selectedVisualText()) visualCommand('createLink', address);
      else visualCommand('insertHTML', ubb.ubbToHtml('[url]' + address + '[/url]'));
    },
    image: function (address) { visualCommand('insertImage', address); },
    quote: function () {
      var inQuote = document.queryCommandValue('formatBlock').toLowerCase() === 'blockquote';
      visualCommand('formatBlock', inQuote ? 'div' : 'blockquote');
    },
    list: function () { visualCommand('insertUnorderedList'); },
    numbered: function () { visualCommand('insertOrderedList'); }
  };

  // ---- the same in the code area: tags around the selection -----------------------------------

  function wrapCode(before, after, inner) {
    var start = code.selectionStart;
    var end = code.selectionEnd;
    var text = inner !== undefined ? inner : code.value.slice(start, end);
    code.focus();
    code.setRangeText(before + text + after, start, end, 'end');
    if (!text) code.setSelectionRange(start + before.length, start + before.length);
    else code.setSelectionRange(start + before.length, start + before.length + text.length);
    mirrorValue();
    updateLength();
  }

  function listCode(kind) {
    var start = code.selectionStart;
    var end = code.selectionEnd;
    var lines = code.value.slice(start, end).split(/\r?\n/).filter(function (line) { return line.trim() !== ''; });
    if (!lines.length) lines = [''];
    var before = start > 0 && code.value[start - 1] !== '\n' ? '\n' : '';
    var body = '[list' + kind + ']\n' + lines.map(function (line) { return '[*]' + line; }).join('\n') + '\n[/list]\n';
    code.focus();
    code.setRangeText(before + body, start, end, 'end');
    if (lines.length === 1 && lines[0] === '') {
      var caret = start + before.length + ('[list' + kind + ']\n[*]').length;
      code.setSelectionRange(caret, caret);
    }
    mirrorValue();
    updateLength();
  }

  var CODE = {
    bold: function () { wrapCode('[b]', '[/b]'); },
    italic: function () { wrapCode('[i]', '[/i]'); },
    underline: function () { wrapCode('[u]', '[/u]'); },
    color: function (value) { wrapCode('[color=' + value + ']', '[/color]'); },
    link: function (address) {
      var selected = code.value.slice(code.selectionStart, code.selectionEnd);
      if (selected) wrapCode('[url=' + address + ']', '[/url]');
      else wrapCode('[url]', '[/url]', address);
    },
    image: function (address) { wrapCode('[img]', '[/img]', address); },
    quote: function () { wrapCode('[quote]', '[/quote]'); },
    list: function () { listCode(''); },
    numbered: function () { listCode('=1'); }
  };

  function run(command, value) {
    (mode === 'code' ? CODE : VISUAL)[command](value);
  }

  function updateToolStates() {
    var states = { bold: 'bold', italic: 'italic', underline: 'underline', list: 'insertUnorderedList', numbered: 'insertOrderedList' };
    var inVisual = mode === 'visual' && document.activeElement === visual;
    tools.forEach(function (tool) {
      var name = states[tool.getAttribute('data-command')];
      var on = false;
      if (name && inVisual) {
        try { on = document.queryCommandState(name); } catch (e) { on = false; }
      }
      tool.classList.toggle('active', on);
    });
  }

  // ---- the popover for addresses and colours ------------------------------------------------

  function openPopover(kind, button, then) {
    closePopover();
    pending = then;
    popover.setAttribute('data-kind', kind);
    popover.hidden = false;
    popoverError.textContent = '';
    if (kind !== 'color') {
      popoverLabel.textContent = popoverLabel.getAttribute('data-' + kind);
      popoverInput.value = 'http://';
    }
    var box = button.getBoundingClientRect();
    var page = form.getBoundingClientRect();
    var left = Math.max(4, Math.min(box.left - page.left, page.width - popover.offsetWidth - 4));
    popover.style.left = left + 'px';
    popover.style.top = (box.bottom - page.top + 3) + 'px';
    if (kind === 'color') {
      var selected = popover.querySelector('.color[data-color="' + lastColor + '"]') || popover.querySelector('.color');
      Array.prototype.forEach.call(popover.querySelectorAll('.color'), function (c) { c.classList.toggle('selected', c === selected); });
      selected.focus();
    } else {
      popoverInput.focus();
      popoverInput.setSelectionRange(popoverInput.value.length, popoverInput.value.length);
    }
  }

  function closePopover() {
    popover.hidden = true;
    pending = null;
  }

  function confirmAddress() {
    if (!pending) return;
    var kind = popover.getAttribute('data-kind');
    var address = popoverInput.value.trim();
    var valid = kind === 'image' ? ubb.isImageAddress(address) : ubb.isLinkAddress(address);
    if (!valid) {
      popoverError.textContent = popoverError.getAttribute('data-' + kind);
      popoverInput.focus();
      return;
    }
    var then = pending;
    closePopover();
    then(address);
  }

  // ---- events ------------------------------------------------------------------------------

  tools.forEach(function (tool) {
    // Keeps the visual selection when a button is pressed.
    tool.addEventListener('mousedown', function (event) { event.preventDefault(); });
    tool.addEventListener('click', function () {
      var command = tool.getAttribute('data-command');
      if (mode === 'visual') rememberSelection();
      if (command === 'color') {
        openPopover('color', tool, function (value) { lastColor = value; swatch.style.background = value; run('color', value); });
      } else if (command === 'link' || command === 'image') {
        openPopover(command, tool, function (address) { run(command, address); });
      } else {
        run(command);
      }
    });
  });

  Array.prototype.forEach.call(popover.querySelectorAll('.color'), function (button) {
    button.addEventListener('click', function () {
      var then = pending;
      closePopover();
      if (then) then(button.getAttribute('data-color'));
    });
  });
  document.getElementById('popover_ok').addEventListener('click', confirmAddress);
  document.getElementById('popover_cancel').addEventListener('click', closePopover);
  popoverInput.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') { event.preventDefault(); confirmAddress(); }
  });
  document.addEventListener('keydown', function (event) {
    if (event.key === 'Escape' && !popover.hidden) { closePopover(); (mode === 'code' ? code : visual).focus(); }
  });
  document.addEventListener('mousedown', function (event) {
    if (!popover.hidden && !popover.contains(event.target) && !event.target.closest('.tool')) closePopover();
  });

  codeButton.addEventListener('click', function () { setMode('code'); });
  visualButton.addEventListener('click', function () { setMode('visual'); });

  visual.addEventListener('input', syncFromVisual);
  visual.addEventListener('keyup', updateToolStates);
  visual.addEventListener('mouseup', updateToolStates);
  visual.addEventListener('blur', rememberSelection);
  code.addEventListener('input', function () { mirrorValue(); updateLength(); });
  // Pasted content arrives as plain text; what UBB cannot say would be dropped anyway.
  visual.addEventListener('paste', function (event) {
    var text = event.clipboardData && event.clipboardData.getData('text/plain');
    if (text === undefined || text === null) return;
    event.preventDefault();
    document.execCommand('insertHTML', false, ubb.ubbToHtml(text));
  });
  form.addEventListener('keydown', function (event) {
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
    var key = event.key.toLowerCase();
    var command = key === 'b' ? 'bold' : key === 'i' ? 'italic' : key === 'u' ? 'underline' : null;
    if (!command) return;
    event.preventDefault();
    if (mode === 'visual') rememberSelection();
    run(command);
  });

  document.execCommand('styleWithCSS', false, false);
  document.execCommand('defaultParagraphSeparator', false, 'div');
  swatch.style.background = lastColor;
  observer.observe(code, { childList: true, characterData: true, subtree: true });
  showInVisual(code.value);
  setMode('visual');
  updateLength();
})();
