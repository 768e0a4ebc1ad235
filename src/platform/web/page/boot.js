// The page's side of the game, run before the program starts (it is put at the top of
// quilbyfardon.js). It mounts the data folder in the browser's storage and reads it back before
// main() runs, pushes it back when the program says a file changed, shows the one line the
// program prints when it cannot start, tells the program when the page goes out of sight, and
// takes a few of the program's options from the page's address (?lang=ja&seed=7&scene=Name).

Module['canvas'] = Module['canvas'] || document.getElementById('canvas');

// --- options from the address: only these, and only their plain values ---
(function() {
  if (Module['arguments']) return;
  var args = [];
  var query = new URLSearchParams(window.location.search);
  var allowed = {lang: /^[a-z]{2}$/, seed: /^[0-9]{1,19}$/, scene: /^[A-Za-z0-9_]{1,64}$/};
  Object.keys(allowed).forEach(function(name) {
    var value = query.get(name);
    if (value !== null && allowed[name].test(value)) args.push('--' + name, value);
  });
  Module['arguments'] = args;
})();

// --- one line on the page when the game cannot start ---
Module.qfShowError = function(line) {
  var box = document.getElementById('message');
  if (box) {
    box.textContent = line;
    box.style.display = 'block';
  }
  if (Module['canvas']) Module['canvas'].style.visibility = 'hidden';
};
Module['onAbort'] = function(what) {
  Module.qfShowError('quilbyfardon: the game stopped (' + what + ')');
};
window.addEventListener('error', function(ev) {
  // the page's files that did not load (the data, the wasm) end up here
  if (!Module.qfRunning) Module.qfShowError('quilbyfardon: the game cannot start (' + ev.message + ')');
});

// --- the data folder, kept in the browser's storage (IndexedDB) ---
var QF_DATA_DIR = '/data';
Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
Module['preRun'].push(function() {
  FS.mkdir(QF_DATA_DIR);
  FS.mount(IDBFS, {}, QF_DATA_DIR);
  addRunDependency('qf-storage');
  FS.syncfs(true, function(err) {
    // Without storage (a private window may refuse it) the game still plays, from fresh data;
    // then nothing is written back either, so that data kept there that could not be read this
    // time is not replaced by the fresh one.
    if (err) {
      Module.qfStorageUnread = true;
      console.warn('quilbyfardon: the saved data could not be read from this browser; ' +
                   'this visit is not kept:', err);
    }
    removeRunDependency('qf-storage');
  });
});
// when the program's code and data were ready (main() comes next), since the navigation began
Module['onRuntimeInitialized'] = function() {
  Module.qfRunning = true;
  Module.qfRuntimeReadyMs = performance.now();
};

// A push runs one at a time; changes made while one is on its way go with the next.
Module.qfPushStorage = function() {
  if (Module.qfStorageUnread) return;
  if (Module.qfPushing) {
    Module.qfPushAgain = true;
    return;
  }
  Module.qfPushing = true;
  FS.syncfs(false, function(err) {
    Module.qfPushing = false;
    if (err) console.warn('quilbyfardon: the data could not be stored in this browser:', err);
    Module.qfPushed = (Module.qfPushed || 0) + 1;
    if (Module.qfPushAgain) {
      Module.qfPushAgain = false;
      Module.qfPushStorage();
    }
  });
};

// --- the page out of sight = the app in the background ---
(function() {
  function tell(visible) {
    if (Module.qfRunning && Module['_qf_web_page_visible']) Module['_qf_web_page_visible'](visible ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function() {
    tell(document.visibilityState === 'visible');
  });
  window.addEventListener('pagehide', function() { tell(false); });
  window.addEventListener('pageshow', function() {
    if (document.visibilityState === 'visible') tell(true);
  });
})();
