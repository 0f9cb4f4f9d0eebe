// Runs inside the program's module before main: keeps the save folder in IndexedDB.
// The save store names its folder under SDL's data folder for the user, which in a browser lies
// under /libsdl; that folder is mounted from IndexedDB and read back before the program starts.
// Records reach IndexedDB as the files the store wrote: only a whole record file (written to a
// temporary file and renamed over the old one) is ever copied, all changes in one transaction.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var root = '/libsdl';
  // The read below may fail at once, calling back before this function goes on: state first.
  var copied = '';
  var busy = false, again = false, failed = false, unread = false;
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);
  addRunDependency('cashfall-saves');
  FS.syncfs(true, function (err) {
    if (err) {
      // What IndexedDB holds was not read, so it must not be written either: a copy of this
      // fresh folder would replace the player's stored progress. The game plays on in memory.
      unread = true;
      console.error('cashfall: saved progress could not be read from IndexedDB: ' + err);
      if (Module['cashfallNotice']) {
        Module['cashfallNotice']('Progress cannot be saved: this browser\'s storage could not be read. ' +
                                 'You can play on, but this game is lost when the page closes; reload to try again.');
      }
    }
    copied = signature();
    removeRunDependency('cashfall-saves');
  });

  // What the folder held at the last copy: paths and change times. Comparing it costs a few
  // in-memory lookups, so the host may ask for a copy after every frame.
  function signature() {
    var parts = [];
    (function walk(dir) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var st = FS.stat(path);
        if (FS.isDir(st.mode)) walk(path);
        else parts.push(path + ':' + st.mtime.getTime() + ':' + st.size);
      });
    })(root);
    return parts.join('|');
  }
  Module['cashfallSaves'] = {
    // Whether the last copy failed (the host then asks again next frame).
    retrying: function () { return failed; },
    persist: function () {
      if (unread) return;
      if (busy) { again = true; return; }
      var now = signature();
      if (now === copied) return;
      busy = true;
      FS.syncfs(false, function (err) {
        busy = false;
        if (err) {
          // Logged once: the next frame tries again and would repeat it sixty times a second.
          if (!failed) console.error('cashfall: progress could not be written to IndexedDB: ' + err);
          failed = true;
        } else {
          copied = now;
          failed = false;
        }
        if (again) { again = false; Module['cashfallSaves'].persist(); }
      });
    }
  };
});
