// Loads the game into the page: checks what the browser can do, then fetches the program and its
// data at once, compiling the program while it streams in, with the loading screen counting the
// bytes; then starts the program on the canvas, and the loading screen goes with its first frame.
// Registers the offline copy once the game runs. scripts/web-site.mjs fills in the files' names (with their content hashes) and sizes.
(function () {
  'use strict';
  var files = "@CASHFALL_FILES@";
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var bar = document.getElementById('bar');
  var amount = document.getElementById('amount');
  var message = document.getElementById('message');
  var notice = document.getElementById('notice');
  var coin = document.getElementById('coin');
  var failed = false;

  function fail(text) {
    failed = true;
    bar.style.display = 'none';
    message.textContent = text;
    loading.style.display = 'flex';
  }

  // Only whether the browser knows WebGL: a trial context would cost as much as the game's own
  // (a long stall on a slow phone); a browser that has WebGL turned off fails the game's context,
  // and the game then says so on this screen.
  function hasWebGL() {
    return typeof window.WebGLRenderingContext === 'function' || typeof window.WebGLRenderingContext === 'object';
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

  // When the loading screen first drew: the page's figures count long tasks from then on.
  requestAnimationFrame(function () { window.cashfallLoadingShownMs = performance.now(); });

  // Offline play after the first visit; browsers allow it only over HTTPS or on localhost. Registered
  // once the game runs, so its downloads do not compete with the game's own.
  function registerOfflineCopy() {
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('cashfall: no offline copy: ' + e);
      });
    }
  }

  // The assets the game starts without (its sounds), fetched once it shows its first frame so they
  // leave the first frame's downloads alone. The game's loads of them wait until they are placed;
  // where they cannot be fetched it plays on without them. Then `then`.
  function fetchLateFiles(then) {
    var late = files.late;
    if (!late) { then(); return; }
    var began = performance.now();
    fetch(late.url).then(function (response) {
      if (!response.ok) throw new Error(late.url + ': ' + response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then(function (buffer) {
      window.Module['cashfallPlaceLateFiles'](late, new Uint8Array(buffer));
      window.cashfallLateFiles = { ms: performance.now() - began, placed: late.files.length };
    }).catch(function (e) {
      console.warn('cashfall: the sounds could not be loaded (' + e.message + '); the game plays on without them');
      window.cashfallLateFiles = { ms: performance.now() - began, placed: 0, error: String(e.message) };
      window.Module['cashfallPlaceLateFiles'](late, null);
    }).then(then);
  }

  // Progress: the downloads are most of the wait; the program's set-up and first frame the rest.
  var downloadShare = 0.9;
  var total = files.wasm.size + files.data.size;
  var got = { wasm: 0, data: 0 };
  function megabytes(n) { return (n / 1048576).toFixed(1); }
  function show(fraction, label) {
    var percent = Math.max(0, Math.min(100, Math.round(100 * fraction)));
    fill.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
    if (label !== undefined) amount.textContent = label;
  }
  function downloaded() {
    var bytes = got.wasm + got.data;
    show(downloadShare * bytes / total, megabytes(bytes) + ' / ' + megabytes(total) + ' MB');
  }
  downloaded();

  // The response's bytes as they arrive, counted, as a stream of their own.
  function counted(response, key) {
    if (!response.ok) throw new Error(files[key].url + ': ' + response.status + ' ' + response.statusText);
    if (!response.body || !response.body.getReader || typeof ReadableStream !== 'function') return response.body;
    var reader = response.body.getReader();
    return new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (r) {
          if (r.done) { controller.close(); return; }
          got[key] += r.value.length;
          downloaded();
          controller.enqueue(r.value);
        });
      },
      cancel: function (why) { return reader.cancel(why); }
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

  // The downloads begin once the loading screen is on screen: when the browser reports its title
  // (the element marked elementtiming="loading-title", drawn in its own font) as shown, or where it
  // cannot say that, the page's first paint. Frames reach the screen well after they are drawn on
  // a busy machine, so a frame callback is no sign. A slow phone then shows the whole loading
  // screen at once, before the program's download and compile take its network and processor. A
  // page opened in a background tab draws nothing: it starts at once; after a second it starts whatever the browser said.
  function whenShown(then) {
    var started = false;
    // Why the downloads began, and when, for the page's tests.
    function start(why) {
      if (started) return;
      started = true;
      window.cashfallDownloadsBegan = { ms: performance.now(), why: why };
      then();
    }
    if (document.visibilityState === 'hidden') { start('hidden'); return; }
    setTimeout(function () { start('timer'); }, 1000);
    var types = (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes) || [];
    var watch = types.indexOf('element') >= 0 ? { type: 'element', seen: function (e) { return e.identifier === 'loading-title'; } }
              : types.indexOf('paint') >= 0 ? { type: 'paint', seen: function (e) { return e.name === 'first-contentful-paint'; } }
              : null;
    if (!watch) {
      requestAnimationFrame(function () { requestAnimationFrame(function () { start('frames'); }); });
      return;
    }
    new PerformanceObserver(function (list, observer) {
      if (list.getEntries().some(watch.seen)) { observer.disconnect(); start('shown'); }
    }).observe({ type: watch.type, buffered: true });
  }

  // No throwaway WebGL context is made ahead of the game's (in a worker, to open the connection
  // to the GPU process early): with another game running in the same browser, the second game's
  // page then hung in its own context's set-up, for minutes, in about half the tries.
  whenShown(function () {
    // The program compiles while it downloads, off the main thread where the browser can.
    var compiled = fetch(files.wasm.url).then(function (response) {
      var body = counted(response, 'wasm');
      if (typeof WebAssembly.compileStreaming === 'function' && body) {
        return WebAssembly.compileStreaming(new Response(body, { headers: { 'Content-Type': 'application/wasm' } }));
      }
      return new Response(body).arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
    });
    var data = fetch(files.data.url).then(function (response) {
      return new Response(counted(response, 'data')).arrayBuffer();
    });

    data.then(function (dataBuffer) {
      var names = { 'cashfall.wasm': files.wasm.url, 'cashfall.data': files.data.url };
      window.Module = {
        canvas: document.getElementById('canvas'),
        arguments: gameArguments(),
        // The folders the late files fill: the game's loads under them wait for fetchLateFiles.
        cashfallLateFolders: files.late ? files.late.folders : [],
        locateFile: function (name) { return names[name] || name; },
        instantiateWasm: function (imports, receive) {
          compiled.then(function (module) {
            return WebAssembly.instantiate(module, imports).then(function (instance) {
              // Compiled and linked: what is left is the game's own set-up and its first frame.
              // The coin comes to rest: its bounce redraws the screen every frame, and on a phone
              // drawing in software those redraws hold up the set-up's calls into the graphics.
              coin.style.animation = 'none';
              show(downloadShare + (1 - downloadShare) / 2, 'Setting up');
              message.textContent = 'Starting…';
              receive(instance, module);
            });
          }).catch(function (e) {
            fail('Cashfall could not be started (' + e.message + '). Reload the page to try again.');
          });
          return {};
        },
        getPreloadedPackage: function (name) {
          return name.indexOf(files.data.url) >= 0 ? dataBuffer : null;
        },
        // The game's own set-up, a step a frame, fills the bar's last stretch.
        cashfallSetUp: function (done, steps) {
          var compiledShare = downloadShare + (1 - downloadShare) / 2;
          show(compiledShare + (1 - compiledShare) * (steps > 0 ? done / steps : 1),
               done < steps ? 'Setting up ' + (done + 1) + ' / ' + steps : 'Ready');
        },
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
        cashfallFirstFrame: function () {
          window.cashfallFirstFrameMs = performance.now();
          if (failed) return;
          loading.style.display = 'none';
          document.getElementById('canvas').focus();
          // The offline copy fetches the whole site again: after the late files, not beside them.
          fetchLateFiles(registerOfflineCopy);
        },
        // Something the player should know while playing (progress that cannot be kept, say).
        cashfallNotice: function (text) {
          notice.textContent = text;
          notice.style.display = 'block';
        },
        cashfallFail: fail,
        onAbort: function (what) {
          fail('Cashfall stopped: ' + what + '. Reload the page to play on; your progress is kept.');
        }
      };
      var script = document.createElement('script');
      script.src = files.js.url;
      script.onerror = function () { fail('Cashfall could not be loaded (' + files.js.url + '). Check the connection and reload.'); };
      document.body.appendChild(script);
    }).catch(function (e) {
      fail('Cashfall could not be loaded (' + e.message + '). Check the connection and reload.');
    });
    compiled.catch(function (e) {
      fail('Cashfall could not be loaded (' + e.message + '). Check the connection and reload.');
    });
  });
})();
