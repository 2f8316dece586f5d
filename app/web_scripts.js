// The developer's page's half of window.quadflip: run(text), the scripted plays of the
// headless runner's format against the live game (qf_run_script in web_main.cpp).
// Linked with --js-library into quadflip-dev only; the player's page has no runner.

mergeInto(LibraryManager.library, {
  qf_js_install_run: function() {
    var api = (window['quadflip'] = window['quadflip'] || {});
    // Gives back what the script printed: the log, the "= ..." answers and any error.
    // The script goes over whole with its length (a NUL byte in it too); one longer
    // than the native runner reads is refused without being copied.
    api['run'] = function(text) {
      var bytes = new TextEncoder().encode(String(text));
      var script = bytes.length <= _qf_max_script_bytes() ? _malloc(bytes.length + 1) : 0;
      if (script) HEAPU8.set(bytes, script);
      var out = UTF8ToString(_qf_run_script(script, bytes.length));
      if (script) _free(script);
      api['exitCode'] = _qf_last_exit_code();
      return out;
    };
  }
});
