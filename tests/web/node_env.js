// node_env.js - the tests' environment under node. Emscripten gives the
// program an environment of its own, not the shell's: the variables that
// steer the tests (WIN16_*, XDG_*, as ctest sets them) are copied in.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (typeof process === 'undefined' || !process.env) return;
  Object.keys(process.env).forEach(function (k) {
    if (/^(WIN16_|XDG_)/.test(k)) ENV[k] = process.env[k];
  });
});
