// Runs inside the program's module before main: keeps the save folder in IndexedDB.
// The save store names its folder under SDL's data folder for the user, which in a browser lies
// under /libsdl; that folder is mounted from IndexedDB and read back before the program starts.
// Records reach IndexedDB as the files the store wrote: only a whole record file (written to a
// temporary file and renamed over the old one) is ever copied, all changes in one transaction.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var root = '/libsdl';
  // The read below may fail at once, calling back before this function goes on: state first.
  // `stored`: what IndexedDB holds as IDBFS lists it (each path's change time) since the last read
  // or copy; null until it is read again. Only this page writes there while it runs (one game at
  // a time), so after a copy it is what the copy wrote, and a frame's copy needs no read of it.
  var stored = null;
  var busy = false, again = false, failed = false, unread = false;
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);
  var mount = FS.lookupPath(root).node.mount;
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
    removeRunDependency('cashfall-saves');
  });

  // Whether the folder (IDBFS's list of it: path -> change time) is as IndexedDB holds it.
  function same(local, remote) {
    var paths = Object.keys(local.entries);
    if (paths.length !== Object.keys(remote.entries).length) return false;
    return paths.every(function (path) {
      var there = remote.entries[path];
      return there && there.timestamp.getTime() === local.entries[path].timestamp.getTime();
    });
  }
  // The folder as IDBFS lists it (every file and folder under the root with its change time),
  // read from the in-memory file system's own nodes: IDBFS's listing looks every path up from the
  // top and costs a frame far more, for the same list. A folder that IndexedDB holds already keeps
  // the change time stored there: each record written renews its folder's time, and copying the
  // folder's entry again with every record would double each copy for nothing a reload reads.
  function listing(remote) {
    var entries = {}, nodes = {};
    (function walk(dir, path) {
      Object.keys(dir.contents).forEach(function (name) {
        var node = dir.contents[name], at = path + '/' + name;
        var folder = FS.isDir(node.mode), there = remote.entries[at];
        var kept = folder && there && there.folder;  // known as a folder there (not a file of its name)
        entries[at] = { 'timestamp': kept ? there.timestamp : new Date(node.timestamp), 'folder': folder };
        nodes[at] = node;
        if (folder) walk(node, at);
      });
    })(mount.root, root);
    return { entries: entries, nodes: nodes };
  }
  // An entry as IDBFS stores it (and reads back at the next start): a folder's change time and
  // mode, a file's also with its bytes.
  function entryOf(node, timestamp) {
    if (FS.isDir(node.mode)) return { 'timestamp': timestamp, 'mode': node.mode };
    return { 'timestamp': timestamp, 'mode': node.mode, 'contents': MEMFS.getFileDataAsTypedArray(node) };
  }
  // Copies what changed since `remote` in one transaction, as IDBFS's own sync would: changed and
  // new paths are written, vanished ones removed. The folder is listed and its changed files read
  // in the same turn, so the copy is the folder of one moment.
  function copy(remote, done) {
    var local = listing(remote);
    var write = Object.keys(local.entries).filter(function (path) {
      var there = remote.entries[path];
      return !there || there.timestamp.getTime() !== local.entries[path].timestamp.getTime();
    });
    var remove = Object.keys(remote.entries).filter(function (path) { return !local.entries[path]; });
    if (!write.length && !remove.length) return done(null);
    var error = null;
    try {
      var transaction = remote.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      transaction.onerror = function (e) {
        error = error || (e.target && e.target.error) || new Error('IndexedDB transaction failed');
        e.preventDefault();
      };
      transaction.onabort = function () { done(error || new Error('IndexedDB transaction aborted')); };
      transaction.oncomplete = function () {
        if (error) return done(error);
        stored = { type: 'remote', db: remote.db, entries: local.entries };
        done(null);
      };
      // Folders before the files in them; files removed before their folders.
      write.sort().forEach(function (path) { store.put(entryOf(local.nodes[path], local.entries[path].timestamp), path); });
      remove.sort().reverse().forEach(function (path) { store.delete(path); });
    } catch (e) {
      // Nothing was handed over, or the transaction aborts and says so.
      if (!transaction) done(e);
      else { error = e; try { transaction.abort(); } catch (ignored) { /* finished already */ } }
    }
  }
  function copied(err) {
    busy = false;
    if (err) {
      // Logged once: the next frame tries again and would repeat it sixty times a second.
      if (!failed) console.error('cashfall: progress could not be written to IndexedDB: ' + err);
      failed = true;
      stored = null;  // read again before the next try
    } else {
      failed = false;
    }
    if (again) { again = false; Module['cashfallSaves'].persist(); }
  }
  Module['cashfallSaves'] = {
    // Whether the last copy failed (the host then asks again next frame).
    retrying: function () { return failed; },
    persist: function () {
      if (unread) return;
      if (busy) { again = true; return; }
      busy = true;
      if (stored) return copy(stored, copied);
      IDBFS.getRemoteSet(mount, function (err, remote) {
        if (err) return copied(err);
        stored = remote;
        copy(remote, copied);
      });
    }
  };
});

// The files the page fetched after the first frame (the sounds): written under the assets folder,
// then the game's loads that waited for them go ahead. `bytes` null: the fetch failed, and those
// loads find nothing (the game plays on without the sounds).
Module['cashfallPlaceLateFiles'] = function (late, bytes) {
  if (bytes) {
    late.files.forEach(function (entry) {
      var file = '/assets/' + entry[0];
      FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
      FS.writeFile(file, bytes.subarray(entry[1], entry[2]));
    });
  }
  Module['_cashfall_late_files_arrived']();
};
