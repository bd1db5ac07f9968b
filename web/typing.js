// typing.js - text for the program's edit controls on a touch screen.
// While an edit control has the caret (the canvas display says so through
// Module.win16TextInput) a hidden text input at the caret keeps the
// focus, so that the on-screen keyboard shows; what it types (composed
// text too) goes to the program as characters, its Enter, Backspace and
// other keys as keys, through the one inbox (input.js). With a mouse and keyboard the canvas keeps the
// keys itself.
var vestrolaTyping = false;

function vestrolaTouchScreen() {
  return window.matchMedia && matchMedia('(pointer: coarse)').matches;
}

function vestrolaTypingInput() {
  return document.getElementById('typing');
}

Module.win16TextInput = function (on, x, y, h) {
  var t = vestrolaTypingInput(), c = document.getElementById('screen');
  vestrolaTyping = on && vestrolaTouchScreen();
  if (!t || !c) return;
  if (!vestrolaTyping) {
    if (document.activeElement === t) c.focus({ preventScroll: true });
    return;
  }
  // CSS pixels for each of the program's pixels.
  var r = c.getBoundingClientRect(), k = r.width / c.width;
  t.style.left = (r.left + window.scrollX + x * k) + 'px';
  t.style.top = (r.top + window.scrollY + y * k) + 'px';
  t.style.height = Math.max(h * k, 1) + 'px';
  if (document.activeElement !== t) t.focus({ preventScroll: true });
};

function vestrolaTypeText(s) {
  for (var ch of String(s || '')) {
    var cp = ch.codePointAt(0);
    if (cp === 10 || cp === 13) vestrolaTypeKey(13);
    else vestrolaPost(VESTROLA_CHAR, [cp]);
  }
}

function vestrolaTypeKey(vk) {
  vestrolaPost(VESTROLA_KEY, [1, vk, 0, 0, 0]);
  vestrolaPost(VESTROLA_KEY, [0, vk, 0, 0, 0]);
}

document.addEventListener('DOMContentLoaded', function () {
  var t = vestrolaTypingInput(), c = document.getElementById('screen');
  if (!t || !c) return;
  // A key that types no text (Enter, Backspace, the arrows) or comes with
  // Ctrl or Alt is the program's key; a printable one types through
  // beforeinput, as an on-screen keyboard's do.
  function key(down) {
    return function (e) {
      if (e.isComposing || e.keyCode === 229) return;
      var printable = e.key && [...e.key].length === 1;
      if (printable && !e.ctrlKey && !e.altKey) return;
      var vk = Module.vestrolaVk(e);
      if (vk) vestrolaPost(VESTROLA_KEY, [down ? 1 : 0, vk, e.shiftKey ? 1 : 0,
                                          e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0]);
      // Ctrl+V goes on to fire paste (intake.js).
      if (!(e.ctrlKey && vk === 86)) e.preventDefault();
    };
  }
  t.addEventListener('keydown', key(true));
  t.addEventListener('keyup', key(false));
  t.addEventListener('beforeinput', function (e) {
    if (e.isComposing || e.inputType === 'insertCompositionText') return;
    e.preventDefault();
    if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText')
      vestrolaTypeText(e.data != null ? e.data :
        e.dataTransfer && e.dataTransfer.getData('text/plain'));
    else if (e.inputType === 'deleteContentBackward') vestrolaTypeKey(8);
    else if (e.inputType === 'deleteContentForward') vestrolaTypeKey(46);
    else if (e.inputType === 'insertLineBreak' ||
             e.inputType === 'insertParagraph') vestrolaTypeKey(13);
    // a paste is the program's own Ctrl+V
  });
  // Composed text (an input method's, a swipe keyboard's word) goes in
  // when it is done; the input never keeps any.
  t.addEventListener('compositionend', function (e) {
    vestrolaTypeText(e.data);
    t.value = '';
  });
  t.addEventListener('input', function (e) {
    if (!e.isComposing) t.value = '';
  });
  // A tap on the desktop takes the focus to the canvas; while an edit has
  // the caret it comes back within the tap, so the keyboard stays.
  c.addEventListener('pointerup', function () {
    if (vestrolaTyping) t.focus({ preventScroll: true });
  });
});
