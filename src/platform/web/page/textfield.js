// The page's own text field (put into quilbyfardon.js after boot.js): a hidden <input> that the
// game lays over its focused field, so that a phone brings up its keyboard, Japanese input
// included, and a computer's keys type into it. It holds the game's field's text (the game sets
// it back after its own length cut and character rules); what the player composes goes to the
// game as the composition it shows, what is committed as the field's new text, Enter as Enter.
// It never takes a touch itself: the game sees every tap and focuses it inside the tap's end.
(function() {
  var input = null;
  var active = false;     // the game's field takes the typing
  var composing = false;
  var touching = 0;       // fingers on the screen
  var unclaimed = 0;      // focused ahead of the game, for a tap quicker than a frame

  function send(kind, text) {
    Module.qfTextInput.pending = text;
    if (Module['_qf_web_text_event']) Module['_qf_web_text_event'](kind);
  }

  function field() {
    if (input) return input;
    input = document.createElement('input');
    input.type = 'text';
    input.id = 'text-field';
    input.setAttribute('autocomplete', 'off');
    input.setAttribute('autocorrect', 'off');
    input.setAttribute('autocapitalize', 'off');
    input.setAttribute('spellcheck', 'false');
    input.setAttribute('enterkeyhint', 'done');
    input.setAttribute('aria-label', 'Name');
    // invisible, 16 px so that phones do not zoom into it, and never in the way of a touch
    input.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;margin:0;padding:0;' +
        'border:0;outline:none;opacity:0;font-size:16px;color:transparent;background:transparent;' +
        'caret-color:transparent;pointer-events:none;display:none;z-index:1';
    input.addEventListener('compositionstart', function() { composing = true; });
    input.addEventListener('compositionupdate', function(e) { send(1, e.data || ''); });
    input.addEventListener('compositionend', function() {
      composing = false;
      send(1, '');
      send(0, input.value);
    });
    input.addEventListener('input', function(e) {
      if (composing || e.isComposing) return;
      send(0, input.value);
    });
    input.addEventListener('keydown', function(e) {
      if (e.key === 'Enter' && !e.isComposing && !composing && e.keyCode !== 229) {
        e.preventDefault();
        send(2, '');
      }
    });
    document.body.appendChild(input);
    return input;
  }

  function focus(el) {
    if (document.activeElement === el) return;
    try {
      el.focus({preventScroll: true});
    } catch (e) {
      el.focus();
    }
  }

  function caretToEnd(el) {
    try {
      el.setSelectionRange(el.value.length, el.value.length);
    } catch (e) {
    }
  }

  // fingers on the screen, seen before the game's own touch handlers
  ['touchstart', 'touchend', 'touchcancel'].forEach(function(type) {
    document.addEventListener(type, function(e) { touching = e.touches.length; },
                              {capture: true, passive: true});
  });

  Module.qfTextInput = {
    pending: '',
    // the game focused its field: lay the page's over it (CSS pixels of the window)
    start: function(left, top, width, height) {
      var el = field();
      clearTimeout(unclaimed);
      active = true;
      composing = false;
      el.style.left = left + 'px';
      el.style.top = top + 'px';
      el.style.width = Math.max(1, width) + 'px';
      el.style.height = Math.max(1, height) + 'px';
      el.style.display = 'block';
      if (document.activeElement !== el) el.value = '';
      // a finger still down: the keyboard comes with the focus at the touch's end
      if (!touching) focus(el);
    },
    stop: function() {
      active = false;
      composing = false;
      if (!input) return;
      if (document.activeElement === input) input.blur();
      input.style.display = 'none';
      input.value = '';
    },
    // the game's field's text; refused while the player composes
    setText: function(text) {
      var el = field();
      if (composing) return false;
      if (el.value !== text) el.value = text;
      caretToEnd(el);
      return true;
    },
    // called inside a touch's end; `placed` when the game's field is already focused
    focusInGesture: function(placed) {
      var el = field();
      if (!placed && !active) {
        // the game focuses its field in the next frame; give up if it does not
        el.value = '';
        el.style.display = 'block';
        clearTimeout(unclaimed);
        unclaimed = setTimeout(function() {
          if (!active) Module.qfTextInput.stop();
        }, 500);
      }
      focus(el);
    },
    element: function() { return input; },
  };
})();
