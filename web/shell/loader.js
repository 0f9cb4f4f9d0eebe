// Loads the game into the page: checks what the browser can do, fetches the program and its data
// with a progress bar, then starts the program on the canvas. Registers the offline copy.
(function () {
  'use strict';
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var message = document.getElementById('message');
  var bar = document.getElementById('bar');

  function fail(text) {
    bar.style.display = 'none';
    message.textContent = text;
    loading.style.display = 'flex';
  }

  function hasWebGL() {
    try {
      var c = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && (c.getContext('webgl') || c.getContext('experimental-webgl')));
    } catch (e) {
      return false;
    }
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('Cashfall needs WebAssembly, which this browser does not offer or has turned off. ' +
         'Try a current Chrome, Firefox, Safari or Edge.');
    return;
  }
  if (!hasWebGL()) {
    fail('Cashfall needs WebGL to draw, which this browser does not offer or has turned off ' +
         '(check the browser\'s graphics or hardware acceleration settings).');
    return;
  }

  // Offline play after the first visit; browsers allow it only over HTTPS or on localhost.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('cashfall: no offline copy: ' + e);
    });
  }

  var files = { wasm: 'cashfall.wasm', data: 'cashfall.data' };
  var loaded = { wasm: 0, data: 0 };
  var total = { wasm: 0, data: 0 };
  function progress() {
    var t = total.wasm + total.data;
    var l = loaded.wasm + loaded.data;
    fill.style.width = (t > 0 ? Math.min(100, Math.round(100 * l / t)) : 0) + '%';
  }

  function fetchWithProgress(key) {
    return fetch(files[key]).then(function (response) {
      if (!response.ok) throw new Error(files[key] + ': ' + response.status + ' ' + response.statusText);
      total[key] = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer();
      }
      var reader = response.body.getReader();
      var chunks = [];
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) return;
          chunks.push(r.value);
          loaded[key] += r.value.length;
          if (loaded[key] > total[key]) total[key] = loaded[key];
          progress();
          return pump();
        });
      }
      return pump().then(function () {
        var out = new Uint8Array(loaded[key]);
        var at = 0;
        chunks.forEach(function (c) { out.set(c, at); at += c.length; });
        return out.buffer;
      });
    });
  }

  // The game's command line: what a test page set, then the development page argument
  // ?stress-balls=N (digits only; anything else is left out).
  function gameArguments() {
    var args = Array.isArray(window.cashfallArguments) ? window.cashfallArguments.slice() : [];
    var stress = new URLSearchParams(window.location.search).get('stress-balls');
    if (stress && /^[0-9]{1,6}$/.test(stress)) args.push('--stress-balls', stress);
    return args;
  }

  Promise.all([fetchWithProgress('wasm'), fetchWithProgress('data')]).then(function (buffers) {
    message.textContent = 'Starting…';
    var dataBuffer = buffers[1];
    window.Module = {
      canvas: document.getElementById('canvas'),
      arguments: gameArguments(),
      wasmBinary: buffers[0],
      getPreloadedPackage: function (name) {
        return name.indexOf(files.data) >= 0 ? dataBuffer : null;
      },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      cashfallFirstFrame: function () {
        window.cashfallFirstFrameMs = performance.now();
        loading.style.display = 'none';
        document.getElementById('canvas').focus();
      },
      cashfallFail: fail,
      onAbort: function (what) {
        fail('Cashfall stopped: ' + what + '. Reload the page to play on; your progress is kept.');
      }
    };
    var script = document.createElement('script');
    script.src = 'cashfall.js';
    script.onerror = function () { fail('Cashfall could not be loaded (cashfall.js). Check the connection and reload.'); };
    document.body.appendChild(script);
  }).catch(function (e) {
    fail('Cashfall could not be loaded (' + e.message + '). Check the connection and reload.');
  });
})();
