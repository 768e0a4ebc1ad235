// The bench's environment under Node.js: the resource folder it names (QF_ASSET_DIR) reaches the
// program's getenv, which otherwise sees only emscripten's own variables.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  if (process.env.QF_ASSET_DIR) ENV['QF_ASSET_DIR'] = process.env.QF_ASSET_DIR;
});
